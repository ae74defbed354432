// Groups: which active colliders make one Bullet body, kept in line with the components. A
// Rigidbody and the colliders below it are one compound body, a collider with no body above
// it is a static object, a character controller stands alone; wheels and joints follow the
// bodies they belong to. Every Bullet object carries a pointer back to what owns it.

#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace platform {

namespace {

Vec4 characterShapeKey(const CharacterController& c) {
    const Vec3 s = glm::abs(c.entity().lossyScale());
    return {c.radius, c.height, std::max(s.x, s.z), s.y};
}

btTransform characterWorld(const CharacterController& c) {
    return btTransform(btQuaternion::getIdentity(), toBt(c.worldCenter()));
}

// The controller a character's group stands for.
const Collider* characterOf(const PhysicsGroup& g) {
    return g.parts.empty() ? nullptr : g.parts.front()->collider.get();
}

} // namespace

// What one group should hold: a body and the colliders it carries, or one entity's colliders.
struct PhysicsWorld::Impl::Wanted {
    Entity* root;
    Rigidbody* body = nullptr;
    std::vector<Collider*> colliders;
    // Its place in the full reconcile's order (bodies first, in the order of `bodies`, then
    // entities by their first collider to join), and whether a group was kept for it.
    std::pair<int, std::uint64_t> order{0, 0};
    bool kept = false;

    static std::uint64_t key(const Collider& c) {
        return c.colliderId() * 2 + (c.isTrigger ? 1 : 0);
    }
    std::vector<std::uint64_t> signature() const {
        std::vector<std::uint64_t> out;
        out.reserve(1 + colliders.size());
        out.push_back(body ? 1 : 0);
        for (const Collider* c : colliders)
            out.push_back(key(*c));
        return out;
    }
    bool hasSignature(const std::vector<std::uint64_t>& s) const {
        if (s.size() != 1 + colliders.size() || s[0] != (body ? 1u : 0u))
            return false;
        for (std::size_t i = 0; i < colliders.size(); ++i)
            if (s[i + 1] != key(*colliders[i]))
                return false;
        return true;
    }
};

// A rebuilt body keeps moving as the one it replaces.
struct PhysicsWorld::Impl::Motion {
    btVector3 linear, angular;
};

namespace {

void forEachBelow(Entity& e, const std::function<void(Entity&)>& visit) {
    visit(e);
    for (const auto& child : e.children())
        forEachBelow(*child, visit);
}

} // namespace

// --- What changed -------------------------------------------------------------------------

void PhysicsWorld::Impl::colliderJoined(Collider& c) {
    colliders.emplace_back(&c);
    joinOrder.try_emplace(&c, joins++);
    changes.colliders.emplace_back(&c);
    dirty = true;
}

void PhysicsWorld::Impl::colliderLeft(Collider& c) {
    std::erase_if(colliders, [&](const Ref<Collider>& r) { return r.get() == &c; });
    joinOrder.erase(&c);
    if (const auto it = partOf.find(&c); it != partOf.end())
        markChanged(*it->second->group);
    dirty = true;
}

void PhysicsWorld::Impl::bodyJoined(Rigidbody& b) {
    bodies.emplace_back(&b);
    changes.bodies.emplace_back(&b);
    dirty = true;
}

void PhysicsWorld::Impl::bodyLeft(Rigidbody& b) {
    std::erase_if(bodies, [&](const Ref<Rigidbody>& r) { return r.get() == &b; });
    if (PhysicsGroup* g = bodyGroup(b))
        markChanged(*g);
    dirty = true;
}

void PhysicsWorld::Impl::markChanged(PhysicsGroup& g) {
    if (g.changed)
        return;
    g.changed = true;
    changes.groups.push_back(&g);
}

// --- Reconcile -----------------------------------------------------------------------------

// A reconcile runs whenever a bullet, a shell or a corpse comes or goes. Both ways give the
// same Bullet objects, added to Bullet's world in the same order; the second looks only at
// the entities where components came or went.
void PhysicsWorld::Impl::reconcile() {
    if (!dirty)
        return;
    dirty = false;
    ++rebuilds;
    std::erase_if(colliders, [&](const Ref<Collider>& c) {
        if (stillActive(c))
            return false;
        joinOrder.erase(c.get());
        return true;
    });
    std::erase_if(bodies, [](const Ref<Rigidbody>& b) { return !b || !b->isActiveAndEnabled(); });
    if (reconcileEverything || changes.reparents != Entity::reparents())
        reconcileAll();
    else
        reconcileChanges();
    changes = {};
    changes.reparents = Entity::reparents();
    rebuildJoints();
    reconcileVehicles();
}

