// When colliders and bodies come or go, the physics world rebuilds only the groups of the
// entities where they did (a bullet, a shell, a corpse's bones, a hit zone switched off), not
// the whole level. Each case plays one story of changes twice, once rebuilding from the whole
// level and once from the changes: after every change both Bullet worlds must hold the same
// objects in the same order, built the same number of times, and move them bit for bit alike.

#include "platform/physics/character_controller.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/physics_scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Both plays must use the same step, or their motion could not be compared bit for bit.
constexpr float kStep = 0.02f;

// One level with its own physics world, installed while it is played.
struct Level : testing_support::PhysicsScene {
    // Set before anything is built, so that the choice holds from the first rebuild on.
    explicit Level(bool everything) { physicsWorld.impl().reconcileEverything = everything; }
    // Follows the pointer without a check, so a story may name just those entities that exist at
    // that point.
    Entity& at(const std::string& name) const { return *world->findByName(name); }
    template <class T> T& the(const std::string& name) const { return *at(name).getComponent<T>(); }
    // Adds a new collider on each call, also to an entity that has one, which lets a story stack
    // two boxes on one crate.
    BoxCollider& box(Entity& e, Vec3 size, bool trigger = false) {
        auto& b = e.addComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }

    // A floor and two crates, static.
    void yard() {
        box(make("Floor", {0, 0, 0}), {30, 1, 30});
        live(at("Floor"));
        for (const char* name : {"CrateA", "CrateB"}) {
            // name[5] is the last letter of "CrateA" or "CrateB", so A stands at x = 3 and B at x
            // = -3.
            Entity& crate = make(name, {name[5] == 'A' ? 3.0f : -3.0f, 1, 0});
            box(crate, {1, 1, 1});
            live(crate);
        }
    }
    // A guard: a controller on the root, hit zones (triggers) and solid bones below it,
    // bones each a child of the one above, with no bodies until the corpse falls.
    void guard(const std::string& name, Vec3 at) {
        // Bones and zones take the guard's name as a prefix, as in "GuardHips" and
        // "GuardHipsZone", so two guards can share a level and stories can address their parts.
        Entity& root = make(name, at);
        auto& controller = root.addComponent<CharacterController>();
        controller.radius = 0.4f;
        controller.height = 1.8f;
        // Starts at the root and moves down a bone per round, so the offsets add up: hips at 1.0,
        // spine at 1.3 and head at 1.7 above the root.
        Entity* above = &root;
        const std::vector<std::pair<std::string, float>> bones{
            {"Hips", 1.0f}, {"Spine", 0.3f}, {"Head", 0.4f}};
        for (const auto& [bone, up] : bones) {
            Entity& e = make(name + bone, {0, up, 0}, above);
            box(e, {0.3f, 0.3f, 0.3f});
            // The zone is an entity of its own below the bone, so it can be switched off without
            // touching the bone's solid box.
            Entity& zone = make(name + bone + "Zone", {0, 0, 0}, &e);
            box(zone, {0.4f, 0.4f, 0.4f}, true);
            above = &e;
        }
        // Called once on the root, after the whole tree below it has been made.
        live(root);
    }
    // The guard falls: a body on every bone, joined to the bone above, the controller off.
    void corpse(const std::string& name) {
        // Needs a guard made under the same name. The bones are visited from the hips up, so the
        // body to connect to exists before the joint that refers to it.
        Rigidbody* above = nullptr;
        for (const char* bone : {"Hips", "Spine", "Head"}) {
            Entity& e = at(name + bone);
            auto& body = e.addComponent<Rigidbody>();
            body.mass = 5;
            auto& joint = e.addComponent<CharacterJoint>();
            // The bone's box is 0.3 high, so -0.15 puts the anchor in the middle of its lower
            // face.
            joint.anchor = {0, -0.15f, 0};
            if (above)
                joint.connectedBody = above;
            // The hips came first and kept their joint without a connected body; from here on the
            // spine joins the hips and the head joins the spine.
            above = &body;
        }
        the<CharacterController>(name).setEnabled(false);
    }
    // A falling shell: a body and its collider.
    Entity& shell(const std::string& name, Vec3 at) {
        // The body comes before the collider and the scale is set last, all before live is called,
        // so the shell enters the level complete.
        Entity& e = make(name, at);
        e.addComponent<Rigidbody>().mass = 0.1f;
        e.addComponent<CapsuleCollider>();
        e.setLocalScale({0.1f, 0.1f, 0.1f});
        return live(e);
    }
    // Both calls belong to one change, so the entity is dealt with before the next physics step.
    void destroy(const std::string& name) {
        world->destroy(at(name));
        world->destroyMarked(0);
    }
};

