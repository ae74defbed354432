#pragma once
// The rig's view controller: turns the view with smoothing, sway while zoomed and a decaying
// recoil kick, bobs and rolls the view camera, and passes jump and boost to the character
// motor. The touch controls feed it through Aim, Move and Jump.

#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "platform/scene/registry.h"

namespace game {

// Normalised linear interpolation of rotations, the shorter way round; t is clamped to [0, 1].
platform::Quat lerpRotation(platform::Quat from, platform::Quat to, float t);
// Linear interpolation with t clamped to [0, 1].
platform::Vec3 lerpClamped(platform::Vec3 from, platform::Vec3 to, float t);

class FPSController : public platform::Component {
  public:
    platform::Ref<platform::CharacterMotor> motor;
    platform::Vec2 mouseDirection{0};
    platform::Ref<platform::Camera> FPSCamera;
    platform::Ref<platform::Entity> FPSmain; // receives the aim rotation; unset: this entity
    platform::Ref<platform::Camera> GunView;
    float sensitivityXMult = 1;
    float sensitivityYMult = 1;
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumX = -360;
    float maximumX = 360;
    float minimumY = -60;
    float maximumY = 60;
    float delayMouse = 3;
    float noiseX = 0.1f;
    float noiseY = 0.1f;
    bool Noise = false;
    float rotationX = 0;
    float rotationY = 0;
    float rotationXtemp = 0;
    float rotationYtemp = 0;
    platform::Quat originalRotation{1, 0, 0, 0};
    float noisedeltaX = 0;
    float noisedeltaY = 0;
    float stunY = 0;
    float breathHolderValtarget = 1;
    float breathHolderVal = 1;
    platform::Vec3 direction{0}; // only read (the rifle's roll sway)
    platform::Vec3 rotationDif{0};
    platform::Vec3 lastRotation{0};
    platform::Vec3 localCameraPositionTemp{0};
    platform::Quat localCameraRotationTemp{1, 0, 0, 0};
    platform::Vec3 localCameraRotationOffset{0};

    static void describe(platform::Fields<FPSController>& f);
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;

    void Aim(platform::Vec2 aimDirection) { mouseDirection = aimDirection; }
    // The player never walks: the move pad's direction is accepted and dropped.
    void Move(platform::Vec3) {}
    void Jump(bool jump);
    void Boost(float mult);
    void Holdbreath(float val) { breathHolderValtarget = val; }
    // Replaces the recoil offset; it does not add up.
    void Stun(float val) { stunY = val; }
    void CameraForceRotation(platform::Vec3 axis) { localCameraRotationOffset = axis; }
    void HideGun(bool visible);

    // Wraps once by a full turn below -360 or above 360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);

    // The rig's character controller speed (0 without a controller).
    float characterSpeed() const;

  private:
    platform::Entity& turned() const;
};

} // namespace game