void PhysicsWorld::Impl::reconcileAll() {
    // Every group is looked at here: the marks made since the last reconcile are spent.
    for (PhysicsGroup* g : changes.groups)
        g->changed = false;
    changes.groups.clear();
    std::vector<Wanted> wanted;
    wanted.reserve(bodies.size() + colliders.size());
    std::unordered_map<const Entity*, std::size_t> byRoot;
    byRoot.reserve(bodies.size() + colliders.size());
    // The entities that carry a body, of those in `byRoot`.
    std::unordered_set<const Entity*> bodyRoots;
    std::unordered_set<const Collider*> wantedCharacters;
    for (const Ref<Rigidbody>& b : bodies)
        if (!byRoot.contains(&b->entity())) {
            byRoot[&b->entity()] = wanted.size();
            bodyRoots.insert(&b->entity());
            wanted.push_back({&b->entity(), b.get(), {}});
        }
    for (const Ref<Collider>& c : colliders) {
        if (dynamic_cast<const CharacterController*>(c.get())) {
            wantedCharacters.insert(c.get());
            continue;
        }
        // The nearest body at or above it carries it.
        const Entity* owner = &c->entity();
        if (!bodyRoots.empty())
            for (const Entity* e = owner; e; e = e->parent())
                if (bodyRoots.contains(e)) {
                    owner = e;
                    break;
                }
        auto it = byRoot.find(owner);
        if (it == byRoot.end()) {
            it = byRoot.emplace(owner, wanted.size()).first;
            wanted.push_back({&c->entity(), nullptr, {}});
        }
        wanted[it->second].colliders.push_back(c.get());
    }

    // Keep the groups that match, with their Bullet state; rebuild the others.
    Motions motion;
    std::unordered_set<const Collider*> keptCharacters;
    std::erase_if(groups, [&](const std::unique_ptr<PhysicsGroup>& g) {
        if (g->character) {
            const Collider* c = characterOf(*g);
            if (dropUnlessHeld(*g, c && wantedCharacters.contains(c)))
                return true;
            keptCharacters.insert(c);
            return false;
        }
        const auto it = g->rootAlive() ? byRoot.find(g->root) : byRoot.end();
        return dropUnlessHeld(*g, it != byRoot.end() ? &wanted[it->second] : nullptr, motion);
    });
    buildUnheld(wanted, motion);
    for (const Ref<Collider>& c : colliders)
        if (wantedCharacters.contains(c.get()) && !keptCharacters.contains(c.get()))
            buildCharacter(static_cast<CharacterController&>(*c));
}

