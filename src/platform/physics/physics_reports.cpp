// The step's reports: trigger enter / leave and collision enter / leave, collected from
// Bullet's state after the step with no script running, then delivered.

#include "platform/physics/physics_world_impl.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <span>
#include <tuple>

namespace platform {

namespace {

// Bullet keeps contact points a little apart too; closer than this counts as touching.
constexpr float kTouching = 0.005f;

std::vector<Entity*> reportTargets(Collider& c) {
    std::vector<Entity*> out{&c.entity()};
    if (Rigidbody* b = c.attachedRigidbody(); b && &b->entity() != &c.entity())
        out.push_back(&b->entity());
    return out;
}

// Marked for destruction, itself or through a parent: gone for the rest of the frame.
bool doomed(const Entity& e) {
    for (const Entity* at = &e; at; at = at->parent())
        if (at->markedForDestruction())
            return true;
    return false;
}

// Calls `moment` on every active component of the entities `self` reports to, skipping
// whatever a handler before has destroyed or switched off.
void tell(const Ref<Collider>& self, const Ref<Collider>& about, const char* momentName,
          const std::function<void(Component&, Collider&)>& moment) {
    // A bullet destroyed by the first volume it entered in a step does not go on to enter the
    // others its sweep crossed: reports to or about what is being destroyed are dropped.
    if (!self || !about || doomed(self->entity()) || doomed(about->entity()))
        return;
    for (Entity* target : reportTargets(*self)) {
        std::vector<Ref<Component>> snapshot;
        for (const auto& c : target->components())
            snapshot.emplace_back(c.get());
        for (const Ref<Component>& ref : snapshot) {
            Component* c = ref.get();
            Collider* other = about.get();
            if (!c || !other || !c->isActiveAndEnabled())
                continue;
            World::guarded(*c, momentName, [&] { moment(*c, *other); });
        }
        if (!self)
            return;
    }
}

bool within(const Entity& e, const Entity& ancestor) {
    for (const Entity* p = &e; p; p = p->parent())
        if (p == &ancestor)
            return true;
    return false;
}

// Whether a trigger and another collider touch, as contactPairTest sees them now.
struct TouchTest : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* ghost;
    std::vector<std::pair<const btCollisionObject*, int>> touched;
    explicit TouchTest(const btCollisionObject* g) : ghost(g) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        if (cp.getDistance() > 0)
            return 0;
        if (w0->getCollisionObject() == ghost)
            touched.emplace_back(w1->getCollisionObject(), index1);
        else
            touched.emplace_back(w0->getCollisionObject(), index0);
        return 0;
    }
};

// The trigger part a Bullet object stands for, if it is one.
const PhysicsPart* triggerOf(const btCollisionObject* o) {
    if (!o || o->getUserIndex() != kOwnerPart)
        return nullptr;
    const auto* p = static_cast<const PhysicsPart*>(o->getUserPointer());
    return p->trigger ? p : nullptr;
}

// Whether the volume and the other object can make a pair touchingTriggers() keeps.
bool canReport(const PhysicsPart& volume, const btCollisionObject* other) {
    switch (other->getUserIndex()) {
    case kOwnerBody:
        return true;
    case kOwnerCharacter: {
        const auto* c = static_cast<const PhysicsPart*>(other->getUserPointer());
        // A controller never touches the volumes it carries (a person's hit zones).
        return !within(*volume.entity, *c->entity);
    }
    case kOwnerPart:
        return volume.group->rigid ||
               static_cast<const PhysicsPart*>(other->getUserPointer())->group->rigid;
    default:
        return true;
    }
}

} // namespace

bool ReportingPairs::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
        return false;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    const PhysicsPart* ta = triggerOf(oa);
    const PhysicsPart* tb = triggerOf(ob);
    if (!ta && !tb)
        return true;
    return (ta && canReport(*ta, ob)) || (tb && canReport(*tb, oa));
}

void PhysicsWorld::Impl::collectAndDeliver() {
    // Bullet's broadphase still holds the boxes from before the move: bring it up to date so
    // that the triggers' candidates are those of now.
    world.updateAabbs();
    world.computeOverlappingPairs();

    // Collected first, with no script running ...
    std::map<PairKey, PairInfo> triggersNow = touchingTriggers();
    // The contact points are read straight from Bullet's manifolds, before any other query.
    touchingSolids();
    const std::vector<CollisionReport> collisionReports = collisionChanges();
    const std::vector<TriggerReport> triggerReports = triggerChanges(std::move(triggersNow));
    // ... then delivered: handlers may destroy or switch off anything.
    deliver(triggerReports, collisionReports);
}

