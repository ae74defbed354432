// The Rigidbody component on Bullet: its settings as given to its Bullet body, and the
// operations that act on that body. Its fields are with the colliders' (colliders.cpp).

#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Hands Rigidbody settings to the group's Bullet body and carries out a script's forces and
// velocity changes on it. refreshBody compares the component with g.applied, the record of what
// Bullet last received, and chooses between a damping update and a full applyBody, which renews
// that record. The operations look up the Bullet body through the installed world on each call;
// without one they do nothing, or return zero or false.
btVector3 axisFactors(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                      RigidbodyConstraints z) {
    return {has(c, x) ? 0.0f : 1.0f, has(c, y) ? 0.0f : 1.0f, has(c, z) ? 0.0f : 1.0f};
}

// Bullet scales velocity by (1 - damping) to the power of the step time, so this form makes it
// decay as exp(-perSecond * t) at any step length. A drag of 1 gives about 0.632, leaving 37% of
// the speed after one second. Negative drag counts as none.
float dampingOf(float perSecond) {
    return std::clamp(1 - std::exp(-std::max(perSecond, 0.0f)), 0.0f, 1.0f);
}

} // namespace

// --- Settings as given to Bullet -----------------------------------------------------------

void PhysicsWorld::Impl::applyBody(PhysicsGroup& g, const Rigidbody& b, bool reAdd) {
    btRigidBody& r = *g.rigid;
    ++solidMoves;
    // Bullet chooses a body's collision filter from its static and kinematic flags when it is
    // added, so a body already in the world is taken out while they change.
    if (reAdd)
        world.removeRigidBody(&r);
    // Zero mass is Bullet's mark for a body that forces cannot move, so a dynamic body is kept
    // just above it.
    const float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f);
    // A body made kinematic stops where it is; it moves only with its entity from now on.
    if (b.isKinematic && !g.applied.isKinematic) {
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
    }
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        // With no shapes to measure, a tenth of the mass stands in on each axis: 10 kg gives 1.
        // Zero inertia would leave the body unable to turn.
        if (g.compound->getNumChildShapes() > 0)
            g.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    }
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
    // Read after setMassProps, which sets or clears Bullet's static flag according to the mass.
    int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.isKinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
    // The plain setter is ignored while a body is in DISABLE_DEACTIVATION, so leaving the
    // kinematic state needs the forced one.
    r.forceActivationState(b.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    r.setDeactivationTime(0);
    r.setFlags(b.useGravity && !b.isKinematic ? r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                              : r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r.setDamping(dampingOf(b.drag), dampingOf(b.angularDrag));
    using C = RigidbodyConstraints;
    r.setLinearFactor(
        axisFactors(b.constraints, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ));
    r.setAngularFactor(
        axisFactors(b.constraints, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ));
    if (reAdd)
        world.addRigidBody(&r);
    // Added bodies take the world's gravity; the flag only keeps it from coming back.
    r.setGravity(b.useGravity && !b.isKinematic ? world.getGravity() : btVector3(0, 0, 0));
    g.applied = {b.mass, b.drag, b.angularDrag, b.useGravity, b.isKinematic, b.constraints};
}

// Settings a script changed since they were last given to Bullet.
void PhysicsWorld::Impl::refreshBody(PhysicsGroup& g, const Rigidbody& b) {
    const AppliedBody now{b.mass,       b.drag,        b.angularDrag,
                          b.useGravity, b.isKinematic, b.constraints};
    if (now == g.applied)
        return;
    // The old settings with only the two drags replaced: if they now equal the new ones, nothing
    // else changed. A new drag alone matches; a new drag and mass together do not.
    AppliedBody damped = g.applied;
    damped.drag = now.drag;
    damped.angularDrag = now.angularDrag;
    // Drag alone (a car sets it every step) is only Bullet's damping: the body stays in the
    // world as it is.
    if (damped == now) {
        g.rigid->setDamping(dampingOf(b.drag), dampingOf(b.angularDrag));
        g.applied = now;
    } else {
        applyBody(g, b, true);
    }
}

// --- Operations ----------------------------------------------------------------------------

namespace {

// Kinematic bodies are returned too; movableBody is what turns them away.
btRigidBody* dynamicBody(const Rigidbody& b) {
    PhysicsWorld* w = physics::installed();
    if (!w)
        return nullptr;
    PhysicsGroup* g = w->impl().groupOf(b);
    return g && g->rigid ? g->rigid.get() : nullptr;
}

// Tests the component's current isKinematic, so a change counts even before refreshBody has passed
// it on. The body is woken because Bullet does not move sleeping ones.
btRigidBody* movableBody(const Rigidbody& b) {
    btRigidBody* r = b.isKinematic ? nullptr : dynamicBody(b);
    if (r)
        r->activate(true);
    return r;
}

} // namespace

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    btRigidBody* r = movableBody(*this);
    if (!r)
        return;
    const btVector3 f = toBt(force);
    // Force and Acceleration build up for the coming step, while the other two change velocity at
    // once. For 2 kg and a value of 10, a 0.02 s step adds 0.1, 0.2, 5 and 10 m/s in the order of
    // the cases.
    switch (mode) {
    case ForceMode::Force:
        r->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        r->applyCentralForce(f * std::max(mass, 1e-4f));
        break;
    case ForceMode::Impulse:
        r->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        // Bullet's velocity setter ignores the linear factor, so frozen axes are masked here.
        r->setLinearVelocity(r->getLinearVelocity() + f * r->getLinearFactor());
        break;
    }
}

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    AddForce(entity().rotation() * force, mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* r = movableBody(*this);
    if (!r)
        return;
    const btVector3 t = toBt(torque);
    const btMatrix3x3 inertia = r->getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force:
        r->applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // Multiplying by the inertia cancels Bullet's division by it, so t acts as an angular
        // acceleration.
        r->applyTorque(inertia * t);
        break;
    case ForceMode::Impulse:
        r->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        r->setAngularVelocity(r->getAngularVelocity() + t * r->getAngularFactor());
        break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 point, ForceMode mode) {
    btRigidBody* r = movableBody(*this);
    if (!r)
        return;
    // Bullet wants the offset from the centre of mass in world axes, not the point itself.
    const btVector3 arm = toBt(point) - r->getCenterOfMassPosition();
    const btVector3 f = toBt(force);
    const float m = std::max(mass, 1e-4f);
    switch (mode) {
    case ForceMode::Force:
        r->applyForce(f, arm);
        break;
    case ForceMode::Acceleration:
        r->applyForce(f * m, arm);
        break;
    case ForceMode::Impulse:
        r->applyImpulse(f, arm);
        break;
    case ForceMode::VelocityChange:
        r->applyImpulse(f * m, arm);
        break;
    }
}

Vec3 Rigidbody::velocity() const {
    const btRigidBody* r = dynamicBody(*this);
    return r ? fromBt(r->getLinearVelocity()) : Vec3(0);
}

// Speed along frozen axes is dropped: (3, 4, 5) with FreezePositionY becomes (3, 0, 5).
void Rigidbody::setVelocity(Vec3 v) {
    if (btRigidBody* r = movableBody(*this))
        r->setLinearVelocity(toBt(v) * r->getLinearFactor());
}

Vec3 Rigidbody::angularVelocity() const {
    const btRigidBody* r = dynamicBody(*this);
    return r ? fromBt(r->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (btRigidBody* r = movableBody(*this))
        r->setAngularVelocity(toBt(w) * r->getAngularFactor());
}

// Goes through dynamicBody because movableBody would wake the body being asked about.
bool Rigidbody::isSleeping() const {
    const btRigidBody* r = dynamicBody(*this);
    return r && !r->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* r = dynamicBody(*this))
        r->activate(true);
}

} // namespace platform
