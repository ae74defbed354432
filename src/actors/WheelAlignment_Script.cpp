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

    // Neither the car's own colliders nor the route's trigger volumes are ground.
    const platform::Rigidbody* car = wheel.attachedRigidbody();
    const platform::RaycastHit* ground = nullptr;
    const auto hits =
        platform::physics::raycastAll(centre, -up, wheel.suspensionDistance + wheel.radius);
    for (const auto& hit : hits) {
        if (!hit.collider->isTrigger && (!car || hit.rigidbody() != car)) {
            ground = &hit;
            break;
        }
    }
    thisTransform->setPosition(ground ? ground->point + up * wheel.radius
                                      : centre - up * wheel.suspensionDistance);
    thisTransform->setRotation(holder.rotation() *
                               platform::fromEuler({RotationValue, wheel.steerAngle, 0}));
    RotationValue += wheel.rpm() * kDegreesPerRevPerMinute * platform::time::fixedDeltaTime();
}

} // namespace game
