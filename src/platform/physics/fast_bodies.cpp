// Fast bodies: a body that moved far in one step is swept along its path, to stop it at the
// first solid it met and to find the trigger volumes it crossed.

#include "platform/physics/physics_world_impl.h"

#include <algorithm>

namespace platform {

namespace {

// The first solid a moving shape runs into, skipping its own body, triggers, and surfaces it
// slides along or moves away from.
struct SolidSweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    btVector3 motion;
    SolidSweep(const btCollisionObject* me, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(me), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o && o != self && o->hasContactResponse();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
        const btVector3 n =
            inWorld ? r.m_hitNormalLocal
                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (motion.dot(n) >= 0)
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, inWorld);
    }
};

// Every trigger volume a moving shape sweeps through, with the fraction of the move at which
// it meets each; the mover's own triggers go with it and are left out.
struct TriggerSweep : btCollisionWorld::ConvexResultCallback {
    const PhysicsGroup* mover;
    std::vector<std::pair<PhysicsPart*, float>> hits;
    explicit TriggerSweep(const PhysicsGroup* g) : mover(g) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o->getUserIndex() != kOwnerPart)
            return false;
        const auto* p = static_cast<const PhysicsPart*>(o->getUserPointer());
        return p->trigger && p->group != mover;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.emplace_back(static_cast<PhysicsPart*>(r.m_hitCollisionObject->getUserPointer()),
                          r.m_hitFraction);
        return m_closestHitFraction; // keep going: every volume on the way is wanted
    }
};

} // namespace

const btTransform* PhysicsWorld::Impl::movedFarFrom(const PhysicsGroup& g,
                                                    float thicknesses) const {
    if (!g.rigid || !g.body || g.applied.isKinematic || g.innerRadius <= 0 || !g.rootAlive())
        return nullptr;
    const auto from = framesBefore.find(g.rigid.get());
    if (from == framesBefore.end())
        return nullptr;
    const btVector3 motion = g.rigid->getWorldTransform().getOrigin() - from->second.getOrigin();
    return motion.length() > thicknesses * 2 * g.innerRadius ? &from->second : nullptr;
}

// Bullet's own continuous collision does not serve compound shapes, and every body here is
// one: a body that moved farther than its own thickness in this step is swept from where it
// was, and put back where it first met a solid. It is then touching the wall, and the next
// step's contact stops it there.
void PhysicsWorld::Impl::stopFastBodies() {
    for (const auto& gp : groups) {
        PhysicsGroup& g = *gp;
        const btTransform* start = movedFarFrom(g, 1);
        if (!start)
            continue;
        const btTransform from = *start;
        const btTransform to = g.rigid->getWorldTransform();
        const btVector3 motion = to.getOrigin() - from.getOrigin();
        float first = 1;
        for (const PhysicsPart* part : g.solids) {
            if (!part->shape->isConvex())
                continue;
            const btTransform a = from * part->local, b = to * part->local;
            SolidSweep sweep(g.rigid.get(), a.getOrigin(), b.getOrigin());
            world.convexSweepTest(static_cast<const btConvexShape*>(part->shape.get()), a, b,
                                  sweep);
            if (sweep.hasHit())
                first = std::min(first, static_cast<float>(sweep.m_closestHitFraction));
        }
        if (first >= 1)
            continue;
        btTransform stopped = to;
        stopped.setOrigin(from.getOrigin() + motion * first);
        g.rigid->setWorldTransform(stopped);
        g.rigid->setInterpolationWorldTransform(stopped);
        world.updateSingleAabb(g.rigid.get());
    }
}

// A scripted bullet crosses a person's volume in a fraction of a step: the overlap test at
// the step's end never sees it. Each body that moved farther than its own half thickness
// sweeps its shapes from where it was to where it is now.
std::vector<PhysicsWorld::Impl::SweptTrigger> PhysicsWorld::Impl::sweepFastBodies() {
    std::vector<SweptTrigger> out;
    for (const auto& gp : groups) {
        const PhysicsGroup& g = *gp;
        const btTransform* from = movedFarFrom(g, 0.5f);
        if (!from)
            continue;
        const btTransform& to = g.rigid->getWorldTransform();
        std::vector<std::pair<float, SweptTrigger>> met;
        for (PhysicsPart* part : g.solids) {
            if (!part->shape->isConvex() || !stillActive(part->collider))
                continue;
            TriggerSweep sweep(&g);
            world.convexSweepTest(static_cast<const btConvexShape*>(part->shape.get()),
                                  *from * part->local, to * part->local, sweep);
            for (const auto& [trigger, fraction] : sweep.hits)
                if (stillActive(trigger->collider))
                    met.push_back({fraction,
                                   {std::minmax(trigger->id, part->id),
                                    PairInfo{trigger->collider, part->collider}}});
        }
        std::stable_sort(met.begin(), met.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [fraction, swept] : met)
            if (std::none_of(out.begin(), out.end(),
                             [&](const SweptTrigger& s) { return s.key == swept.key; }))
                out.push_back(std::move(swept));
    }
    return out;
}

} // namespace platform
