/*
 * Builds the entity's rotation anew in each frame from a rest rotation, clamped yaw and pitch
 * angles and a fading kick. The first frame must come before the others, since it captures the
 * rest rotation that the later ones multiply.
 */
#include "sniper/MouseLooking.h"

#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "sniper/FPSController.h"

namespace game {

void MouseLooking::describe(platform::Fields<MouseLooking>& f) {
    f.field("sensitivityX", &MouseLooking::sensitivityX)
        .field("sensitivityY", &MouseLooking::sensitivityY)
        .field("minimumX", &MouseLooking::minimumX)
        .field("maximumX", &MouseLooking::maximumX)
        .field("minimumY", &MouseLooking::minimumY)
        .field("maximumY", &MouseLooking::maximumY)
        .field("delayMouse", &MouseLooking::delayMouse)
        .field("noiseX", &MouseLooking::noiseX)
        .field("noiseY", &MouseLooking::noiseY)
        .field("Noise", &MouseLooking::Noise)
        .field("rotationX", &MouseLooking::rotationX)
        .field("rotationY", &MouseLooking::rotationY)
        .field("stunY", &MouseLooking::stunY)
        .field("breathHolderValtarget", &MouseLooking::breathHolderValtarget);
}

float MouseLooking::ClampAngle(float angle, float min, float max) {
    return FPSController::ClampAngle(angle, min, max);
}

void MouseLooking::onFirstFrame() {
    // The flag is or-ed in so that constraints already set on the body stay.
    if (auto* body = entity().getComponent<platform::Rigidbody>())
        body->constraints = body->constraints | platform::RigidbodyConstraints::FreezeRotation;
    originalRotation = entity().localRotation();
}

void MouseLooking::onFrame() {
    // A twentieth of the kick goes in each frame, before it is used: Stun(10) gives 9.5, then
    // 9.025.
    stunY += (0 - stunY) / 20;
    if (rotationX >= 360 || rotationX <= -360) {
        rotationX = 0;
        rotationXtemp = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    rotationY = ClampAngle(rotationY, minimumY, maximumY);
    rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);
    const platform::Quat yaw = platform::angleAxis(rotationX, platform::kWorldUp);
    // The kick is added after the clamp, so it can carry the view past maximumY: 60 with a kick of
    // 9.5 gives 69.5.
    const platform::Quat pitch = platform::angleAxis(rotationY + stunY, -platform::kWorldRight);
    entity().setLocalRotation(originalRotation * yaw * pitch);
    // Moves a tenth of the remaining way per frame: from 1 towards 0 it goes 0.9, then 0.81.
    breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10;
}

} // namespace game
