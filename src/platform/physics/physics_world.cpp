// The physics world: groups of colliders kept in line with the components, the fixed step,
// its reports, ray casts, and the Rigidbody operations that act on Bullet's bodies.

#include "platform/installed.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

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

// Bullet keeps contact points a little apart too; closer than this counts as touching.
constexpr float kTouching = 0.005f;
constexpr float kMoved = 1e-5f;

btTransform transformOf(Vec3 p, Quat q) {
    return btTransform(toBt(glm::normalize(q)), toBt(p));
}

bool moved(Vec3 p, Quat q, Vec3 lastP, Quat lastQ) {
    return glm::length(p - lastP) > kMoved || std::abs(std::abs(glm::dot(q, lastQ)) - 1) > kMoved;
}

// Where a collider sits in the world: its entity's transform, moved by its centre.
btTransform colliderWorld(const Collider& c) {
    const Entity& e = c.entity();
    return transformOf(e.transformPoint(c.center), e.rotation());
}

// The frame of a body: its entity's place moved to the centre of mass.
btTransform bodyWorld(const Entity& root, Vec3 centerOfMass) {
    const Quat q = root.rotation();
    return transformOf(root.position() + q * centerOfMass, q);
}

btVector3 axisFactors(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                      RigidbodyConstraints z) {
    return {has(c, x) ? 0.0f : 1.0f, has(c, y) ? 0.0f : 1.0f, has(c, z) ? 0.0f : 1.0f};
}

float dampingOf(float perSecond) {
    return std::clamp(1 - std::exp(-std::max(perSecond, 0.0f)), 0.0f, 1.0f);
}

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

bool stillActive(const Ref<Collider>& c) {
    return c && c->isActiveAndEnabled();
}

bool within(const Entity& e, const Entity& ancestor) {
    for (const Entity* p = &e; p; p = p->parent())
        if (p == &ancestor)
            return true;
    return false;
}

} // namespace

// --- Groups --------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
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
    for (auto& p : g.parts)
        if (p->object)
            world.removeCollisionObject(p->object.get());
    if (g.character)
        std::erase_if(characters, [&](const auto& entry) { return entry.second->group == &g; });
    g.rigid.reset();
    g.parts.clear();
    g.solids.clear();
    g.compound.reset();
}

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

namespace {

Vec4 characterShapeKey(const CharacterController& c) {
    const Vec3 s = glm::abs(c.entity().lossyScale());
    return {c.radius, c.height, std::max(s.x, s.z), s.y};
}

btTransform characterWorld(const CharacterController& c) {
    return btTransform(btQuaternion::getIdentity(), toBt(c.worldCenter()));
}

} // namespace