void PhysicsWorld::Impl::reconcileChanges() {
    // What no component tells of when it happens: a root gone, a body's centre of mass or a
    // controller's size changed, a collider switched off or made a trigger. Cheap checks of
    // every group, without the full reconcile's maps.
    for (const auto& g : groups) {
        if (g->changed)
            continue;
        bool changed =
            !g->rootAlive() || (g->rigid && (!g->body || !g->body->isActiveAndEnabled() ||
                                             g->centerOfMass != g->body->centerOfMass));
        for (const auto& p : g->parts) {
            const Collider* c = p->collider.get();
            changed = changed || !c || !c->isActiveAndEnabled() ||
                      (!g->character && c->isTrigger != p->trigger);
        }
        if (!changed && g->character)
            changed = g->shapeKey != characterShapeKey(static_cast<const CharacterController&>(
                                         *g->parts.front()->collider));
        if (changed)
            markChanged(*g);
    }

    // Each entity's first body, and its place among the bodies.
    std::unordered_map<const Entity*, std::pair<Rigidbody*, std::size_t>> bodyAt;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        bodyAt.try_emplace(&bodies[i]->entity(), bodies[i].get(), i);
    // The nearest body at or above an entity carries its colliders.
    const auto bodyAbove = [&](Entity& e) -> Entity* {
        if (!bodyAt.empty())
            for (Entity* up = &e; up; up = up->parent())
                if (bodyAt.contains(up))
                    return up;
        return nullptr;
    };
    const auto member = [&](const Collider* c) {
        return c && c->isActiveAndEnabled() && joinOrder.contains(c);
    };
    const auto isCharacter = [](const Collider& c) {
        return dynamic_cast<const CharacterController*>(&c) != nullptr;
    };

    // The entities whose groups may change, and the controllers.
    std::vector<Entity*> roots;
    std::vector<CharacterController*> controllers;
    const auto lookAt = [&](Entity* e) {
        if (std::find(roots.begin(), roots.end(), e) == roots.end())
            roots.push_back(e);
    };
    const auto place = [&](Collider& c) {
        if (auto* controller = dynamic_cast<CharacterController*>(&c)) {
            if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
                controllers.push_back(controller);
            return;
        }
        Entity* body = bodyAbove(c.entity());
        lookAt(body ? body : &c.entity());
    };
    // A new body takes the colliders below it from the groups that held them.
    for (const Ref<Rigidbody>& b : changes.bodies) {
        if (!b || !bodyAt.contains(&b->entity()))
            continue;
        forEachBelow(b->entity(), [&](Entity& e) {
            for (const Collider* c : e.getComponents<Collider>())
                if (const auto it = partOf.find(c); it != partOf.end())
                    markChanged(*it->second->group);
        });
        lookAt(&b->entity());
    }
    for (PhysicsGroup* g : changes.groups) {
        if (g->rootAlive() && !g->character)
            lookAt(g->root);
        for (const auto& p : g->parts)
            if (Collider* c = p->collider.get(); member(c))
                place(*c);
    }
    for (const Ref<Collider>& c : changes.colliders)
        if (member(c.get()))
            place(*c);

    // What those entities' groups should hold, in the full reconcile's order.
    std::vector<Wanted> wanted;
    for (Entity* root : roots) {
        Wanted w{root, nullptr, {}};
        if (const auto b = bodyAt.find(root); b != bodyAt.end()) {
            w.body = b->second.first;
            w.order = {0, b->second.second};
            // Its colliders and those below it, down to the next bodies.
            std::function<void(Entity&)> gather = [&](Entity& e) {
                for (Collider* c : e.getComponents<Collider>())
                    if (member(c) && !isCharacter(*c))
                        w.colliders.push_back(c);
                for (const auto& child : e.children())
                    if (!bodyAt.contains(child.get()))
                        gather(*child);
            };
            gather(*root);
        } else if (!bodyAbove(*root)) {
            for (Collider* c : root->getComponents<Collider>())
                if (member(c) && !isCharacter(*c))
                    w.colliders.push_back(c);
        }
        if (!w.body && w.colliders.empty())
            continue;
        std::sort(w.colliders.begin(), w.colliders.end(),
                  [&](const Collider* a, const Collider* b) {
                      return joinOrder.at(a) < joinOrder.at(b);
                  });
        if (!w.body)
            w.order = {1, joinOrder.at(w.colliders.front())};
        wanted.push_back(std::move(w));
    }
    std::sort(wanted.begin(), wanted.end(),
              [](const Wanted& a, const Wanted& b) { return a.order < b.order; });

    for (Entity* root : roots)
        if (const auto it = groupAt.find(root); it != groupAt.end())
            markChanged(*it->second);
    Motions motion;
    std::erase_if(groups, [&](const std::unique_ptr<PhysicsGroup>& g) {
        if (!g->changed)
            return false;
        g->changed = false;
        if (g->character)
            return dropUnlessHeld(*g, member(characterOf(*g)));
        const auto w = g->rootAlive()
                           ? std::find_if(wanted.begin(), wanted.end(),
                                          [&](const Wanted& x) { return x.root == g->root; })
                           : wanted.end();
        return dropUnlessHeld(*g, w != wanted.end() ? &*w : nullptr, motion);
    });
    buildUnheld(wanted, motion);
    std::sort(controllers.begin(), controllers.end(), [&](const Collider* a, const Collider* b) {
        return joinOrder.at(a) < joinOrder.at(b);
    });
    for (CharacterController* c : controllers)
        if (member(c) && !characters.contains(c))
            buildCharacter(*c);
}

