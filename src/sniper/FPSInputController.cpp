#include "sniper/FPSInputController.h"

#include "platform/input.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

namespace game {

void FPSInputController::describe(platform::Fields<FPSInputController>& f) {
    f.field("touchMove", &FPSInputController::touchMove)
        .field("touchAim", &FPSInputController::touchAim)
        .field("touchShoot", &FPSInputController::touchShoot)
        .field("touchZoom", &FPSInputController::touchZoom)
        .field("touchJump", &FPSInputController::touchJump)
        .field("TouchSensMult", &FPSInputController::TouchSensMult);
}

void FPSInputController::onCreated() {
    gunHanddle = entity().getComponent<GunHanddle>();
    FPSmotor = entity().getComponent<FPSController>();
}

// The run loop paces frames itself (60 a second in the window), so there is no frame rate
// to ask for here.
void FPSInputController::onFirstFrame() {
    platform::time::setTargetFrameRate(60);
    // The rig's layout puts these three in the bottom-left frame whatever the scene says.
    touchAim.Position = TouchPosition::BottomLeft;
    touchShoot.Position = TouchPosition::BottomLeft;
    touchZoom.Position = TouchPosition::BottomLeft;
}

void FPSInputController::onFrame() {
    FPSController* motor = FPSmotor.get();
    // Dragging right turns right, dragging up (y down on screen) looks up.
    const platform::Vec2 d = touchAim.OnDragDirection(true);
    const platform::Vec2 m = touchMove.OnTouchDirection(false);
    if (motor) {
        motor->Aim(platform::Vec2(d.x, -d.y) * TouchSensMult);
        motor->Move({m.x, 0, m.y});
        motor->Jump(platform::input::key("Jump"));
    }
    const bool fire = touchShoot.OnTouchPress();
    if (GunHanddle* handle = gunHanddle.get(); handle && fire)
        handle->Shoot();
    const bool zoom = touchZoom.OnTouchRelease();
    if (GunHanddle* handle = gunHanddle.get(); handle && zoom)
        handle->Zoom();
}

void FPSInputController::onGui() {
    touchAim.Draw("touchAim");
    touchShoot.Draw("touchShoot");
    touchZoom.Draw("touchZoom");
}

} // namespace game
