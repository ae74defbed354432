/*
 * Turns aim input into a smoothed view rotation and gives the camera its bob. onFrame adds input
 * and sway to the target angles rotationXtemp and rotationYtemp, lets rotationX and rotationY
 * follow them, and writes the result relative to originalRotation. onPhysicsStep eases the
 * camera's local pose towards its rest pose plus offsets. Both build on the poses that
 * onFirstFrame records, so it has to run first.
 */
#include "sniper/FPSController.h"

#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace game {

using platform::Quat;
using platform::Vec3;

Quat lerpRotation(Quat from, Quat to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A negated quaternion is the same rotation, but having both on the same side makes the blend
    // take the shorter way.
    if (glm::dot(from, to) < 0)
        to = -to;
    const Quat mixed = from * (1 - t) + to * t;
    // For unit inputs the flip keeps the length at about 0.7 or more, so the fallback serves only
    // degenerate input, which cannot be normalised.
    return glm::length(mixed) > 1e-6f ? glm::normalize(mixed) : to;
}

Vec3 lerpClamped(Vec3 from, Vec3 to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

void FPSController::describe(platform::Fields<FPSController>& f) {
    f.field("motor", &FPSController::motor)
        .field("FPSCamera", &FPSController::FPSCamera)
        .field("FPSmain", &FPSController::FPSmain)
        .field("GunView", &FPSController::GunView)
        .field("sensitivityXMult", &FPSController::sensitivityXMult)
        .field("sensitivityYMult", &FPSController::sensitivityYMult)
        .field("sensitivityX", &FPSController::sensitivityX)
        .field("sensitivityY", &FPSController::sensitivityY)
        .field("minimumX", &FPSController::minimumX)
        .field("maximumX", &FPSController::maximumX)
        .field("minimumY", &FPSController::minimumY)
        .field("maximumY", &FPSController::maximumY)
        .field("delayMouse", &FPSController::delayMouse)
        .field("noiseX", &FPSController::noiseX)
        .field("noiseY", &FPSController::noiseY)
        .field("Noise", &FPSController::Noise)
        .field("rotationX", &FPSController::rotationX)
        .field("rotationY", &FPSController::rotationY)
        .field("rotationXtemp", &FPSController::rotationXtemp)
        .field("rotationYtemp", &FPSController::rotationYtemp)
        .field("stunY", &FPSController::stunY)
        .field("breathHolderValtarget", &FPSController::breathHolderValtarget)
        .field("breathHolderVal", &FPSController::breathHolderVal)
        .field("direction", &FPSController::direction);
}

platform::Entity& FPSController::turned() const {
    platform::Entity* target = FPSmain.get();
    return target ? *target : entity();
}

float FPSController::ClampAngle(float angle, float min, float max) {
    // One wrap only: 370 becomes 10, but 800 becomes 440 and is left to the clamp.
    if (angle < -360)
        angle += 360;
    if (angle > 360)
        angle -= 360;
    return std::clamp(angle, min, max);
}

float FPSController::characterSpeed() const {
    const auto* controller = entity().getComponent<platform::CharacterController>();
    return controller ? glm::length(controller->velocity()) : 0.0f;
}

void FPSController::Jump(bool jump) {
    if (platform::CharacterMotor* m = motor.get())
        m->inputJump = jump;
}

void FPSController::Boost(float mult) {
    if (platform::CharacterMotor* m = motor.get())
        m->boostMultiplier = mult;
}

// Despite the name, true shows the gun view and false hides it.
void FPSController::HideGun(bool visible) {
    if (platform::Camera* view = GunView.get())
        view->setEnabled(visible);
}

void FPSController::onFirstFrame() {
    if (!FPSCamera)
        FPSCamera = entity().getComponentInChildren<platform::Camera>();
    if (const platform::Camera* camera = FPSCamera.get()) {
        localCameraPositionTemp = camera->entity().localPosition();
        localCameraRotationTemp = camera->entity().localRotation();
    }
    if (!motor)
        motor = entity().getComponent<platform::CharacterMotor>();
    // The view turns the rig; collisions must not.
    if (auto* body = entity().getComponent<platform::Rigidbody>())
        body->constraints = body->constraints | platform::RigidbodyConstraints::FreezeRotation;
    // Captured once, because each frame rebuilds the rotation from this base instead of adding to
    // the previous result.
    originalRotation = turned().localRotation();
}

void FPSController::onFrame() {
    const float dt = platform::time::deltaTime();
    const float ts = platform::time::timeScale();
    // Decays towards 1 with frame time: a multiplier of 3 at dt 0.1 becomes 2.8.
    if (platform::CharacterMotor* m = motor.get())
        m->boostMultiplier += (1 - m->boostMultiplier) * dt;
    // Loses a twentieth per frame: 10, then 9.5, then 9.025.
    stunY += (0 - stunY) / 20;

    if (Noise) {
        const float t = static_cast<float>(platform::time::gameTime());
        const int r1 = platform::random::range(-10, 10);
        const int r2 = platform::random::range(-10, 10);
        // The random target changes every frame, but the sway covers only a hundredth of the gap,
        // which turns jitter into a slow drift.
        noisedeltaX +=
            ts * (noiseX * (std::cos(t) * static_cast<float>(r1) / 5) - noisedeltaX) / 100;
        noisedeltaY +=
            ts * (noiseY * (std::sin(t) * static_cast<float>(r2) / 5) - noisedeltaY) / 100;
    } else {
        noisedeltaX = 0;
        noisedeltaY = 0;
    }

    // The sway drifts with game time, so it stands still while the game is paused.
    rotationXtemp +=
        mouseDirection.x * sensitivityX * sensitivityXMult + noisedeltaX * breathHolderVal * ts;
    rotationYtemp +=
        mouseDirection.y * sensitivityY * sensitivityYMult + noisedeltaY * breathHolderVal * ts;
    // The smoothing follows the time scale: slow motion slows the turn, the pause freezes it.
    rotationX += (rotationXtemp - rotationX) / delayMouse * ts;
    // With delayMouse 3 at normal speed the gap shrinks by a third per frame: towards 30 from 0
    // gives 10, then 16.7. As a divisor, delayMouse must not be 0.
    rotationY += (rotationYtemp - rotationY) / delayMouse * ts;
    // Angle and target restart together; if only the angle were reset, the smoothing would chase
    // the old target through a whole turn.
    if (rotationX >= 360 || rotationX <= -360) {
        rotationX = 0;
        rotationXtemp = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    rotationY = ClampAngle(rotationY, minimumY, maximumY);
    // The target is clamped too, so that dragging past the limit does not pile up: with a limit of
    // 60, a target of 100 would need 40 degrees of dragging back before the view moved.
    rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

    // A positive turn about the left axis pitches up, so the recoil kicks the view up.
    const Quat yaw = platform::angleAxis(rotationX, platform::kWorldUp);
    // The recoil joins after the clamp, so a kick can pass maximumY briefly without changing the
    // aim angle.
    const Quat pitch = platform::angleAxis(rotationY + stunY, -platform::kWorldRight);
    // The order matters: pitch turns about the already yawed side axis, and swapping the two would
    // tilt the horizon.
    turned().setLocalRotation(originalRotation * yaw * pitch);

    breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10;

    if (const platform::Camera* camera = FPSCamera.get()) {
        // Read after the new rotation is written, so the difference includes this frame's turn.
        const Vec3 angles = camera->entity().eulerAngles();
        rotationDif = angles - lastRotation;
        lastRotation = angles;
    }
}

void FPSController::onPhysicsStep() {
    const float step = platform::time::fixedDeltaTime();
    const float s = characterSpeed() * 0.5f;
    float f = 0;
    float a = 1;
    // s is half the speed, so the thresholds lie at 6 and 2 units per second.
    if (s > 3) {
        f = 1.8f;
        a = 2;
    } else if (s > 1) {
        f = 1;
        a = 1;
    }
    localCameraRotationOffset = lerpClamped(localCameraRotationOffset, Vec3(0), 3 * step);
    platform::Camera* camera = FPSCamera.get();
    if (!camera)
        return;
    platform::Entity& view = camera->entity();
    const float ft = static_cast<float>(platform::time::gameTime());
    // At rest f is 0 and the bob is a steady (0, 0.3, 0). Above the upper threshold the swings
    // reach 0.4 sideways and 0.6 vertically, with two vertical swings to each sideways one.
    const Vec3 bob{a * 0.2f * std::sin(f * 5 * ft), a * 0.3f * std::cos(f * 10 * ft), 0};
    // A step of 0.02 s covers 6 percent of the remaining way, which blends changes of pace instead
    // of jumping.
    view.setLocalPosition(
        lerpClamped(view.localPosition(), localCameraPositionTemp + bob, 3 * step));
    const Quat rest =
        platform::fromEuler(platform::toEuler(localCameraRotationTemp) + localCameraRotationOffset);
    view.setLocalRotation(lerpRotation(view.localRotation(), rest, 3 * step));
}

} // namespace game