// --- Collect --------------------------------------------------------------------------------

// Trigger volumes and what overlaps them now, by the pair's collider ids.
std::map<PhysicsWorld::Impl::PairKey, PhysicsWorld::Impl::PairInfo>
PhysicsWorld::Impl::touchingTriggers() {
    std::map<PairKey, PairInfo> triggersNow;
    for (auto& gp : groups)
        for (auto& tp : gp->parts) {
            if (!tp->trigger || !tp->object || !stillActive(tp->collider))
                continue;
            auto* ghost = static_cast<btGhostObject*>(tp->object.get());
            for (int i = 0; i < ghost->getNumOverlappingObjects(); ++i) {
                btCollisionObject* other = ghost->getOverlappingObject(i);
                TouchTest test(ghost);
                world.contactPairTest(ghost, other, test);
                for (const auto& [object, index] : test.touched) {
                    PhysicsPart* o = resolve(object, index);
                    if (!o || o == tp.get() || !stillActive(o->collider))
                        continue;
                    // As in the platform we model, one side must have a rigid body or be a
                    // character controller; a controller does not touch the trigger volumes
                    // it carries (a person's hit zones).
                    if (!tp->group->rigid && !o->group->rigid && !o->group->character)
                        continue;
                    if (o->group->character && within(*tp->entity, *o->entity))
                        continue;
                    const PairKey key = std::minmax(tp->id, o->id);
                    triggersNow.try_emplace(key, PairInfo{tp->collider, o->collider});
                }
            }
        }
    return triggersNow;
}

// An object's velocity from before this step's impulses, where the step took it.
btVector3 PhysicsWorld::Impl::velocityOf(const btCollisionObject* o) const {
    if (auto it = velocitiesBefore.find(o); it != velocitiesBefore.end())
        return it->second;
    const btRigidBody* b = btRigidBody::upcast(o);
    return b ? b->getLinearVelocity() : btVector3(0, 0, 0);
}

// The touching contact points of solid colliders now, grouped by their pair in the order
// Bullet keeps them.
void PhysicsWorld::Impl::touchingSolids() {
    solidContacts.clear();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (!manifold->getBody0()->hasContactResponse() ||
            !manifold->getBody1()->hasContactResponse())
            continue;
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            if (pt.getDistance() > kTouching)
                continue;
            const PhysicsPart* a = resolve(manifold->getBody0(), pt.m_index0);
            const PhysicsPart* b = resolve(manifold->getBody1(), pt.m_index1);
            if (!a || !b || a == b || !stillActive(a->collider) || !stillActive(b->collider))
                continue;
            const bool flipped = a->id > b->id;
            solidContacts.push_back({flipped ? PairKey{b->id, a->id} : PairKey{a->id, b->id},
                                     solidContacts.size(), manifold, &pt, flipped});
        }
    }
    std::sort(solidContacts.begin(), solidContacts.end(),
              [](const SolidContact& x, const SolidContact& y) {
                  return std::tie(x.key, x.order) < std::tie(y.key, y.order);
              });
}

// What each side of a pair that came into contact is told about the other, from its contact
// points now.
PhysicsWorld::Impl::Touch PhysicsWorld::Impl::touchOf(std::span<const SolidContact> points) const {
    const SolidContact& first = points.front();
    const btCollisionObject* o0 = first.manifold->getBody0();
    const btCollisionObject* o1 = first.manifold->getBody1();
    const PhysicsPart* a = resolve(o0, first.point->m_index0);
    const PhysicsPart* b = resolve(o1, first.point->m_index1);
    if (first.flipped) {
        std::swap(a, b);
        std::swap(o0, o1);
    }
    Touch t;
    t.pair = {a->collider, b->collider};
    t.forA.collider = b->collider;
    t.forA.rigidbody = Ref<Rigidbody>(b->group->rigid ? b->group->body.get() : nullptr);
    t.forA.relativeVelocity = fromBt(velocityOf(o1) - velocityOf(o0));
    t.forB.collider = a->collider;
    t.forB.rigidbody = Ref<Rigidbody>(a->group->rigid ? a->group->body.get() : nullptr);
    t.forB.relativeVelocity = -t.forA.relativeVelocity;
    t.forA.contacts.reserve(points.size());
    t.forB.contacts.reserve(points.size());
    for (const SolidContact& c : points) {
        const btManifoldPoint& pt = *c.point;
        // The normal on body 1 points towards body 0.
        const Vec3 n = fromBt(pt.m_normalWorldOnB) * (c.flipped ? -1.0f : 1.0f);
        const Vec3 at = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
        t.forA.contacts.push_back({at, n, pt.getDistance()});
        t.forB.contacts.push_back({at, -n, pt.getDistance()});
    }
    return t;
}

