/*
 * Sets the wheel model's pose on each physics step from a ray cast down from its collider's
 * centre, then turns it by the steering angle and the spin summed up in RotationValue.
 * onFirstFrame fills both entity references that the step reads, replacing whatever the scene data
 * held.
 */
#include "actors/WheelAlignment_Script.h"

#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

namespace game {

void WheelAlignment_Script::describe(platform::Fields<WheelAlignment_Script>& f) {
    using S = WheelAlignment_Script;
    f.field("CorrespondingCollider", &S::CorrespondingCollider)
        .field("RotationValue", &S::RotationValue)
        .field("thisTransform", &S::thisTransform)
        .field("colliderTransform", &S::colliderTransform)
        .field("skidmarkTime", &S::skidmarkTime)
        .field("handbrake", &S::handbrake)
        .field("throttle", &S::throttle)
        .field("suspensionRange", &S::suspensionRange)
        .field("shouldDrawWheelSkid", &S::shouldDrawWheelSkid);
}

void WheelAlignment_Script::onFirstFrame() {
    thisTransform = &entity();
    colliderTransform = &CorrespondingCollider->entity();
}

void WheelAlignment_Script::onPhysicsStep() {
    const platform::WheelCollider& wheel = *CorrespondingCollider;
    const platform::Entity& holder = *colliderTransform;
    const platform::Vec3 centre = holder.transformPoint(wheel.center);
    const platform::Vec3 up = holder.up();

    // Neither the car's own colliders nor the route's trigger volumes are ground; the nearest
    // of the rest is, and nothing beyond it need be tested.
    const platform::Rigidbody* car = wheel.attachedRigidbody();
    const platform::ColliderFilter isGround = [car](const platform::Collider& c) {
        return !c.isTrigger && (!car || c.attachedRigidbody() != car);
    };
    platform::RaycastHit ground;
    // The ray ends where the tyre's lowest point lies at full extension. With suspensionDistance
    // 0.2 and radius 0.4 it is 0.6 long: a hit at 0.5 puts the model 0.1 below the centre, a miss
    // 0.2 below.
    const bool grounded =
        platform::physics::raycastFirst(centre, -up, wheel.suspensionDistance + wheel.radius,
                                        platform::kDefaultRaycastLayers, isGround, ground);
    thisTransform->setPosition(grounded ? ground.point + up * wheel.radius
                                        : centre - up * wheel.suspensionDistance);
    thisTransform->setRotation(holder.rotation() *
                               platform::fromEuler({RotationValue, wheel.steerAngle, 0}));
    // Added after the pose is set, so it shows from the next step. At 60 rpm and a step of 0.02 s
    // this adds 7.2 degrees.
    RotationValue += wheel.rpm() * kDegreesPerRevPerMinute * platform::time::fixedDeltaTime();
}

} // namespace game