// A body's or an entity's group is kept, with its Bullet state, while it holds what is wanted
// of it (`w`; nothing when its root wants no group); else it goes, and its body's motion is
// remembered for the one built in its place. Says whether it went.
bool PhysicsWorld::Impl::dropUnlessHeld(PhysicsGroup& g, Wanted* w, Motions& motion) {
    if (w && w->hasSignature(g.signature) && (!g.rigid || (g.body && g.body.get() == w->body)) &&
        (!g.rigid || g.centerOfMass == g.body->centerOfMass)) {
        w->kept = true;
        return false;
    }
    if (g.rigid && g.body)
        motion[g.body.get()] = {g.rigid->getLinearVelocity(), g.rigid->getAngularVelocity()};
    destroyGroup(g);
    return true;
}

// A character's group is kept while its controller is still wanted, at the size its shape
// was built for.
bool PhysicsWorld::Impl::dropUnlessHeld(PhysicsGroup& g, bool controllerWanted) {
    const Collider* c = characterOf(g);
    if (g.rootAlive() && controllerWanted &&
        g.shapeKey == characterShapeKey(static_cast<const CharacterController&>(*c)))
        return false;
    destroyGroup(g);
    return true;
}

// Builds, in their order, the wanted groups none was kept for; a rebuilt body moves on as the
// one it replaces.
void PhysicsWorld::Impl::buildUnheld(const std::vector<Wanted>& wanted, const Motions& motion) {
    for (const Wanted& w : wanted) {
        if (w.kept)
            continue;
        buildGroup(*w.root, w.body, w.colliders);
        groups.back()->signature = w.signature();
        if (auto m = motion.find(w.body); w.body && m != motion.end() && !w.body->isKinematic) {
            groups.back()->rigid->setLinearVelocity(m->second.linear);
            groups.back()->rigid->setAngularVelocity(m->second.angular);
        }
    }
}

void PhysicsWorld::Impl::buildGroup(Entity& root, Rigidbody* body,
                                    const std::vector<Collider*>& members) {
    auto g = std::make_unique<PhysicsGroup>();
    g->root = &root;
    g->rootToken = root.lifeToken();
    g->body = Ref<Rigidbody>(body);
    g->lastPosition = root.position();
    g->lastRotation = root.rotation();
    const btTransform frame = body ? bodyWorld(root, body->centerOfMass) : btTransform{};
    if (body) {
        g->centerOfMass = body->centerOfMass;
        g->compound = std::make_unique<btCompoundShape>();
    }
    for (Collider* c : members) {
        auto part = std::make_unique<PhysicsPart>();
        part->collider = Ref<Collider>(c);
        part->key = c;
        partOf[c] = part.get();
        part->id = c->colliderId();
        part->trigger = c->isTrigger;
        part->group = g.get();
        part->entity = &c->entity();
        part->lastPosition = c->entity().position();
        part->lastRotation = c->entity().rotation();
        part->shape = ColliderShapes::make(*c, c->entity().lossyScale(), body != nullptr);
        const btTransform placed = colliderWorld(*c);
        if (body && !c->isTrigger) {
            part->local = frame.inverse() * placed;
            g->compound->addChildShape(part->local, part->shape.get());
            g->solids.push_back(part.get());
        } else {
            part->local = body ? frame.inverse() * placed : btTransform::getIdentity();
            std::unique_ptr<btCollisionObject> object;
            if (c->isTrigger) {
                object = std::make_unique<btGhostObject>();
                object->setCollisionFlags(object->getCollisionFlags() |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
            } else {
                object = std::make_unique<btCollisionObject>();
                object->setCollisionFlags(object->getCollisionFlags() |
                                          btCollisionObject::CF_STATIC_OBJECT);
                g->solids.push_back(part.get());
            }
            object->setCollisionShape(part->shape.get());
            object->setWorldTransform(placed);
            object->setUserIndex(kOwnerPart);
            object->setUserPointer(part.get());
            if (c->isTrigger)
                world.addCollisionObject(object.get(), btBroadphaseProxy::SensorTrigger,
                                         btBroadphaseProxy::AllFilter);
            else
                world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^
                                             btBroadphaseProxy::StaticFilter);
            part->object = std::move(object);
        }
        g->parts.push_back(std::move(part));
    }
    if (body) {
        btRigidBody::btRigidBodyConstructionInfo info(body->mass, nullptr, g->compound.get());
        info.m_startWorldTransform = frame;
        g->rigid = std::make_unique<btRigidBody>(info);
        g->rigid->setUserIndex(kOwnerBody);
        g->rigid->setUserPointer(g.get());
        if (g->compound->getNumChildShapes() > 0) {
            btVector3 low, high;
            g->compound->getAabb(btTransform::getIdentity(), low, high);
            const btVector3 half = (high - low) * 0.5f;
            g->innerRadius = std::min({half.x(), half.y(), half.z()});
        }
        applyBody(*g, *body, false);
        world.addRigidBody(g->rigid.get());
    }
    groupAt[&root] = g.get();
    groups.push_back(std::move(g));
}

