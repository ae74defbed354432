// The wheel collider component: its fields, joining the world, and what the last step left.

#include "platform/physics/wheel_collider.h"
#include "platform/physics/physics_world_impl.h"

namespace platform {

// Declares the wheel's scene fields with their limits, enters and leaves the installed physics
// world as the component is switched on and off, and answers queries from private state that
// Vehicle writes after a step. Those answers therefore hold the last step's values until the next
// one or until rest() resets them.
void WheelCollider::describe(Fields<WheelCollider>& f) {
    f.field("center", &WheelCollider::center)
        .field("radius", &WheelCollider::radius)
        .above(0)
        .field("suspension_distance", &WheelCollider::suspensionDistance)
        .atLeast(0)
        .field("suspension_spring", &WheelCollider::suspensionSpring)
        .atLeast(0)
        .field("suspension_damper", &WheelCollider::suspensionDamper)
        .atLeast(0)
        .field("forward_friction", &WheelCollider::forwardFriction)
        .atLeast(0)
        .field("sideways_friction", &WheelCollider::sidewaysFriction)
        .atLeast(0)
        .field("mass", &WheelCollider::mass)
        .above(0)
        .field("motor_torque", &WheelCollider::motorTorque)
        .field("brake_torque", &WheelCollider::brakeTorque)
        .atLeast(0)
        .field("steer_angle", &WheelCollider::steerAngle);
}

void WheelCollider::onActivated() {
    if (PhysicsWorld* w = physics::installed())
        w->impl().addWheel(*this);
}

void WheelCollider::onDeactivated() {
    if (PhysicsWorld* w = physics::installed())
        w->impl().removeWheel(*this);
    // Runs even with no world installed, so a switched-off wheel does not go on reporting contact
    // or rpm.
    rest();
}

// A wheel off its car stands still; its spin angle stays where it was.
void WheelCollider::rest() {
    grounded_ = false;
    // Zero would be a valid, fully compressed spring; a negative length makes GetWorldPose use
    // suspensionDistance instead.
    suspensionLength_ = -1;
    deltaRotation_ = 0;
    rpm_ = 0;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    // Starts at the wheel's own entity; an inactive body is passed over and the search goes on
    // upwards.
    for (const Entity* e = &entity(); e; e = e->parent())
        for (Rigidbody* b : e->getComponents<Rigidbody>())
            if (b->isActiveAndEnabled())
                return b;
    return nullptr;
}

float WheelCollider::rpm() const {
    return rpm_;
}

bool WheelCollider::isGrounded() const {
    return grounded_;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Entity& e = entity();
    const float spring = suspensionLength_ >= 0 ? suspensionLength_ : suspensionDistance;
    position = e.transformPoint(center) - e.up() * spring;
    // Applied right to left: spin about the axle, then steer, then the entity's rotation. With
    // spin and steer swapped, a steered wheel would roll about its unsteered axle. The steer is in
    // degrees, the spin in radians.
    rotation =
        e.rotation() * angleAxis(steerAngle, kWorldUp) * glm::angleAxis(spin_, Vec3(kWorldRight));
}

} // namespace platform
