#pragma once
// A Rigidbody on wheels: Bullet's raycast vehicle over the body's Bullet object, one wheel per
// WheelCollider. Shared by the physics module's own files only.
//
// The world builds one whenever a body group with active wheels is built, and drops it with
// the group. Each wheel's spin is kept on its WheelCollider after every step, so a vehicle
// rebuilt with its body (a new centre of mass) rolls on where the old one stopped.

#include "platform/physics/bullet.h"
#include "platform/physics/wheel_collider.h"

#include <memory>
#include <vector>

namespace platform {

struct PhysicsGroup;

class Vehicle {
  public:
    Vehicle(btDynamicsWorld& world, PhysicsGroup& group, const std::vector<WheelCollider*>& wheels);
    ~Vehicle();
    Vehicle(const Vehicle&) = delete;
    Vehicle& operator=(const Vehicle&) = delete;

    // Whether this vehicle runs exactly these wheels, in this order.
    bool carries(const std::vector<WheelCollider*>& wheels) const;
    // The wheels' fields and the scripts' torque, brake and steer, for the coming step.
    void beforeStep(float dt);
    // What the step did to the wheels, kept on their components.
    void afterStep(float dt);

  private:
    class Raycaster;
    class Action;

    void placeWheel(btWheelInfo& info, const WheelCollider& w) const;

    btDynamicsWorld& world_;
    PhysicsGroup& group_;
    std::vector<Ref<WheelCollider>> wheels_;
    std::unique_ptr<Raycaster> raycaster_;
    std::unique_ptr<Action> action_;
};

} // namespace platform