void PhysicsWorld::Impl::destroyGroup(PhysicsGroup& g) {
    g.vehicle.reset(); // its wheels keep their spin for the vehicle built next
    if (g.rigid) {
        for (Joint& j : joints)
            if (j.constraint && (j.a == g.rigid.get() || j.b == g.rigid.get())) {
                dropConstraint(j);
                j.constraint.reset();
                j.a = j.b = nullptr;
            }
        world.removeRigidBody(g.rigid.get());
    }
    for (auto& p : g.parts) {
        if (p->object)
            world.removeCollisionObject(p->object.get());
        if (const auto it = partOf.find(p->key); it != partOf.end() && it->second == p.get())
            partOf.erase(it);
    }
    if (const auto it = groupAt.find(g.root); it != groupAt.end() && it->second == &g)
        groupAt.erase(it);
    if (g.character)
        std::erase_if(characters, [&](const auto& entry) { return entry.second->group == &g; });
    g.rigid.reset();
    g.parts.clear();
    g.solids.clear();
    g.compound.reset();
}

void PhysicsWorld::Impl::checkBodyFrames() {
    for (const auto& g : groups)
        if (g->rigid && g->body && g->centerOfMass != g->body->centerOfMass)
            dirty = true;
}

// --- Characters ----------------------------------------------------------------------------

// A controller is a kinematic object of its own, always upright: dynamic bodies collide with
// it and are pushed out, while it moves only by its Move().
void PhysicsWorld::Impl::buildCharacter(CharacterController& c) {
    auto g = std::make_unique<PhysicsGroup>();
    g->root = &c.entity();
    g->rootToken = c.entity().lifeToken();
    g->character = true;
    g->shapeKey = characterShapeKey(c);
    auto part = std::make_unique<PhysicsPart>();
    part->collider = Ref<Collider>(&c);
    part->key = &c;
    partOf[&c] = part.get();
    part->id = c.colliderId();
    part->group = g.get();
    part->entity = &c.entity();
    part->lastPosition = c.entity().position();
    part->lastRotation = c.entity().rotation();
    part->shape = ColliderShapes::make(c, c.entity().lossyScale(), true);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    object->setActivationState(DISABLE_DEACTIVATION);
    object->setCollisionShape(part->shape.get());
    object->setWorldTransform(characterWorld(c));
    object->setUserIndex(kOwnerCharacter);
    object->setUserPointer(part.get());
    world.addCollisionObject(object.get(), btBroadphaseProxy::CharacterFilter,
                             btBroadphaseProxy::AllFilter);
    part->object = std::move(object);
    g->solids.push_back(part.get());
    characters[&c] = part.get();
    g->parts.push_back(std::move(part));
    groups.push_back(std::move(g));
}

// A controller whose size or scale changed gets a new shape.
void PhysicsWorld::Impl::checkCharacterShapes() {
    for (const auto& [collider, part] : characters)
        if (part->collider &&
            part->group->shapeKey !=
                characterShapeKey(static_cast<const CharacterController&>(*part->collider)))
            dirty = true;
}

PhysicsPart* PhysicsWorld::Impl::characterPart(const CharacterController& c) {
    // A move takes up its own controller's new size; another's comes with that one's own
    // move or the next step, as ray casts see it. Looking at every controller before every
    // move would cost the square of the crowd.
    if (const auto it = characters.find(&c);
        it != characters.end() && it->second->group->shapeKey != characterShapeKey(c))
        dirty = true;
    reconcile();
    const auto it = characters.find(&c);
    return it == characters.end() ? nullptr : it->second;
}

