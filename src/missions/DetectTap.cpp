/*
 * Drives one card from its three gestures. onCreated records the resting scale, onActivated
 * subscribes to tap, press and release, and onDeactivated drops all three. A press stops the row's
 * inertia and springs the card up, and a release springs it back to the recorded scale. A tap has
 * the FlowView centre the card and then, if its name leads to an open mission whose level is
 * built, loads that level.
 */
#include "missions/DetectTap.h"

#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "missions/FlowView.h"
#include "missions/MissionStringSelection.h"
#include "platform/log.h"
#include "platform/scene/scenes.h"

#include <charconv>
#include <optional>
#include <string>

namespace game {

namespace {

// The card's name as a whole decimal number, or nothing.
std::optional<int> decimal(const std::string& name) {
    int value = 0;
    const char* end = name.data() + name.size();
    // from_chars stops at the first character that does not fit, so 12b reads as 12 with at short
    // of the end and is refused. A number too large for int comes back as an error.
    const auto [at, error] = std::from_chars(name.data(), end, value);
    if (name.empty() || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

} // namespace

void DetectTap::describe(platform::Fields<DetectTap>& f) {
    f.field("Scale", &DetectTap::Scale)
        .field("Time", &DetectTap::Time)
        .atLeast(0)
        .field("LoadingScreen", &DetectTap::LoadingScreen)
        .field("flowViewScript", &DetectTap::flowViewScript)
        .field("LoadingText", &DetectTap::LoadingText);
}

void DetectTap::onCreated() {
    // Taken before a press can scale the card. Both tweens aim at sizes derived from this value,
    // so repeated presses do not add up.
    _origiginalScale = entity().localScale();
}

template <class G> DetectTap::Subscription DetectTap::subscribe(void (DetectTap::*handler)()) {
    G* gesture = entity().getComponent<G>();
    if (!gesture)
        throw platform::MissingReference(entity().path() +
                                         " is a card without its tap, press and release gestures");
    // Only a recognised gesture counts; the others' state changes are not the card's business.
    const int id = gesture->stateChanged.subscribe([this, handler](platform::GestureState s) {
        if (s == platform::GestureState::Ended)
            (this->*handler)();
    });
    // Held as the base Gesture, so onDeactivated can treat the three kinds alike in one loop.
    return {platform::Ref<platform::Gesture>(gesture), id};
}

void DetectTap::onActivated() {
    tap_ = subscribe<platform::TapGesture>(&DetectTap::tapped);
    press_ = subscribe<platform::PressGesture>(&DetectTap::pressed);
    release_ = subscribe<platform::ReleaseGesture>(&DetectTap::released);
}

void DetectTap::onDeactivated() {
    for (Subscription* s : {&tap_, &press_, &release_}) {
        if (platform::Gesture* g = s->gesture.get())
            g->stateChanged.unsubscribe(s->id);
        *s = {};
    }
}

void DetectTap::pressed() {
    if (FlowView* row = FlowView::Instance(entity().world()))
        row->StopInertia();
    else
        return;
    auto& tweens = platform::tween::tweens();
    tweens.cancel(_tweenUp);
    tweens.cancel(_tweenDown);
    // Only x and y grow: with Scale 1.1, a card of {2, 2, 1} aims at {2.2, 2.2, 1}.
    const platform::Vec3 grown{_origiginalScale.x * Scale, _origiginalScale.y * Scale,
                               _origiginalScale.z};
    _tweenUp = tweens.scale(entity(), grown, Time, platform::Ease::Spring);
}

void DetectTap::released() {
    _tweenDown =
        platform::tween::tweens().scale(entity(), _origiginalScale, Time, platform::Ease::Spring);
}

void DetectTap::tapped() {
    FlowView* row = FlowView::Instance(entity().world());
    if (!row)
        return;
    row->Flow(entity());

    const std::optional<int> index = decimal(entity().name());
    if (!index)
        return; // not a mission's card: centring is all it does
    // Card names count from 0 and missions from 1, so card 0 is mission 1. A card named -1 would
    // give 0 and is refused below.
    const int mission = *index + 1;
    if (mission < 1 || mission >= static_cast<int>(FlowView::LockingArray.size())) {
        platform::log::error("card " + entity().name() + " names no mission");
        return;
    }
    // Set before the lock test, so tapping a locked card changes the selection too.
    MissionStringSelection::LevelSelection = mission;
    if (FlowView::LockingArray[static_cast<std::size_t>(mission)] != 0)
        return; // a locked card only centres
    if (!FlowView::levelBuilt(mission)) {
        // Centring showed the lock icon; say why nothing starts.
        platform::log::dev("mission " + std::to_string(mission) +
                           " cannot be played yet: its level is not in the game");
        return;
    }

    // The briefing is skipped on this way in, so the level's result must still give this
    // mission's reasons, not those of whichever mission was briefed last.
    if (mission <= ConstantStrings::missionCount) {
        const MissionTexts& texts = ConstantStrings::mission(mission);
        StaticVariables::Mission_Complete_Reason = texts.Mission_Complete_Reason;
        StaticVariables::Mission_Failed_Reason = texts.Mission_Failed_Reason;
    }
    // With butFlag off, FlowView::onGui returns early, so the arrow buttons are gone while the
    // level loads.
    flowViewScript->butFlag = false;
    LoadingScreen->setEnabled(true);
    LoadingText->text = ConstantStrings::Loading_Text;
    platform::scenes::load(mission);
}

} // namespace game
