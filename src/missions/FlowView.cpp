/*
 * Lays the mission cards out in a row and moves them. The current card rests at the origin, the
 * others at multiples of Offset to either side and equally far along z. Flow(float) shifts the row
 * at once, for drags and inertia; the arrows, a tapped card and the nearest-card snap all end in
 * Flow(int), which tweens the cards into place and updates the label and lock icon. onFirstFrame
 * has to run first: it computes the drag limit and fills LockingArray, which DetectTap reads as
 * well.
 */
#include "missions/FlowView.h"

#include "localisation/ConstantStrings.h"
#include "platform/gui/imgui.h"
#include "platform/gui/screen.h"
#include "platform/prefs.h"
#include "platform/scene/content.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

using platform::Vec3;

void FlowView::describe(platform::Fields<FlowView>& f) {
    f.field("Time", &FlowView::Time)
        .atLeast(0)
        .field("Offset", &FlowView::Offset)
        .field("Clamp", &FlowView::Clamp)
        .field("Views", &FlowView::Views)
        .field("lock_level", &FlowView::lock_level)
        .field("LeftButton", &FlowView::LeftButton)
        .field("RightButton", &FlowView::RightButton)
        .field("Mission_Number", &FlowView::Mission_Number)
        .field("Mission_Selections", &FlowView::Mission_Selections)
        .field("butFlag", &FlowView::butFlag);
}

bool FlowView::levelBuilt(int mission) {
    const platform::ContentLibrary* library = platform::content::installed();
    // Without an installed library every mission counts as not built.
    return library && library->sceneByIndex(mission) != nullptr;
}

void FlowView::onCreated() {
    // The rectangles in onGui are given for a 480 by 320 screen. At 960 by 640 both factors are 2,
    // and the left button lands at 10, 550 with a size of 110 by 80.
    wmult = static_cast<float>(platform::screen::width()) / 480.0f;
    hmult = static_cast<float>(platform::screen::height()) / 320.0f;
}

void FlowView::onFirstFrame() {
    _clamp = Offset * cardCount() + 1;
    platform::prefs::setInt("Mission-1", 0); // mission 1 is always open
    Mission_Number->text =
        ConstantStrings::Mission_Number + "1/" + std::to_string(ConstantStrings::missionCount);
    Mission_Selections->text = ConstantStrings::Mission_Number;
    // Index n is mission n, so slot 0 is not filled. A mission without a stored value reads as 0.
    for (int n = 1; n < static_cast<int>(LockingArray.size()); ++n)
        LockingArray[static_cast<std::size_t>(n)] =
            platform::prefs::getInt("Mission-" + std::to_string(n), 0);
}

void FlowView::showLock(bool shown) {
    if (lock_level)
        lock_level->setEnabled(shown);
}

void FlowView::Flow(int target) {
    for (int i = 0; i < cardCount(); ++i) {
        platform::Entity* card = Views[static_cast<std::size_t>(i)].get();
        if (!card)
            continue;
        // With Offset 100 and target 2, card 0 goes to x -200 and z 200, card 2 to the origin and
        // card 3 to x 100 and z 100.
        const int step = Offset * (i - target);
        const Vec3 place{static_cast<float>(step), 0.0f, static_cast<float>(std::abs(step))};
        platform::tween::tweens().moveLocal(*card, place, Time, platform::Ease::Spring);
    }
    _current = target;
    Mission_Number->text = ConstantStrings::Mission_Number + " " + std::to_string(target + 1) +
                           "/" + std::to_string(ConstantStrings::missionCount);

    const int mission = target + 1;
    if (mission < 1 || mission >= static_cast<int>(LockingArray.size()))
        return;
    const int lock = LockingArray[static_cast<std::size_t>(mission)];
    if (lock == -1)
        showLock(true);
    else if (lock == 0) // open, but a level the game does not have yet reads as locked
        showLock(!levelBuilt(mission));
}

float FlowView::ClampXMax(int index, bool negative) const {
    // The limit lies Offset + 1 beyond the card's outermost resting place on that side. With 5
    // cards and Offset 100, _clamp is 501: card 1 rests no further left than -300 and may reach
    // -401 (k = 1), and no further right than 100 and may reach 201 (k = 3).
    const int k = negative ? index : cardCount() - 1 - index;
    return static_cast<float>(_clamp - k * Offset);
}

float FlowView::ClampXMin(int index, bool negative) const {
    return -ClampXMax(index, negative);
}

void FlowView::Flow(float offset) {
    for (int i = 0; i < cardCount(); ++i) {
        platform::Entity* card = Views[static_cast<std::size_t>(i)].get();
        if (!card)
            continue;
        const Vec3 p = card->localPosition();
        const float x = p.x + offset;
        if (Clamp) {
            const bool negative = x < 0;
            const float most = ClampXMax(i, negative), least = ClampXMin(i, negative);
            // min and max, not std::clamp: a scene's odd Offset may turn the bounds round
            const float limitedX = std::min(std::max(x, least), most);
            const float limitedZ = std::min(std::max(std::abs(x), 0.0f), most);
            card->setLocalPosition({limitedX, p.y, limitedZ});
            showLock(false);
        } else {
            card->setLocalPosition({x, p.y, std::abs(x)});
        }
    }
}

void FlowView::Flow(const platform::Entity& target) {
    const int index = GetIndex(target);
    if (index >= 0)
        Flow(index);
}

void FlowView::Flow() {
    const int index = GetClosestIndex();
    if (index >= 0)
        Flow(index);
}

int FlowView::GetClosestIndex() const {
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < cardCount(); ++i) {
        const platform::Entity* card = Views[static_cast<std::size_t>(i)].get();
        if (!card)
            continue;
        const Vec3 p = card->localPosition();
        // The squared distance orders the cards just as the distance would, without a root.
        const float d = glm::dot(p, p);
        if (best < 0 || d < bestDistance) { // ties stay with the lower index
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int FlowView::GetIndex(const platform::Entity& view) const {
    int found = -1;
    for (int i = 0; i < cardCount(); ++i)
        if (Views[static_cast<std::size_t>(i)].get() == &view)
            found = i;
    return found;
}

void FlowView::Inertia(float velocity) {
    // The tween is not the entity's: it must not call a row that went with its scene.
    const platform::Ref<FlowView> self(this);
    // Each value is the step for one update, not a position. The steps run from velocity to 0, and
    // the closing Flow() then snaps the row to the nearest card.
    _tweenInertia = platform::tween::tweens().value(
        velocity, 0.0f, 0.5f, platform::Ease::EaseInExpo,
        [self](float v) {
            if (FlowView* row = self.get())
                row->Flow(v);
        },
        [self] {
            if (FlowView* row = self.get())
                row->Flow();
        });
}

void FlowView::StopInertia() {
    platform::tween::tweens().cancel(_tweenInertia);
}

void FlowView::onGui() {
    if (!butFlag)
        return;
    const platform::Rect left{5 * wmult, 275 * hmult, 55 * wmult, 40 * hmult};
    // The button call stands first in the condition because it also draws: with the index test in
    // front, short-circuiting would make the button vanish at the end of the row.
    if (platform::imgui::button(left, LeftButton, "FlowView.LeftButton") && _current > 0)
        Flow(_current - 1);
    const platform::Rect right{420 * wmult, 275 * hmult, 55 * wmult, 40 * hmult};
    if (platform::imgui::button(right, RightButton, "FlowView.RightButton") &&
        _current < cardCount() - 1)
        Flow(_current + 1);
}

} // namespace game