void PhysicsWorld::Impl::placeCharacter(PhysicsPart& part) {
    const auto& c = static_cast<const CharacterController&>(*part.collider);
    const btTransform placed = characterWorld(c);
    if (!(placed == part.object->getWorldTransform()))
        ++solidMoves;
    part.object->setWorldTransform(placed);
    world.updateSingleAabb(part.object.get());
    part.lastPosition = part.entity->position();
    part.lastRotation = part.entity->rotation();
    part.checkedStamp = part.entity->placementStamp();
}

// --- Vehicles ------------------------------------------------------------------------------

// Every body with active wheels below it runs one vehicle of exactly those wheels; a body
// rebuilt above (or a wheel come or gone) gets a new one.
void PhysicsWorld::Impl::reconcileVehicles() {
    std::erase_if(wheels,
                  [](const Ref<WheelCollider>& w) { return !w || !w->isActiveAndEnabled(); });
    std::unordered_map<const Rigidbody*, std::vector<WheelCollider*>> byBody;
    for (const Ref<WheelCollider>& w : wheels)
        if (const Rigidbody* b = w->attachedRigidbody())
            byBody[b].push_back(w.get());
    for (const auto& g : groups) {
        if (!g->rigid || !g->body) {
            g->vehicle.reset();
            continue;
        }
        const auto it = byBody.find(g->body.get());
        if (it == byBody.end()) {
            g->vehicle.reset();
            continue;
        }
        if (g->vehicle && g->vehicle->carries(it->second))
            continue;
        g->vehicle.reset();
        g->vehicle = std::make_unique<Vehicle>(world, *g, it->second);
    }
}

void PhysicsWorld::Impl::addWheel(WheelCollider& w) {
    wheels.emplace_back(&w);
    dirty = true;
}

void PhysicsWorld::Impl::removeWheel(WheelCollider& w) {
    std::erase_if(wheels, [&](const Ref<WheelCollider>& r) { return r.get() == &w; });
    dirty = true;
}

// --- Joints --------------------------------------------------------------------------------

void PhysicsWorld::Impl::addJoint(JointLink& link) {
    joints.push_back({&link, nullptr});
    dirty = true;
}

void PhysicsWorld::Impl::removeJoint(JointLink& link) {
    std::erase_if(joints, [&](Joint& j) {
        if (j.link != &link)
            return false;
        if (j.constraint)
            dropConstraint(j);
        return true;
    });
}

// A body loosed from a joint falls on at once, even if it was asleep.
void PhysicsWorld::Impl::dropConstraint(Joint& j) {
    world.removeConstraint(j.constraint.get());
    j.constraint->getRigidBodyA().activate();
    j.constraint->getRigidBodyB().activate();
}

void PhysicsWorld::Impl::rebuildJoints() {
    for (Joint& j : joints) {
        if (j.constraint)
            continue;
        j.constraint = j.link->build(*this);
        if (!j.constraint)
            continue;
        j.a = &j.constraint->getRigidBodyA();
        j.b = &j.constraint->getRigidBodyB();
        world.addConstraint(j.constraint.get(), true);
    }
}

// --- Owners --------------------------------------------------------------------------------

PhysicsPart* PhysicsWorld::Impl::resolve(const btCollisionObject* object, int childIndex) const {
    if (!object)
        return nullptr;
    if (object->getUserIndex() == kOwnerPart || object->getUserIndex() == kOwnerCharacter)
        return static_cast<PhysicsPart*>(object->getUserPointer());
    if (object->getUserIndex() != kOwnerBody)
        return nullptr;
    const auto* g = static_cast<const PhysicsGroup*>(object->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(g->solids.size()))
        return g->solids[static_cast<std::size_t>(childIndex)];
    return g->solids.size() == 1 ? g->solids.front() : nullptr;
}

PhysicsGroup* PhysicsWorld::Impl::groupOf(const Rigidbody& b) {
    // A force given right after a new centre of mass goes to the body built around it.
    checkBodyFrames();
    reconcile();
    return bodyGroup(b);
}

btRigidBody* PhysicsWorld::Impl::rigidOf(const Rigidbody& b) const {
    const PhysicsGroup* g = bodyGroup(b);
    return g ? g->rigid.get() : nullptr;
}

// A body's group is the one at its entity, when built for that body.
PhysicsGroup* PhysicsWorld::Impl::bodyGroup(const Rigidbody& b) const {
    const auto it = groupAt.find(&b.entity());
    if (it == groupAt.end() || !it->second->rigid || it->second->body.get() != &b)
        return nullptr;
    return it->second;
}

} // namespace platform
