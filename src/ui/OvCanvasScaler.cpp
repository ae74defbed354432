/*
 * Fits a canvas's direct children to the screen in two passes. The first scales each child and
 * records how far the active ones reach from the centre, before and after scaling, along the axis
 * that is not matched. From those extremes computeShifts derives one offset for each side, and the
 * second pass applies them. Stretch mode ends after the first pass. Positions are measured from
 * the centre, with positive and negative sides.
 */
#include "ui/OvCanvasScaler.h"

#include "platform/gui/screen.h"
#include "platform/scene/entity.h"

#include <algorithm>

namespace game {

namespace {
// The coordinate along the axis the elements do not follow: y when matching the width, x when
// matching the height.
float& freeCoordinate(platform::Vec2& v, UiScaleMode mode) {
    // Stretch would fall to y here, but no result for that mode is used.
    return mode == UiScaleMode::MatchHeight ? v.x : v.y;
}
} // namespace

void OvCanvasScaler::describe(platform::Fields<OvCanvasScaler>& f) {
    f.field("UI_SCALE_MODE", &OvCanvasScaler::UI_SCALE_MODE)
        .field("referenceResolution", &OvCanvasScaler::referenceResolution)
        .field("wmult", &OvCanvasScaler::wmult)
        .field("hmult", &OvCanvasScaler::hmult)
        .field("usedmult", &OvCanvasScaler::usedmult)
        .field("oldHighest", &OvCanvasScaler::oldHighest)
        .field("oldLowest", &OvCanvasScaler::oldLowest)
        .field("newHighest", &OvCanvasScaler::newHighest)
        .field("newLowest", &OvCanvasScaler::newLowest)
        .field("highGapPercent", &OvCanvasScaler::highGapPercent)
        .field("lowGapPercent", &OvCanvasScaler::lowGapPercent)
        .field("topVar", &OvCanvasScaler::topVar)
        .field("bottomVar", &OvCanvasScaler::bottomVar);
}

void OvCanvasScaler::onCreated() {
    chooseFactors();
    // Children without a rectangle are not canvas elements and have nothing to adapt.
    for (const auto& child : entity().children())
        if (auto* rect = child->getComponent<platform::CanvasRect>())
            scaleChild(*child, *rect);
    // Each axis already has its own factor in this mode, so no gap is left to correct.
    if (UI_SCALE_MODE == UiScaleMode::Stretch)
        return;
    // Needs the extremes of all the children, so shifting cannot be merged into the scaling loop.
    computeShifts();
    for (const auto& child : entity().children())
        if (auto* rect = child->getComponent<platform::CanvasRect>())
            shiftChild(*rect);
}

// The matching modes copy one factor over the other to keep proportions. Stretch keeps both and
// leaves usedmult alone. Both parts of referenceResolution must be nonzero; its default is 0.
void OvCanvasScaler::chooseFactors() {
    wmult = static_cast<float>(platform::screen::width()) / referenceResolution.x;
    hmult = static_cast<float>(platform::screen::height()) / referenceResolution.y;
    if (UI_SCALE_MODE == UiScaleMode::MatchWidth) {
        hmult = wmult;
        usedmult = wmult;
    } else if (UI_SCALE_MODE == UiScaleMode::MatchHeight) {
        wmult = hmult;
        usedmult = hmult;
    }
}

void OvCanvasScaler::scaleChild(platform::Entity& child, platform::CanvasRect& rect) {
    const platform::Vec3 scale = child.localScale();
    platform::Vec2 s{rect.size.x * scale.x, rect.size.y * scale.y};
    // Only active elements mark the edges; inactive ones are still adapted.
    const bool counts = child.activeSelf() && UI_SCALE_MODE != UiScaleMode::Stretch;
    // Taken from the scale before it is changed below, which is why the new edges multiply it by
    // usedmult.
    const float extent = freeCoordinate(s, UI_SCALE_MODE);

    if (counts) {
        const float at = freeCoordinate(rect.anchoredPosition, UI_SCALE_MODE);
        // Treats the position as the element's middle. Starting from 0, the highest edge cannot
        // drop below the centre nor the lowest rise above it.
        oldHighest = std::max(oldHighest, at + extent / 2);
        oldLowest = std::min(oldLowest, at - extent / 2);
    }
    rect.anchoredPosition.x *= wmult;
    rect.anchoredPosition.y *= hmult;
    child.setLocalScale({scale.x * wmult, scale.y * hmult, scale.z});
    if (counts) {
        const float at = freeCoordinate(rect.anchoredPosition, UI_SCALE_MODE);
        newHighest = std::max(newHighest, at + extent * usedmult * 0.5f);
        newLowest = std::min(newLowest, at - extent * usedmult * 0.5f);
    }
}

// Example for MatchWidth, reference 480 x 320, screen 960 x 800: an element at y 100 and 40 high
// reaches 120, then 240 after scaling by 2. highGapPercent is 120 / 160 = 0.75, and topVar is 800
// * 0.75 * 0.5 - 240 = 60, which moves the top edge to 300, again 0.75 of the half height.
void OvCanvasScaler::computeShifts() {
    const bool matchWidth = UI_SCALE_MODE == UiScaleMode::MatchWidth;
    const float reference = matchWidth ? referenceResolution.y : referenceResolution.x;
    const float real =
        static_cast<float>(matchWidth ? platform::screen::height() : platform::screen::width());
    highGapPercent = oldHighest / (reference * 0.5f);
    // Negated so that the share is positive for edges below the centre; the -0.5 in bottomVar
    // turns the sign back.
    lowGapPercent = -oldLowest / (reference * 0.5f);
    topVar = real * highGapPercent * 0.5f - newHighest;
    bottomVar = real * lowGapPercent * -0.5f - newLowest;
}

// The whole side moves by one offset, so spacing within it is kept; an element exactly at 0 stays
// there.
void OvCanvasScaler::shiftChild(platform::CanvasRect& rect) const {
    float& at = freeCoordinate(rect.anchoredPosition, UI_SCALE_MODE);
    if (at > 0)
        at += topVar;
    // Not an else: an element the high-side shift carried below the centre gets this one too.
    if (at < 0)
        at += bottomVar;
}

} // namespace game
