#pragma once
// Keeps a visible wheel model where its wheel collider touches the ground, turned with the
// steering and spun with the collider's rotation speed.

#include "actors/Wheel.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/registry.h"

namespace game {

class WheelAlignment_Script : public platform::Component {
  public:
    static constexpr float kDegreesPerRevPerMinute = 6; // rpm to degrees per second

    platform::Ref<platform::WheelCollider> CorrespondingCollider;
    float RotationValue = 0;                           // spin so far, degrees
    platform::Ref<platform::Entity> thisTransform;     // the wheel model; own entity
    platform::Ref<platform::Entity> colliderTransform; // the collider's entity
    float skidmarkTime = 0;                            // scene data only
    bool handbrake = true;                             // scene data only
    float throttle = 0.5f;                             // scene data only
    float suspensionRange = 0.1f;                      // scene data only
    bool shouldDrawWheelSkid = true;                   // seen by some camera
    Wheel w;                                           // not read

    static void describe(platform::Fields<WheelAlignment_Script>& f);
    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onVisible() override { shouldDrawWheelSkid = true; }
    void onInvisible() override { shouldDrawWheelSkid = false; }
};

} // namespace game
