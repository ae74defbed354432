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
    // Whether Bullet need test the object at all. A body's parts are judged again one by
    // one as they are hit.
    bool considers(const btBroadphaseProxy* proxy, bool wholeBodies) const {
        // Bullet's filter takes a proxy it never changes.
        if (!RayResultCallback::needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() != kOwnerBody)
            return takes(world.resolve(object, -1));
        if (!wholeBodies)
            return true;
        const auto* group = static_cast<const PhysicsGroup*>(object->getUserPointer());
        return std::any_of(group->solids.begin(), group->solids.end(),
                           [&](const PhysicsPart* p) { return takes(p); });
    }
    // Per ray a body is cheaper to test than to judge part by part.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return considers(proxy, false); }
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

// A ray set up as Bullet's world ray test sets it up, to meet boxes as its broadphase does.
struct BulletRay {
    BulletRay(const btVector3& a, const btVector3& b) : from(a), to(b), direction(b - a) {
        fromFrame.setIdentity();
        fromFrame.setOrigin(from);
        toFrame.setIdentity();
        toFrame.setOrigin(to);
        direction.normalize();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            signs[i] = inverse[i] < 0;
        }
        lambdaMax = direction.dot(to - from);
    }
    bool meets(const btDbvtVolume& box) const {
        const btVector3 bounds[2] = {box.Mins(), box.Maxs()};
        btScalar tmin = 1;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0, lambdaMax);
    }

    btVector3 from, to, direction, inverse;
    btTransform fromFrame, toFrame;
    unsigned signs[3];
    btScalar lambdaMax;
};

// The broadphase proxies in a box, in the order its trees keep them: the order in which its
// ray test visits those a ray meets.
struct InBox : btBroadphaseAabbCallback {
    InBox(const FirstHit& j, std::vector<const btDbvtProxy*>& into) : judge(j), found(into) {}
    const FirstHit& judge;
    std::vector<const btDbvtProxy*>& found;
    bool process(const btBroadphaseProxy* proxy) override {
        if (judge.considers(proxy, true))
            found.push_back(static_cast<const btDbvtProxy*>(proxy));
        return true;
    }
};

// The box gathered for a ray reaches this far ahead of it and this far to every side: the
// rays of a path that bends away from a straight line stay in it for a while.
constexpr float kReach = 16;
constexpr float kMargin = 2;

} // namespace

struct RayBatch::State {
    State(PhysicsWorld& w, int mask, ColliderFilter f)
        : world(w), impl(w.impl()), layerMask(mask), accept(std::move(f)) {}

    PhysicsWorld& world;
    PhysicsWorld::Impl& impl;
    int layerMask;
    ColliderFilter accept;

    // The world as the gathering was made in.
    bool synced = false;
    std::uint64_t edits = 0, steps = 0;
    bool hitTriggers = true;
    // The box gathered, and what a ray in it may stop at.
    bool gathered = false;
    Vec3 lo{0}, hi{0};
    std::vector<const btDbvtProxy*> near;

    bool current() const {
        return synced && !impl.dirty && Entity::transformEdits() == edits && impl.steps == steps &&
               world.queriesHitTriggers == hitTriggers;
    }
    void restart() {
        impl.syncForQuery();
        synced = true;
        edits = Entity::transformEdits();
        steps = impl.steps;
        hitTriggers = world.queriesHitTriggers;
        gathered = false;
    }
    static bool inside(Vec3 p, Vec3 a, Vec3 b) {
        return glm::all(glm::greaterThanEqual(p, a)) && glm::all(glm::lessThanEqual(p, b));
    }
    bool covers(Vec3 from, Vec3 to) const {
        return gathered && inside(from, lo, hi) && inside(to, lo, hi);
    }
    void gather(Vec3 from, Vec3 to, Vec3 direction) {
        const Vec3 ahead = to + direction * kReach;
        lo = glm::min(from, ahead) - kMargin;
        hi = glm::max(from, ahead) + kMargin;
        near.clear();
        const FirstHit judge(impl, layerMask, hitTriggers, &accept);
        InBox inBox(judge, near);
        impl.broadphase.aabbTest(toBt(lo), toBt(hi), inBox);
        gathered = true;
    }
};

RayBatch::RayBatch(PhysicsWorld& world, int layerMask, ColliderFilter accept)
    : state_(std::make_unique<State>(world, layerMask, std::move(accept))) {}

RayBatch::~RayBatch() = default;

bool RayBatch::first(Vec3 origin, Vec3 direction, float length, RaycastHit& hit) {
    if (!castable(direction, length))
        return false;
    State& s = *state_;
    if (!s.current())
        s.restart();
    const Vec3 dir = glm::normalize(direction);
    const Vec3 end = origin + dir * length;
    if (!s.covers(origin, end))
        s.gather(origin, end, dir);
    if (s.near.empty()) // most of a path, where nothing the filter takes is near
        return false;
    const BulletRay ray(toBt(origin), toBt(end));
    FirstHit first(s.impl, s.layerMask, s.hitTriggers, &s.accept);
    // What Bullet's ray test does with each proxy its broadphase finds on the ray.
    for (const btDbvtProxy* proxy : s.near) {
        if (first.m_closestHitFraction == 0)
            break;
        if (!ray.meets(proxy->leaf->volume))
            continue;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        btCollisionWorld::rayTestSingle(ray.fromFrame, ray.toFrame, object,
                                        object->getCollisionShape(), object->getWorldTransform(),
                                        first);
    }
    if (!first.part)
        return false;
    hit = toHit(*first.part, first.m_closestHitFraction, first.normal, origin, dir, length);
    return true;
}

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

void PhysicsWorld::placeMoved() {
    impl_->syncForQuery();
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