// Trigger enter and leave, from the pairs touching after the last step and now.
std::vector<PhysicsWorld::Impl::TriggerReport>
PhysicsWorld::Impl::triggerChanges(std::map<PairKey, PairInfo> triggersNow) {
    // Volumes crossed within the step count as touched now: entered in the order the sweep
    // met them, left at the next step unless still overlapped then.
    const std::vector<SweptTrigger> swept = sweepFastBodies();
    std::set<PairKey> sweptKeys;
    for (const SweptTrigger& s : swept) {
        triggersNow.try_emplace(s.key, s.pair);
        sweptKeys.insert(s.key);
    }

    std::vector<TriggerReport> triggerReports;
    for (const auto& [key, info] : triggersNow)
        if (!triggerPairs.contains(key) && !sweptKeys.contains(key))
            triggerReports.push_back({info, true});
    for (const SweptTrigger& s : swept)
        if (!triggerPairs.contains(s.key))
            triggerReports.push_back({triggersNow.at(s.key), true});
    for (const auto& [key, info] : triggerPairs)
        if (!triggersNow.contains(key) && stillActive(info.a) && stillActive(info.b))
            triggerReports.push_back({info, false});
    triggerPairs = std::move(triggersNow);
    return triggerReports;
}

// Collision enter and leave, likewise: the pairs touching now against those after the last
// step, both in key order. Only a pair that came into contact needs what its sides are told.
std::vector<PhysicsWorld::Impl::CollisionReport> PhysicsWorld::Impl::collisionChanges() {
    std::vector<CollisionReport> entered, left;
    const auto leave = [&](const PairInfo& info) {
        if (!stillActive(info.a) || !stillActive(info.b))
            return;
        Touch gone;
        gone.pair = info;
        gone.forA.collider = info.b;
        gone.forB.collider = info.a;
        left.push_back({gone, false});
    };
    auto before = collisionPairs.begin();
    const std::span<const SolidContact> now(solidContacts);
    for (std::size_t i = 0; i < now.size();) {
        const PairKey key = now[i].key;
        std::size_t end = i + 1;
        while (end < now.size() && now[end].key == key)
            ++end;
        for (; before != collisionPairs.end() && before->first < key;
             before = collisionPairs.erase(before))
            leave(before->second);
        if (before != collisionPairs.end() && before->first == key) {
            ++before; // still touching
        } else {
            entered.push_back({touchOf(now.subspan(i, end - i)), true});
            collisionPairs.emplace_hint(before, key, entered.back().touch.pair);
        }
        i = end;
    }
    for (; before != collisionPairs.end(); before = collisionPairs.erase(before))
        leave(before->second);
    entered.insert(entered.end(), std::make_move_iterator(left.begin()),
                   std::make_move_iterator(left.end()));
    return entered;
}

// --- Deliver --------------------------------------------------------------------------------

// Every call re-checks both sides: an earlier handler may have destroyed or switched off
// anything.
void PhysicsWorld::Impl::deliver(const std::vector<TriggerReport>& triggerReports,
                                 const std::vector<CollisionReport>& collisionReports) {
    for (const TriggerReport& r : triggerReports) {
        void (*moment)(Component&, Collider&) =
            r.enter ? +[](Component& c, Collider& o) { c.onTriggerEnter(o); }
                    : +[](Component& c, Collider& o) { c.onTriggerLeave(o); };
        const char* name = r.enter ? "trigger enter" : "trigger leave";
        tell(r.pair.a, r.pair.b, name, moment);
        tell(r.pair.b, r.pair.a, name, moment);
    }
    for (const CollisionReport& r : collisionReports) {
        const char* name = r.enter ? "collision enter" : "collision leave";
        const auto report = [&](const Collision& what) {
            return [&what, enter = r.enter](Component& c, Collider&) {
                enter ? c.onCollisionEnter(what) : c.onCollisionLeave(what);
            };
        };
        tell(r.touch.pair.a, r.touch.pair.b, name, report(r.touch.forA));
        tell(r.touch.pair.b, r.touch.pair.a, name, report(r.touch.forB));
    }
}

} // namespace platform
