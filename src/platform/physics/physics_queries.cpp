// Ray casts against the world's colliders, after placing what moved since the last step, and
// the one that code outside this room may ask for.

#include "platform/physics/physics_world_impl.h"

#include <algorithm>

namespace platform {

namespace {

struct AllHits : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction; // keep going: every hit is wanted
    }
};

} // namespace

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float length,
                                                 int layerMask) {
    std::vector<RaycastHit> out;
    if (!(length > 0) || glm::length(direction) < 1e-12f)
        return out;
    impl_->syncForQuery();
    const Vec3 dir = glm::normalize(direction);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    AllHits hits;
    impl_->world.rayTest(from, to, hits);
    // Bullet reports in no particular order.
    std::stable_sort(
        hits.hits.begin(), hits.hits.end(),
        [](const AllHits::Hit& a, const AllHits::Hit& b) { return a.fraction < b.fraction; });
    for (const AllHits::Hit& h : hits.hits) {
        PhysicsPart* part = impl_->resolve(h.object, h.child);
        if (!part || !stillActive(part->collider))
            continue;
        if (part->trigger && !queriesHitTriggers)
            continue;
        const int layer = part->entity->layer();
        if (layer < 0 || layer > 31 || ((static_cast<unsigned>(layerMask) >> layer) & 1u) == 0)
            continue;
        RaycastHit hit;
        hit.distance = h.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = glm::length(fromBt(h.normal)) > 0 ? glm::normalize(fromBt(h.normal)) : -dir;
        hit.collider = part->collider.get();
        out.push_back(hit);
    }
    return out;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float length,
                           int layerMask) {
    const std::vector<RaycastHit> all = raycastAll(origin, direction, length, layerMask);
    if (all.empty())
        return false;
    hit = all.front();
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