std::string bits(const btVector3& v) {
    char out[128];
    // %a prints the exact value in hexadecimal, 0.5 as 0x1p-1, so two finite numbers give the same
    // text just when they are equal to the last bit. Rounded decimals could hide a small drift.
    std::snprintf(out, sizeof out, "(%a %a %a)", static_cast<double>(v.x()),
                  static_cast<double>(v.y()), static_cast<double>(v.z()));
    return out;
}

std::string bits(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    // The vector version prints three numbers, so the quaternion's w goes into a vector of its
    // own, padded with zeros.
    return bits(t.getOrigin()) + bits(btVector3(q.x(), q.y(), q.z())) +
           bits(btVector3(q.w(), 0, 0));
}

// Everything Bullet's world holds, in its order: what each object stands for, its broadphase
// entry (a rebuilt object gets a new id), filter, flags, place and motion; then the joints.
std::vector<std::string> holdings(PhysicsWorld& physics) {
    PhysicsWorld::Impl& impl = physics.impl();
    std::vector<std::string> out;
    // The array's order is part of the comparison, since the same objects in another order can
    // make the solver give other results.
    const btCollisionObjectArray& objects = impl.world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& o = *objects[i];
        std::string line;
        // The user index tells what the user pointer refers to: a group for a body, a single part
        // for anything else. Casting without this check would read the wrong type.
        if (o.getUserIndex() == kOwnerBody) {
            const auto& g = *static_cast<const PhysicsGroup*>(o.getUserPointer());
            line = "body " + g.root->name();
            // The parts are listed in the group's own order, so a collider that was rebuilt into
            // another position shows up.
            for (const PhysicsPart* p : g.solids)
                line += " " + p->entity->name();
            const auto& r = static_cast<const btRigidBody&>(o);
            line += " v" + bits(r.getLinearVelocity()) + " w" + bits(r.getAngularVelocity());
        } else {
            const auto& p = *static_cast<const PhysicsPart*>(o.getUserPointer());
            line = (p.trigger ? "trigger " : "object ") + p.entity->name();
        }
        // An object has a broadphase handle while it is in the world, which holds for everything
        // in this array.
        const btBroadphaseProxy& proxy = *o.getBroadphaseHandle();
        line += " id " + std::to_string(proxy.getUid()) + " filter " +
                std::to_string(proxy.m_collisionFilterGroup) + "/" +
                std::to_string(proxy.m_collisionFilterMask) + " flags " +
                std::to_string(o.getCollisionFlags()) + " at " + bits(o.getWorldTransform());
        out.push_back(line);
    }
    for (int i = 0; i < impl.world.getNumConstraints(); ++i) {
        const btTypedConstraint& c = *impl.world.getConstraint(i);
        // A joint with one body is tied to a fixed body of Bullet's own, which has no group behind
        // it and is printed as "world".
        const auto name = [](const btRigidBody& r) {
            return r.getUserIndex() == kOwnerBody
                       ? static_cast<const PhysicsGroup*>(r.getUserPointer())->root->name()
                       : std::string("world");
        };
        out.push_back("joint " + name(c.getRigidBodyA()) + " " + name(c.getRigidBodyB()));
    }
    return out;
}

// One step of a story: the label heads the snapshot taken afterwards, and the function makes the
// change on the running level.
struct Change {
    const char* what;
    std::function<void(Level&)> make;
};

// A story: the starting level and its changes in order. A change may rely on what the earlier ones
// left behind.
struct ReconcileCase {
    const char* name;
    std::function<void(Level&)> build;
    std::vector<Change> changes;
};

