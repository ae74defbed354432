// Ray casts against the world's colliders, after placing what moved since the last step, and
// the one that code outside this room may ask for.

#include "platform/physics/physics_world_impl.h"

#include <algorithm>

namespace platform {

namespace {

// Whether a ray may report this collider at all: active, a trigger only when queries hit
// triggers, on a layer of the mask.
bool reportable(const PhysicsPart* part, int layerMask, bool hitTriggers) {
    if (!part || !stillActive(part->collider))
        return false;
    if (part->trigger && !hitTriggers)
        return false;
    const int layer = part->entity->layer();
    return layer >= 0 && layer <= 31 && ((static_cast<unsigned>(layerMask) >> layer) & 1u) != 0;
}

btVector3 worldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorld) {
    return normalInWorld ? r.m_hitNormalLocal
                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

int childOf(const btCollisionWorld::LocalRayResult& r) {
    return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

RaycastHit toHit(const PhysicsPart& part, float fraction, const btVector3& normal, Vec3 origin,
                 Vec3 dir, float length) {
    RaycastHit hit;
    hit.distance = fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::length(fromBt(normal)) > 0 ? glm::normalize(fromBt(normal)) : -dir;
    hit.collider = part.collider.get();
    return hit;
}

// Every hit along the ray, into a buffer the world keeps from ray to ray.
struct AllHits : btCollisionWorld::RayResultCallback {
    explicit AllHits(std::vector<PhysicsWorld::Impl::RayHit>& into) : hits(into) { hits.clear(); }
    std::vector<PhysicsWorld::Impl::RayHit>& hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        hits.push_back(
            {r.m_collisionObject, childOf(r), r.m_hitFraction, worldNormal(r, normalInWorld)});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction; // keep going: every hit is wanted
    }
};

// The nearest hit the filter takes. Each one taken ends the ray there, so Bullet tests
// nothing beyond it; among hits at the same distance the first reported stays, as in the
// nearest-first order of every hit. Objects that stand for one collider are judged before
// Bullet tests their shape.
struct FirstHit : btCollisionWorld::RayResultCallback {
    FirstHit(const PhysicsWorld::Impl& w, int mask, bool triggers, const ColliderFilter* f)
        : world(w), layerMask(mask), hitTriggers(triggers), accept(f) {}
    const PhysicsWorld::Impl& world;
    int layerMask;
    bool hitTriggers;
    const ColliderFilter* accept;
    const PhysicsPart* part = nullptr;
    btVector3 normal{0, 0, 0};

    bool takes(const PhysicsPart* p) const {
        return reportable(p, layerMask, hitTriggers) && (!accept || (*accept)(*p->collider));
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!RayResultCallback::needsCollision(proxy))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object->getUserIndex() == kOwnerBody || takes(world.resolve(object, -1));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const PhysicsPart* p = world.resolve(r.m_collisionObject, childOf(r));
        if (!takes(p))
            return m_closestHitFraction;
        part = p;
        normal = worldNormal(r, normalInWorld);
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

bool castable(Vec3 direction, float length) {
    return length > 0 && glm::length(direction) >= 1e-12f;
}

} // namespace

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float length,
                                                 int layerMask) {
    std::vector<RaycastHit> out;
    raycastAll(origin, direction, length, layerMask, out);
    return out;
}

void PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float length, int layerMask,
                              std::vector<RaycastHit>& out) {
    out.clear();
    if (!castable(direction, length))
        return;
    impl_->syncForQuery();
    const Vec3 dir = glm::normalize(direction);
    AllHits hits(impl_->rayHits);
    impl_->world.rayTest(toBt(origin), toBt(origin + dir * length), hits);
    // Bullet reports in no particular order.
    std::stable_sort(
        hits.hits.begin(), hits.hits.end(),
        [](const Impl::RayHit& a, const Impl::RayHit& b) { return a.fraction < b.fraction; });
    for (const Impl::RayHit& h : hits.hits) {
        const PhysicsPart* part = impl_->resolve(h.object, h.child);
        if (reportable(part, layerMask, queriesHitTriggers))
            out.push_back(toHit(*part, h.fraction, h.normal, origin, dir, length));
    }
}

bool PhysicsWorld::raycastFirst(Vec3 origin, Vec3 direction, float length, int layerMask,
                                const ColliderFilter& accept, RaycastHit& hit) {
    return castFirst(origin, direction, length, layerMask, &accept, hit);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float length,
                           int layerMask) {
    return castFirst(origin, direction, length, layerMask, nullptr, hit);
}

bool PhysicsWorld::castFirst(Vec3 origin, Vec3 direction, float length, int layerMask,
                             const ColliderFilter* accept, RaycastHit& hit) {
    if (!castable(direction, length))
        return false;
    impl_->syncForQuery();
    const Vec3 dir = glm::normalize(direction);
    FirstHit first(*impl_, layerMask, queriesHitTriggers, accept);
    impl_->world.rayTest(toBt(origin), toBt(origin + dir * length), first);
    if (!first.part)
        return false;
    hit = toHit(*first.part, first.m_closestHitFraction, first.normal, origin, dir, length);
    return true;
}

std::vector<Entity*> PhysicsWorld::solidsAlong(Vec3 origin, Vec3 direction, float length,
                                               int layerMask) {
    std::vector<Entity*> out;
    for (const RaycastHit& hit : raycastAll(origin, direction, length, layerMask))
        if (!hit.collider->isTrigger)
            out.push_back(&hit.entity());
    return out;
}

} // namespace platform
