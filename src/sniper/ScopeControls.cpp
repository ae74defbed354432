/*
 * Polls touches and named buttons in each frame and turns them into zoom steps and a breath state
 * on the GunHanddle of the same entity. scopedGun gates both the input and the drawing, so the two
 * agree on when the widgets exist. holdBreath passes on changes only, with breathHeld as its
 * memory.
 */
#include "sniper/ScopeControls.h"

#include "platform/gui/screen.h"
#include "platform/input.h"
#include "platform/scene/entity.h"

namespace game {

namespace {
// A finger on the widget that has not left the screen: held, moving or not.
bool fingerOn(const TouchScreenVal& widget) {
    // Touches count y from the bottom and widgets from the top: at height 640, a touch at y 100 is
    // tested at 540.
    const float h = static_cast<float>(platform::screen::height());
    for (const platform::Touch& touch : platform::input::state().touches())
        if (touch.phase != platform::TouchPhase::Ended &&
            touch.phase != platform::TouchPhase::Canceled &&
            widget.inside({touch.position.x, h - touch.position.y}))
            return true;
    return false;
}
} // namespace

void ScopeControls::describe(platform::Fields<ScopeControls>& f) {
    f.field("touchZoomIn", &ScopeControls::touchZoomIn)
        .field("touchZoomOut", &ScopeControls::touchZoomOut)
        .field("touchHoldBreath", &ScopeControls::touchHoldBreath);
}

void ScopeControls::onCreated() {
    gunHanddle = entity().getComponent<GunHanddle>();
}

// Looked up afresh on each call, so a change of the current gun or of its zoom takes effect at
// once.
Gun* ScopeControls::scopedGun() const {
    const GunHanddle* handle = gunHanddle.get();
    Gun* gun = handle ? handle->CurrentGun.get() : nullptr;
    return gun && gun->Active && gun->Zooming ? gun : nullptr;
}

void ScopeControls::onFrame() {
    GunHanddle* handle = gunHanddle.get();
    if (!handle)
        return;
    if (!scopedGun()) {
        // Out of the scope the widgets are gone, and so is a held breath.
        holdBreath(false);
        return;
    }
    const platform::Input& input = platform::input::state();
    // A finger lifted and the key pressed in the same frame still make a single step.
    if (touchZoomIn.OnTouchRelease() || input.keyDown("ZoomIn"))
        handle->ZoomAdjust(1);
    if (touchZoomOut.OnTouchRelease() || input.keyDown("ZoomOut"))
        handle->ZoomAdjust(-1);
    holdBreath(fingerOn(touchHoldBreath) || input.key("HoldBreath"));
}

// Called in each frame, also out of the scope; without the comparison the handle would get
// HoldBreath(1) over and over.
void ScopeControls::holdBreath(bool held) {
    if (held == breathHeld)
        return;
    breathHeld = held;
    if (GunHanddle* handle = gunHanddle.get())
        handle->HoldBreath(held ? 0 : 1);
}

void ScopeControls::onGui() {
    // Draw also redoes the widgets' layout, so that happens only while the scope is up.
    if (!scopedGun())
        return;
    touchZoomIn.Draw("touchZoomIn");
    touchZoomOut.Draw("touchZoomOut");
    touchHoldBreath.Draw("touchHoldBreath");
}

} // namespace game