// After the build and after each change, three steps; what the world holds after each.
std::vector<std::vector<std::string>> play(const ReconcileCase& c, bool everything) {
    // A fresh level for each play, so nothing carries over from one way of rebuilding to the
    // other.
    Level level(everything);
    std::vector<std::vector<std::string>> out;
    const auto settle = [&](const char* what) {
        for (int i = 0; i < 3; ++i)
            level.physicsWorld.step(kStep);
        out.push_back(holdings(level.physicsWorld));
        // The label goes in front of the holdings, which is where the test picks it up for its
        // failure message.
        out.back().insert(out.back().begin(), what);
    };
    c.build(level);
    // The start counts as a snapshot too, so a story with five changes gives six, and change n
    // stands at index n.
    settle("built");
    for (const Change& change : c.changes) {
        change.make(level);
        settle(change.what);
    }
    return out;
}

class Reconcile : public ::testing::TestWithParam<ReconcileCase> {};

TEST_P(Reconcile, RebuildsFromTheChangesAsFromTheWholeLevel) {
    // The plays run one after the other, and play returns plain text, so the first level is gone
    // before the second is made.
    const auto whole = play(GetParam(), true);
    const auto changes = play(GetParam(), false);
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(whole.size(), changes.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(changes[i], whole[i]) << "after: " << whole[i].front();
}

const auto yard = [](Level& l) { l.yard(); };
// Two guards, so that one can fall or be switched off while the other shows whether untouched
// groups were left alone.
const auto guarded = [](Level& l) {
    l.yard();
    l.guard("Guard", {0, 0.9f, 4});
    l.guard("Other", {0, 0.9f, -4});
};

INSTANTIATE_TEST_SUITE_P(
    Physics, Reconcile,
    ::testing::Values(
        ReconcileCase{
            "StaticCollidersComeAndGo",
            yard,
            {{"a crate added",
              [](Level& l) {
                  // The collider is added after the entity has gone live, unlike the crates in the
                  // yard, which get theirs before.
                  l.live(l.make("CrateC", {0, 1, 3})).addComponent<BoxCollider>();
              }},
             {"a second collider on a crate",
              [](Level& l) {
                  // A second box on the same crate: the part joins an entity that already has one
                  // in the world.
                  l.box(l.at("CrateA"), {2, 0.2f, 2});
              }},
             {"a collider removed", [](Level& l) { l.the<BoxCollider>("CrateB").remove(); }},
             {"a collider switched off and another on",
              [](Level& l) {
                  // Two entities change before the next step, one losing a collider and the other
                  // gaining one. CrateB lost its box in the change before, so the sphere is its
                  // sole collider.
                  l.the<BoxCollider>("CrateA").setEnabled(false);
                  l.at("CrateB").addComponent<SphereCollider>();
              }},
             {"a crate destroyed", [](Level& l) { l.destroy("CrateC"); }}}},
        ReconcileCase{"ShellsFallAndGo",
                      yard,
                      {{"a shell",
                        [](Level& l) {
                            l.shell("Shell1", {0, 3, 0});
                        }},
                       {"another, falling",
                        [](Level& l) {
                            // The first shell is already falling by now. Its velocity and
                            // broadphase id must come out alike whichever way the world is
                            // rebuilt.
                            l.shell("Shell2", {1, 4, 0});
                        }},
                       {"the first gone", [](Level& l) { l.destroy("Shell1"); }},
                       {"a third as the second goes",
                        [](Level& l) {
                            // Adding and destroying happen between the same two steps, so one
                            // rebuild has to take in both.
                            l.shell("Shell3", {-1, 2, 0});
                            l.destroy("Shell2");
                        }}}},
        ReconcileCase{
            "ACorpseTakesItsBonesColliders",
            guarded,
            {{"bodies on the bones, the controller off", [](Level& l) { l.corpse("Guard"); }},
             {"the hit zones off",
              [](Level& l) {
                  // Switches off whole entities rather than components. The bones' solid boxes are
                  // on the parents and stay.
                  for (const char* bone : {"Hips", "Spine", "Head"})
                      l.at(std::string("Guard") + bone + "Zone").setActive(false);
              }},
             {"the other guard falls as a shell comes",
              [](Level& l) {
                  // Two changes in unrelated places, a whole ragdoll and a lone shell, have to be
                  // picked up by the same rebuild.
                  l.corpse("Other");
                  l.shell("Shell", {0, 3, 0});
              }},
             {"a bone's body taken away",
              [](Level& l) { l.the<Rigidbody>("GuardSpine").remove(); }},
             {"and given back", [](Level& l) { l.at("GuardSpine").addComponent<Rigidbody>(); }},
             {"the corpse destroyed", [](Level& l) { l.destroy("Guard"); }}}},
        ReconcileCase{
            "BodiesAboveCollidersComeAndGo",
            yard,
            {{"a cart: a body above a collider",
              [](Level& l) {
                  Entity& cart = l.make("Cart", {0, 2, 0});
                  // The body is on the cart, which has no collider; the solid ones are on its
                  // children, so the group must be gathered from below the body.
                  cart.addComponent<Rigidbody>();
                  l.box(l.make("Bed", {0, 0.2f, 0}, &cart), {2, 0.2f, 1});
                  l.box(l.make("Rail", {0, 0.5f, 0}, &cart), {2, 0.1f, 0.1f});
                  // A trigger below the same body, to see that it is kept apart from the solid
                  // parts.
                  l.box(l.make("Flag", {0, 1, 0}, &cart), {0.1f, 0.5f, 0.1f}, true);
                  l.live(cart);
              }},
             {"the bed's collider off and on: it joins after the rail's",
              [](Level& l) {
                  // Off and on again with no step between. The state ends as it began, but the
                  // order of the parts does not, and the snapshot lists them in order.
                  l.the<BoxCollider>("Bed").setEnabled(false);
                  l.the<BoxCollider>("Bed").setEnabled(true);
                  l.box(l.make("Step", {1, 0, 0}, &l.at("Cart")), {0.3f, 0.1f, 0.3f});
                  l.live(l.at("Step"));
              }},
             {"a body on the bed", [](Level& l) { l.at("Bed").addComponent<Rigidbody>(); }},
             {"the cart's body gone", [](Level& l) { l.the<Rigidbody>("Cart").remove(); }},
             {"a second body on the bed, then the first gone",
              [](Level& l) {
                  // The bed already has a body from an earlier change. The new one, of mass 3, is
                  // added before the front one is removed, so the entity is not without a body in
                  // between.
                  l.at("Bed").addComponent<Rigidbody>().mass = 3;
                  l.at("Bed").getComponents<Rigidbody>().front()->remove();
              }},
             {"a body on the floor's entity",
              [](Level& l) { l.at("Floor").addComponent<Rigidbody>().isKinematic = true; }}}},
        ReconcileCase{"ChangesNoComponentTellsOf",
                      guarded,
                      {{"a shell as a crate becomes a trigger",
                        [](Level& l) {
                            // Sets a flag on a collider that stays where it is, so no component
                            // comes or goes for it. The shell added next is what does come, in
                            // another place.
                            l.the<BoxCollider>("CrateA").isTrigger = true;
                            l.shell("Shell", {0, 3, 0});
                        }},
                       {"a body's centre of mass moved, a shell added",
                        [](Level& l) {
                            // Again a plain value on an existing component, paired with a new
                            // shell elsewhere.
                            l.the<Rigidbody>("Shell").centerOfMass = {0, 0.2f, 0};
                            l.shell("Shell2", {2, 3, 0});
                        }},
                       {"a guard made taller",
                        [](Level& l) { l.the<CharacterController>("Guard").height = 2.2f; }},
                       {"a crate put under the shell, a collider added",
                        [](Level& l) {
                            // The static crate now hangs below an entity with a body, so its
                            // collider changes groups although neither component was touched. The
                            // box added to the other crate is a change somewhere else.
                            l.at("CrateB").setParent(&l.at("Shell2"));
                            l.box(l.at("CrateA"), {0.5f, 2, 0.5f});
                        }},
                       {"a guard switched off", [](Level& l) { l.at("Other").setActive(false); }},
                       {"and on", [](Level& l) { l.at("Other").setActive(true); }}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