void PhysicsWorld::Impl::reconcile() {
    if (!dirty)
        return;
    dirty = false;
    std::erase_if(colliders, [](const Ref<Collider>& c) { return !stillActive(c); });
    std::erase_if(bodies, [](const Ref<Rigidbody>& b) { return !b || !b->isActiveAndEnabled(); });

    struct Wanted {
        Entity* root;
        Rigidbody* body = nullptr;
        std::vector<Collider*> colliders;
        std::vector<std::uint64_t> signature;
    };
    std::vector<Wanted> wanted;
    std::unordered_map<const Entity*, std::size_t> byRoot;
    std::unordered_set<const Collider*> wantedCharacters;
    for (const Ref<Rigidbody>& b : bodies)
        if (!byRoot.contains(&b->entity())) {
            byRoot[&b->entity()] = wanted.size();
            wanted.push_back({&b->entity(), b.get(), {}, {}});
        }
    for (const Ref<Collider>& c : colliders) {
        if (dynamic_cast<const CharacterController*>(c.get())) {
            wantedCharacters.insert(c.get());
            continue;
        }
        const Entity* owner = &c->entity();
        for (const Entity* e = owner; e; e = e->parent())
            if (auto it = byRoot.find(e); it != byRoot.end() && wanted[it->second].body) {
                owner = e;
                break;
            }
        auto it = byRoot.find(owner);
        if (it == byRoot.end()) {
            it = byRoot.emplace(owner, wanted.size()).first;
            wanted.push_back({&c->entity(), nullptr, {}, {}});
        }
        wanted[it->second].colliders.push_back(c.get());
    }
    for (Wanted& w : wanted) {
        w.signature.push_back(w.body ? 1 : 0);
        for (const Collider* c : w.colliders)
            w.signature.push_back(c->colliderId() * 2 + (c->isTrigger ? 1 : 0));
    }

    // Keep the groups that match, with their Bullet state; rebuild the others.
    struct Motion {
        btVector3 linear, angular;
    };
    std::unordered_map<const Rigidbody*, Motion> motion;
    std::unordered_set<const Entity*> kept;
    std::unordered_set<const Collider*> keptCharacters;
    std::erase_if(groups, [&](const std::unique_ptr<PhysicsGroup>& g) {
        if (g->character) {
            const Collider* c = g->parts.empty() ? nullptr : g->parts.front()->collider.get();
            if (g->rootAlive() && c && wantedCharacters.contains(c) &&
                g->shapeKey == characterShapeKey(static_cast<const CharacterController&>(*c))) {
                keptCharacters.insert(c);
                return false;
            }
            destroyGroup(*g);
            return true;
        }
        auto it = g->rootAlive() ? byRoot.find(g->root) : byRoot.end();
        const bool keep = it != byRoot.end() && wanted[it->second].signature == g->signature &&
                          (!g->rigid || (g->body && g->body.get() == wanted[it->second].body)) &&
                          (!g->rigid || g->centerOfMass == g->body->centerOfMass);
        if (keep) {
            kept.insert(g->root);
            return false;
        }
        if (g->rigid && g->body)
            motion[g->body.get()] = {g->rigid->getLinearVelocity(), g->rigid->getAngularVelocity()};
        destroyGroup(*g);
        return true;
    });
    for (const Wanted& w : wanted) {
        if (kept.contains(w.root))
            continue;
        buildGroup(*w.root, w.body, w.colliders);
        groups.back()->signature = w.signature;
        if (auto m = motion.find(w.body); w.body && m != motion.end() && !w.body->isKinematic) {
            groups.back()->rigid->setLinearVelocity(m->second.linear);
            groups.back()->rigid->setAngularVelocity(m->second.angular);
        }
    }
    for (const Ref<Collider>& c : colliders)
        if (wantedCharacters.contains(c.get()) && !keptCharacters.contains(c.get()))
            buildCharacter(static_cast<CharacterController&>(*c));
    rebuildJoints();
    reconcileVehicles();
}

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

void PhysicsWorld::Impl::checkBodyFrames() {
    for (const auto& g : groups)
        if (g->rigid && g->body && g->centerOfMass != g->body->centerOfMass)
            dirty = true;
}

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
    part->id = c.colliderId();
    part->group = g.get();
    part->entity = &c.entity();
    part->lastPosition = c.entity().position();
    part->lastRotation = c.entity().rotation();
    part->shape = c.makeShape(c.entity().lossyScale(), true);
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
    checkCharacterShapes();
    reconcile();
    const auto it = characters.find(&c);
    return it == characters.end() ? nullptr : it->second;
}

void PhysicsWorld::Impl::placeCharacter(PhysicsPart& part) {
    const auto& c = static_cast<const CharacterController&>(*part.collider);
    part.object->setWorldTransform(characterWorld(c));
    world.updateSingleAabb(part.object.get());
    part.lastPosition = part.entity->position();
    part.lastRotation = part.entity->rotation();
}

btRigidBody* PhysicsWorld::Impl::rigidOf(const Rigidbody& b) const {
    for (const auto& g : groups)
        if (g->rigid && g->body.get() == &b)
            return g->rigid.get();
    return nullptr;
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
        part->id = c->colliderId();
        part->trigger = c->isTrigger;
        part->group = g.get();
        part->entity = &c->entity();
        part->lastPosition = c->entity().position();
        part->lastRotation = c->entity().rotation();
        part->shape = c->makeShape(c->entity().lossyScale(), body != nullptr);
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
    groups.push_back(std::move(g));
}

