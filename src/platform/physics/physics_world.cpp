// The physics world: Bullet's world set up and torn down, the components joining and leaving
// it, the installed world, and the conversions and placements every file of the module uses.
//
// The rest is in files by concern: physics_groups.cpp (which colliders make one Bullet body),
// physics_step.cpp (the fixed step), fast_bodies.cpp (sweeps of fast bodies),
// physics_reports.cpp (trigger and collision reports), physics_queries.cpp (ray casts),
// rigidbody.cpp (what a Rigidbody does to its Bullet body) and colliders.cpp (the components'
// fields and the shapes the colliders make).

#include "platform/installed.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>

namespace platform {

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

namespace {

btTransform transformOf(Vec3 p, Quat q) {
    return btTransform(toBt(glm::normalize(q)), toBt(p));
}

} // namespace

btTransform colliderWorld(const Collider& c) {
    const Entity& e = c.entity();
    return transformOf(e.transformPoint(c.center), e.rotation());
}

btTransform bodyWorld(const Entity& root, Vec3 centerOfMass) {
    const Quat q = root.rotation();
    return transformOf(root.position() + q * centerOfMass, q);
}

bool stillActive(const Ref<Collider>& c) {
    return c && c->isActiveAndEnabled();
}

// --- Bullet's world ------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&reportingPairs);
    world.setGravity(btVector3(0, -9.81f, 0));
}

PhysicsWorld::Impl::~Impl() {
    for (Joint& j : joints)
        if (j.constraint)
            world.removeConstraint(j.constraint.get());
    joints.clear();
    while (!groups.empty()) {
        destroyGroup(*groups.back());
        groups.pop_back();
    }
}

// --- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float fixedDelta) {
    impl_->hitTriggers = queriesHitTriggers;
    impl_->step(fixedDelta);
    ++impl_->steps;
}

double PhysicsWorld::simulationSeconds() const {
    return impl_->simulationSeconds;
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(toBt(g));
    for (const auto& group : impl_->groups)
        if (group->rigid && group->body && group->applied.useGravity && !group->applied.isKinematic)
            group->rigid->setGravity(toBt(g));
}

void PhysicsWorld::add(Collider& c) {
    impl_->colliderJoined(c);
}

void PhysicsWorld::remove(Collider& c) {
    impl_->colliderLeft(c);
}

void PhysicsWorld::add(Rigidbody& b) {
    impl_->bodyJoined(b);
}

void PhysicsWorld::remove(Rigidbody& b) {
    impl_->bodyLeft(b);
}

// --- Installed world -----------------------------------------------------------------------

namespace physics {
void install(PhysicsWorld* world) {
    Installed<PhysicsWorld>::set(world);
    world_queries::install(world);
}
PhysicsWorld& world() {
    return Installed<PhysicsWorld>::require("physics world");
}
PhysicsWorld* installed() {
    return Installed<PhysicsWorld>::get();
}
} // namespace physics

} // namespace platform
