// The fixed step: bodies placed where their entities are, one Bullet step, fast bodies
// stopped at the walls they crossed (fast_bodies.cpp), dynamic bodies written back to their
// entities, then the step's reports (physics_reports.cpp).

#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {

namespace {

constexpr float kMoved = 1e-5f;

bool moved(Vec3 p, Quat q, Vec3 lastP, Quat lastQ) {
    return glm::length(p - lastP) > kMoved || std::abs(std::abs(glm::dot(q, lastQ)) - 1) > kMoved;
}

int depthOf(const Entity& e) {
    int depth = 0;
    for (const Entity* p = e.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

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
    for (const auto& g : groups)
        if (g->rigid && g->rigid->isActive() && !g->rigid->isStaticOrKinematicObject()) {
            ++solidMoves; // Bullet may have moved it
            break;
        }
    writeBack();
    for (const auto& g : groups)
        if (g->vehicle)
            g->vehicle->afterStep(dt);
    collectAndDeliver();
    // Colliders removed by the reports leave Bullet now, after the step.
    reconcile();
}

void PhysicsWorld::Impl::syncTransforms(Sync what) {
    // Placing reads transforms and never writes them, so the count taken first stays true.
    if (what == Sync::All)
        syncedEdits = Entity::transformEdits();
    std::vector<const btRigidBody*> teleported;
    for (PhysicsGroup* gp : syncedGroups(what)) {
        PhysicsGroup& g = *gp;
        // Without a body, the group's colliders all sit on its root: a part's own check below
        // covers the root (a dozen syncs a step look at every static collider).
        if (g.rigid && !g.rootAlive())
            continue;
        if (g.rigid && g.body) {
            const Rigidbody& b = *g.body;
            refreshBody(g, b);
            // Unmoved since the last look: a kinematic body would be put where it is, a
            // dynamic one left alone.
            if (g.root->placementStamp() == g.checkedStamp)
                continue;
            const Vec3 p = g.root->position();
            const Quat q = g.root->rotation();
            g.checkedStamp = g.root->placementStamp();
            const btTransform frame = bodyWorld(*g.root, g.centerOfMass);
            if (b.isKinematic) {
                // Bullet derives the kinematic body's velocity from this move.
                if (!(frame == g.rigid->getWorldTransform()))
                    ++solidMoves;
                g.rigid->setWorldTransform(frame);
                world.updateSingleAabb(g.rigid.get());
                placeGhosts(g, frame);
            } else if (moved(p, q, g.lastPosition, g.lastRotation)) {
                // A script moved the entity: the body jumps there, keeping its velocity.
                ++solidMoves;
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
            // The cheap tests first: a character's move syncs this way a dozen times a frame.
            if ((part->trigger && what == Sync::Solids) || !part->object || !part->collider ||
                part->entity->placementStamp() == part->checkedStamp)
                continue;
            const Vec3 p = part->entity->position();
            const Quat q = part->entity->rotation();
            part->checkedStamp = part->entity->placementStamp();
            if (!moved(p, q, part->lastPosition, part->lastRotation))
                continue;
            if (g.character) {
                placeCharacter(*part);
                continue;
            }
            const btTransform placed = colliderWorld(*part->collider);
            if (!part->trigger && !(placed == part->object->getWorldTransform()))
                ++solidMoves;
            part->object->setWorldTransform(placed);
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

const std::vector<PhysicsGroup*>& PhysicsWorld::Impl::syncedGroups(Sync what) {
    // The groups change only in a reconcile, and each one counts.
    if (syncLists.builtAt != rebuilds) {
        syncLists.all.clear();
        syncLists.solids.clear();
        for (const auto& g : groups) {
            syncLists.all.push_back(g.get());
            // Trigger volumes alone (a person's hit zones): nothing there for a character's
            // move, which syncs a dozen times a step.
            if (g->rigid || !g->solids.empty())
                syncLists.solids.push_back(g.get());
        }
        syncLists.builtAt = rebuilds;
    }
    return what == Sync::All ? syncLists.all : syncLists.solids;
}

void PhysicsWorld::Impl::syncForQuery() {
    const bool rebuilt = dirty;
    reconcile();
    if (rebuilt || Entity::transformEdits() != syncedEdits)
        syncTransforms();
}

void PhysicsWorld::Impl::placeGhosts(PhysicsGroup& g, const btTransform& frame) {
    for (auto& p : g.parts)
        if (p->trigger && p->object) {
            p->object->setWorldTransform(frame * p->local);
            world.updateSingleAabb(p->object.get());
        }
}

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
        g.checkedStamp = g.root->placementStamp();
        placeGhosts(g, t);
    }
}

} // namespace platform