void PhysicsWorld::Impl::applyBody(PhysicsGroup& g, const Rigidbody& b, bool reAdd) {
    btRigidBody& r = *g.rigid;
    if (reAdd)
        world.removeRigidBody(&r);
    const float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f);
    // A body made kinematic stops where it is; it moves only with its entity from now on.
    if (b.isKinematic && !g.applied.isKinematic) {
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
    }
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        if (g.compound->getNumChildShapes() > 0)
            g.compound->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
    }
    r.setMassProps(mass, inertia);
    r.updateInertiaTensor();
    int flags = r.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.isKinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    r.setCollisionFlags(flags);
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

PhysicsGroup* PhysicsWorld::Impl::groupOf(const Rigidbody& b) {
    // A force given right after a new centre of mass goes to the body built around it.
    checkBodyFrames();
    reconcile();
    for (const auto& g : groups)
        if (g->rigid && g->body.get() == &b)
            return g.get();
    return nullptr;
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

// --- The step ------------------------------------------------------------------------------

void PhysicsWorld::Impl::placeGhosts(PhysicsGroup& g, const btTransform& frame) {
    for (auto& p : g.parts)
        if (p->trigger && p->object) {
            p->object->setWorldTransform(frame * p->local);
            world.updateSingleAabb(p->object.get());
        }
}

void PhysicsWorld::Impl::syncForQuery() {
    const bool rebuilt = dirty;
    reconcile();
    if (rebuilt || Entity::transformEdits() != syncedEdits)
        syncTransforms();
}

void PhysicsWorld::Impl::syncTransforms() {
    // Placing reads transforms and never writes them, so the count taken first stays true.
    syncedEdits = Entity::transformEdits();
    std::vector<const btRigidBody*> teleported;
    for (auto& gp : groups) {
        PhysicsGroup& g = *gp;
        if (!g.rootAlive())
            continue;
        if (g.rigid && g.body) {
            const Rigidbody& b = *g.body;
            const AppliedBody now{b.mass,       b.drag,        b.angularDrag,
                                  b.useGravity, b.isKinematic, b.constraints};
            if (AppliedBody damped = g.applied; !(now == g.applied)) {
                damped.drag = now.drag;
                damped.angularDrag = now.angularDrag;
                // Drag alone (a car sets it every step) is only Bullet's damping: the body
                // stays in the world as it is.
                if (damped == now) {
                    g.rigid->setDamping(dampingOf(b.drag), dampingOf(b.angularDrag));
                    g.applied = now;
                } else {
                    applyBody(g, b, true);
                }
            }
            const Vec3 p = g.root->position();
            const Quat q = g.root->rotation();
            const btTransform frame = bodyWorld(*g.root, g.centerOfMass);
            if (b.isKinematic) {
                // Bullet derives the kinematic body's velocity from this move.
                g.rigid->setWorldTransform(frame);
                world.updateSingleAabb(g.rigid.get());
                placeGhosts(g, frame);
            } else if (moved(p, q, g.lastPosition, g.lastRotation)) {
                // A script moved the entity: the body jumps there, keeping its velocity.
                g.rigid->setWorldTransform(frame);
                g.rigid->setInterpolationWorldTransform(frame);
                g.rigid->activate(true);
                world.updateSingleAabb(g.rigid.get());
                placeGhosts(g, frame);
                teleported.push_back(g.rigid.get());
            }
            g.lastPosition = p;
            g.lastRotation = q;
            continue;
        }
        for (auto& part : g.parts) {
            if (!part->collider || !part->object)
                continue;
            const Vec3 p = part->entity->position();
            const Quat q = part->entity->rotation();
            if (!moved(p, q, part->lastPosition, part->lastRotation))
                continue;
            if (g.character) {
                placeCharacter(*part);
                continue;
            }
            part->object->setWorldTransform(colliderWorld(*part->collider));
            world.updateSingleAabb(part->object.get());
            part->lastPosition = p;
            part->lastRotation = q;
        }
    }
    // Joints hold their bodies as they were placed last: a corpse posed by a script after its
    // joints were built keeps the new pose.
    if (teleported.empty())
        return;
    bool dropped = false;
    for (Joint& j : joints)
        if (j.constraint && std::find_if(teleported.begin(), teleported.end(), [&](auto* r) {
                                return r == j.a || r == j.b;
                            }) != teleported.end()) {
            dropConstraint(j);
            j.constraint.reset();
            j.a = j.b = nullptr;
            dropped = true;
        }
    if (dropped)
        rebuildJoints();
}

namespace {

int depthOf(const Entity& e) {
    int depth = 0;
    for (const Entity* p = e.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

void PhysicsWorld::Impl::writeBack() {
    // Bodies nested in bodies (ragdoll bones): a parent written after its child would drag
    // the child away from where Bullet put it, so parents go first.
    std::vector<std::pair<int, PhysicsGroup*>> order;
    for (auto& gp : groups)
        if (gp->rigid && gp->body && !gp->body->isKinematic && gp->rootAlive())
            order.emplace_back(depthOf(*gp->root), gp.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, gp] : order) {
        PhysicsGroup& g = *gp;
        // A sleeping body is written only when a parent's write has just moved its entity.
        if (!g.rigid->isActive() &&
            !moved(g.root->position(), g.root->rotation(), g.lastPosition, g.lastRotation))
            continue;
        const btTransform& t = g.rigid->getWorldTransform();
        const Quat q = glm::normalize(fromBt(t.getRotation()));
        g.root->setRotation(q);
        g.root->setPosition(fromBt(t.getOrigin()) - q * g.centerOfMass);
        g.lastPosition = g.root->position();
        g.lastRotation = g.root->rotation();
        placeGhosts(g, t);
    }
}

void PhysicsWorld::Impl::step(float dt) {
    checkCharacterShapes();
    checkBodyFrames();
    reconcile();
    syncTransforms();
    for (const auto& g : groups)
        if (g->vehicle)
            g->vehicle->beforeStep(dt);
    // Contact reports give the velocities from before the collision's impulses; the trigger
    // sweep starts where the bodies were.
    velocitiesBefore.clear();
    framesBefore.clear();
    for (const auto& g : groups)
        if (g->rigid) {
            velocitiesBefore[g->rigid.get()] = g->rigid->getLinearVelocity();
            framesBefore[g->rigid.get()] = g->rigid->getWorldTransform();
        }
    // One step of exactly dt: the engine runs the fixed steps itself.
    const auto started = std::chrono::steady_clock::now();
    world.stepSimulation(dt, 0);
    simulationSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stopFastBodies();
    writeBack();
    for (const auto& g : groups)
        if (g->vehicle)
            g->vehicle->afterStep(dt);
    collectAndDeliver();
    // Colliders removed by the reports leave Bullet now, after the step.
    reconcile();
}

namespace {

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

} // namespace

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

// Bullet's own continuous collision does not serve compound shapes, and every body here is
// one: a body that moved farther than its own thickness in this step is swept from where it
// was, and put back where it first met a solid. It is then touching the wall, and the next
// step's contact stops it there.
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

btVector3 PhysicsWorld::Impl::velocityOf(const btCollisionObject* o) const {
    if (auto it = velocitiesBefore.find(o); it != velocitiesBefore.end())
        return it->second;
    const btRigidBody* b = btRigidBody::upcast(o);
    return b ? b->getLinearVelocity() : btVector3(0, 0, 0);
}

void PhysicsWorld::Impl::collectAndDeliver() {
    // Bullet's broadphase still holds the boxes from before the move: bring it up to date so
    // that the triggers' candidates are those of now.
    world.updateAabbs();
    world.computeOverlappingPairs();

    // --- Collect: no script runs here.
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

    struct Touch {
        PairInfo pair;
        Collision forA, forB;
    };
    std::map<PairKey, Touch> collisionsNow;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        if (!manifold->getBody0()->hasContactResponse() ||
            !manifold->getBody1()->hasContactResponse())
            continue;
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btCollisionObject* o0 = manifold->getBody0();
            const btCollisionObject* o1 = manifold->getBody1();
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            if (pt.getDistance() > kTouching)
                continue;
            PhysicsPart* a = resolve(o0, pt.m_index0);
            PhysicsPart* b = resolve(o1, pt.m_index1);
            if (!a || !b || a == b || !stillActive(a->collider) || !stillActive(b->collider))
                continue;
            const bool flipped = a->id > b->id;
            if (flipped) {
                std::swap(a, b);
                std::swap(o0, o1);
            }
            const PairKey key{a->id, b->id};
            auto [it, fresh] = collisionsNow.try_emplace(key);
            Touch& t = it->second;
            if (fresh) {
                t.pair = {a->collider, b->collider};
                t.forA.collider = b->collider;
                t.forA.rigidbody = Ref<Rigidbody>(b->group->rigid ? b->group->body.get() : nullptr);
                t.forA.relativeVelocity = fromBt(velocityOf(o1) - velocityOf(o0));
                t.forB.collider = a->collider;
                t.forB.rigidbody = Ref<Rigidbody>(a->group->rigid ? a->group->body.get() : nullptr);
                t.forB.relativeVelocity = -t.forA.relativeVelocity;
            }
            // The normal on body 1 points towards body 0.
            const Vec3 n = fromBt(pt.m_normalWorldOnB) * (flipped ? -1.0f : 1.0f);
            const Vec3 at = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            t.forA.contacts.push_back({at, n, pt.getDistance()});
            t.forB.contacts.push_back({at, -n, pt.getDistance()});
        }
    }

    // Volumes crossed within the step count as touched now: entered in the order the sweep
    // met them, left at the next step unless still overlapped then.
    const std::vector<SweptTrigger> swept = sweepFastBodies();
    std::set<PairKey> sweptKeys;
    for (const SweptTrigger& s : swept) {
        triggersNow.try_emplace(s.key, s.pair);
        sweptKeys.insert(s.key);
    }

    struct TriggerReport {
        PairInfo pair;
        bool enter;
    };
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

    struct CollisionReport {
        Touch touch;
        bool enter;
    };
    std::vector<CollisionReport> collisionReports;
    for (const auto& [key, t] : collisionsNow)
        if (!collisionPairs.contains(key))
            collisionReports.push_back({t, true});
    for (const auto& [key, info] : collisionPairs)
        if (!collisionsNow.contains(key) && stillActive(info.a) && stillActive(info.b)) {
            Touch gone;
            gone.pair = info;
            gone.forA.collider = info.b;
            gone.forB.collider = info.a;
            collisionReports.push_back({gone, false});
        }
    collisionPairs.clear();
    for (const auto& [key, t] : collisionsNow)
        collisionPairs.emplace(key, t.pair);

    // --- Deliver: handlers may destroy or switch off anything, so every call re-checks.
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

// --- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float fixedDelta) {
    impl_->hitTriggers = queriesHitTriggers;
    impl_->step(fixedDelta);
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
    impl_->colliders.emplace_back(&c);
    impl_->dirty = true;
}

void PhysicsWorld::remove(Collider& c) {
    std::erase_if(impl_->colliders, [&](const Ref<Collider>& r) { return r.get() == &c; });
    impl_->dirty = true;
}

void PhysicsWorld::add(Rigidbody& b) {
    impl_->bodies.emplace_back(&b);
    impl_->dirty = true;
}

void PhysicsWorld::remove(Rigidbody& b) {
    std::erase_if(impl_->bodies, [&](const Ref<Rigidbody>& r) { return r.get() == &b; });
    impl_->dirty = true;
}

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

// --- Rigidbody operations ------------------------------------------------------------------

namespace {

btRigidBody* dynamicBody(const Rigidbody& b) {
    PhysicsWorld* w = physics::installed();
    if (!w)
        return nullptr;
    PhysicsGroup* g = w->impl().groupOf(b);
    return g && g->rigid ? g->rigid.get() : nullptr;
}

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

bool Rigidbody::isSleeping() const {
    const btRigidBody* r = dynamicBody(*this);
    return r && !r->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* r = dynamicBody(*this))
        r->activate(true);
}

// --- Installed world -----------------------------------------------------------------------

namespace physics {
void install(PhysicsWorld* world) {
    Installed<PhysicsWorld>::set(world);
}
PhysicsWorld& world() {
    return Installed<PhysicsWorld>::require("physics world");
}
PhysicsWorld* installed() {
    return Installed<PhysicsWorld>::get();
}
} // namespace physics

} // namespace platform
