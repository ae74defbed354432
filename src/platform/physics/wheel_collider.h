#pragma once
// Wheel colliders: the wheels of a car, on Bullet's raycast vehicle.
//
// A WheelCollider sits on a child entity of a Rigidbody (the car). Every active wheel below
// one body makes that body a vehicle: each step a ray is cast from the wheel's centre down the
// wheel entity's -y by suspensionDistance + radius; where it meets ground the spring holds the
// body up and the tyre drives (motorTorque), brakes (brakeTorque) and steers (steerAngle,
// degrees about the wheel entity's own y) with friction. The wheel's entity is not moved: the
// wheel models follow it by script (GetWorldPose, or as the game's wheel-alignment script
// does). Wheels take no part in ray casts, triggers or collision reports. A wheel with neither
// torque nor brake rolls on against a little rolling resistance. While the body is kinematic
// its wheels stand still.

#include "platform/physics/physics.h"

namespace platform {

class WheelCollider : public Component {
  public:
    Vec3 center{0};                  // the wheel's centre in its entity's space
    float radius = 0.5f;             // metres
    float suspensionDistance = 0.3f; // the spring's travel, metres
    float suspensionSpring = 35000;  // newtons per metre of compression
    float suspensionDamper = 4500;   // newton-seconds per metre
    float forwardFriction = 1;       // tyre grip (a friction coefficient), along and across
    float sidewaysFriction = 1;      // read from scene data; Bullet's tyre has one grip
    float mass = 20; // kg; read from scene data: the wheel spins with the ground it rolls on

    // Set by scripts.
    float motorTorque = 0; // newton-metres; positive drives the car along its +z
    float brakeTorque = 0; // newton-metres; acts while motorTorque is 0, as in Bullet
    float steerAngle = 0;  // degrees about the wheel entity's y; positive turns right

    static void describe(Fields<WheelCollider>& f);
    void onActivated() override;
    void onDeactivated() override;

    // The body the wheel carries: the active Rigidbody on its entity or the nearest above.
    Rigidbody* attachedRigidbody() const;
    // Revolutions per minute; positive when rolling forward.
    float rpm() const;
    // Whether the wheel stood on something at the last step.
    bool isGrounded() const;
    // Where the wheel's centre is (the spring's length applied) and how it is turned (the
    // steer and the spin), in world space.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

  private:
    friend class Vehicle;
    // What the last step left. Kept here, not in Bullet, so that a vehicle rebuilt with its
    // body carries on with the same spin.
    void rest();
    bool grounded_ = false;
    float suspensionLength_ = -1; // metres; below zero: not stepped yet, the spring at rest
    float spin_ = 0;              // radians about the axle, forward positive
    float deltaRotation_ = 0;     // Bullet's spin of the last step, damped by 0.99
    float rpm_ = 0;
};

} // namespace platform
