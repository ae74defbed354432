// Ragdoll joints: chains and corpse-like trees of rigid bodies held by CharacterJoints, in a
// physics world stepped without the engine, with bones posed, removed and brought back.

#include "platform/physics/joint.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;

constexpr float kStep = 0.02f;
constexpr float kHeld = 0.05f;  // how far a held joint may open, metres
constexpr float kImpact = 0.1f; // in the step a bone hits the floor at 6 m/s

class OnHit : public Component {
  public:
    std::function<void(OnHit&)> then;
    int hits = 0;
    void onCollisionEnter(const Collision&) override {
        ++hits;
        if (then)
            then(*this);
    }
};

struct Bone {
    Entity* entity = nullptr;
    Rigidbody* body = nullptr;
    CharacterJoint* joint = nullptr; // none on the root bone
    Vec3 parentAnchor{0};            // the joint's point in the parent bone's own space
    Entity* parent = nullptr;
};

class Joints : public ::testing::Test {
  protected:
    Joints() {
        registerPhysicsComponents(registry);
        registry.add<OnHit>("OnHit");
        world = std::make_unique<World>(registry);
        physics::install(&physicsWorld);
    }
    ~Joints() override {
        world.reset();
        physics::install(nullptr);
    }

    void floor() {
        Entity& e = world->createEntity("Floor", nullptr, 0, false);
        e.addComponent<BoxCollider>().size = {40, 1, 40}; // top at 0.5
        world->bringToLife(e);
    }

    // A box bone of `size` at world `at`, under `treeParent` in the entity tree (nullptr: at the
    // top, in scene `scene`), joined at `jointAt` (world) to `jointTo` (nullptr: the world).
    // Not alive yet.
    Bone& bone(const std::string& name, Vec3 at, Vec3 size, Entity* treeParent, bool joined,
               Vec3 jointAt, Bone* jointTo, int scene = 0) {
        Entity& e = world->createEntity(name, treeParent, scene, false);
        e.setPosition(at);
        e.addComponent<BoxCollider>().size = size;
        Bone b;
        b.entity = &e;
        b.body = &e.addComponent<Rigidbody>();
        if (joined) {
            b.joint = &e.addComponent<CharacterJoint>();
            b.joint->anchor = e.inverseTransformPoint(jointAt);
            if (jointTo) {
                b.joint->connectedBody = jointTo->body;
                b.parent = jointTo->entity;
                b.parentAnchor = jointTo->entity->inverseTransformPoint(jointAt);
            } else {
                b.parentAnchor = jointAt;
            }
        }
        bones.push_back(std::make_unique<Bone>(b));
        return *bones.back();
    }

    // How far the joint has opened: its point on the bone against its point on the parent.
    static float gap(const Bone& b) {
        const Vec3 own = b.entity->transformPoint(b.joint->anchor);
        const Vec3 other = b.parent ? b.parent->transformPoint(b.parentAnchor) : b.parentAnchor;
        return glm::length(own - other);
    }
    float widestGap() const {
        float widest = 0;
        for (const auto& b : bones)
            if (b->joint && b->entity->activeInHierarchy())
                widest = std::max(widest, gap(*b));
        return widest;
    }
    void steps(int n, const std::function<void()>& each = {}) {
        for (int i = 0; i < n; ++i) {
            physicsWorld.step(kStep);
            if (each)
                each();
        }
    }

    ComponentRegistry registry;
    PhysicsWorld physicsWorld;
    std::unique_ptr<World> world;
    std::vector<std::unique_ptr<Bone>> bones;
};

// --- A hanging chain -----------------------------------------------------------------------

// Three 1 m bones hanging from a world joint at (0, 6, 0), pushed sideways to swing.
struct ChainCase {
    const char* name;
    bool nested; // each bone a child of the one above, as in a ragdoll prefab
};

class JointChain : public Joints, public ::testing::WithParamInterface<ChainCase> {
  protected:
    std::vector<Bone*> chain() {
        std::vector<Bone*> out;
        Bone* above = nullptr;
        for (int i = 0; i < 3; ++i) {
            const float top = 6.0f - static_cast<float>(i);
            Entity* treeParent = GetParam().nested && above ? above->entity : nullptr;
            Bone& b = bone("Bone" + std::to_string(i), {0, top - 0.5f, 0}, {0.2f, 0.9f, 0.2f},
                           treeParent, true, {0, top, 0}, above);
            out.push_back(&b);
            above = &b;
        }
        world->bringToLife(*out.front()->entity);
        if (!GetParam().nested)
            for (int i = 1; i < 3; ++i)
                world->bringToLife(*out[i]->entity);
        return out;
    }
};

TEST_P(JointChain, HangsFromAWorldJointWithoutComingApart) {
    const std::vector<Bone*> c = chain();
    c.back()->body->setVelocity({6, 0, 3});
    float widest = 0, reach = 0;
    steps(150, [&] {
        widest = std::max(widest, widestGap());
        reach = std::max(reach, std::abs(c.back()->entity->position().x));
    });
    EXPECT_LT(widest, kHeld);
    EXPECT_GT(reach, 0.5f); // it did swing
    for (const Bone* b : c)
        EXPECT_TRUE(b->joint->isBuilt()) << b->entity->name();
    // Hanging below the pin, and the chain's top still at it.
    EXPECT_LT(c.back()->entity->position().y, c.front()->entity->position().y);
    EXPECT_LT(
        glm::length(c.front()->entity->transformPoint(c.front()->joint->anchor) - Vec3(0, 6, 0)),
        kHeld);
}

TEST_P(JointChain, IsRebuiltWhenABodyLeavesAndReturns) {
    const std::vector<Bone*> c = chain();
    steps(10);
    c[1]->body->setEnabled(false); // the middle bone's body leaves the world
    steps(1);
    EXPECT_FALSE(c[1]->joint->isBuilt());
    EXPECT_FALSE(c[2]->joint->isBuilt());
    EXPECT_TRUE(c[0]->joint->isBuilt());
    // Loose, the last bone falls away from the chain.
    steps(25);
    EXPECT_GT(gap(*c[2]), 0.5f);

    // Back in place and joined again.
    for (int i = 1; i < 3; ++i) {
        c[i]->entity->setPosition({0, 6.0f - static_cast<float>(i) - 0.5f, 0});
        c[i]->entity->setRotation(Quat(1, 0, 0, 0));
    }
    c[1]->body->setEnabled(true);
    steps(1);
    EXPECT_TRUE(c[1]->joint->isBuilt());
    EXPECT_TRUE(c[2]->joint->isBuilt());
    float widest = 0;
    steps(100, [&] { widest = std::max(widest, widestGap()); });
    EXPECT_LT(widest, kHeld);
}

INSTANTIATE_TEST_SUITE_P(Joints, JointChain,
                         ::testing::Values(ChainCase{"flat", false}, ChainCase{"nested", true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Bodies nested in bodies ---------------------------------------------------------------

TEST_F(Joints, ABodyUnderASpinningBodyIsNotDraggedAlong) {
    // Bones are bodies below bodies in the entity tree. Here the child's body joins the world
    // first, so Bullet holds it before its parent's; awake or asleep, it stays where Bullet
    // has it, whatever its parent does.
    physicsWorld.setGravity(Vec3(0));
    Entity& parent = world->createEntity("Parent", nullptr, 0, false);
    parent.setPosition({0, 5, 0});
    parent.addComponent<BoxCollider>();
    Rigidbody& spinning = parent.addComponent<Rigidbody>();
    spinning.setEnabled(false);
    Entity& child = world->createEntity("Child", &parent, 0, false);
    child.setLocalPosition({2, 0, 0});
    child.addComponent<BoxCollider>().size = Vec3(0.5f);
    Rigidbody& still = child.addComponent<Rigidbody>();
    world->bringToLife(parent);
    steps(1);
    spinning.setEnabled(true);
    spinning.angularDrag = 0;
    spinning.setAngularVelocity({0, 3, 0});
    steps(20);
    EXPECT_LT(glm::length(child.position() - Vec3(2, 5, 0)), 1e-3f);
    steps(150);
    EXPECT_TRUE(still.isSleeping());
    EXPECT_FALSE(spinning.isSleeping());
    EXPECT_LT(glm::length(child.position() - Vec3(2, 5, 0)), 1e-3f);
}

// --- Limits --------------------------------------------------------------------------------

struct LimitCase {
    const char* name;
    bool sideways; // entity at the joint, its collider reaching along +x (a prefab's arm);
                   // otherwise entity at the collider's middle, hanging below the joint
    float swing;
    float twist;
    Vec3 spin;        // angular velocity given to the bone
    Vec3 measureAxis; // the bone's own axis whose turn is measured
    float maxDegrees; // the bone may not turn further than this (plus a little give)
};

class JointLimit : public Joints, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(JointLimit, TheBoneTurnsNoFurtherThanItsLimit) {
    // A bone held by a world joint with no gravity, spun about one axis (a few radians per
    // second, as a hit gives; the limits are soft and give a little more when hit harder).
    physicsWorld.setGravity(Vec3(0));
    const LimitCase& c = GetParam();
    Bone& b =
        c.sideways
            ? bone("Bone", {0, 6, 0}, {0.9f, 0.2f, 0.2f}, nullptr, true, {0, 6, 0}, nullptr)
            : bone("Bone", {0, 5.5f, 0}, {0.2f, 0.9f, 0.2f}, nullptr, true, {0, 6, 0}, nullptr);
    if (c.sideways)
        b.entity->getComponent<BoxCollider>()->center = {0.5f, 0, 0};
    b.joint->swingLimit = c.swing;
    b.joint->twistLimit = c.twist;
    world->bringToLife(*b.entity);
    steps(1);
    b.body->setAngularVelocity(c.spin);
    float widest = 0;
    steps(100, [&] {
        const Vec3 axis = glm::normalize(b.entity->rotation() * c.measureAxis);
        widest = std::max(widest, glm::degrees(std::acos(
                                      std::clamp(glm::dot(axis, c.measureAxis), -1.0f, 1.0f))));
    });
    EXPECT_LT(widest, c.maxDegrees + 6);
    EXPECT_GT(widest, c.maxDegrees * 0.5f); // it was pushed against the limit
    EXPECT_LT(gap(b), kHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Joints, JointLimit,
    ::testing::Values(
        // Swinging about z moves a hanging bone's long axis (y) off the vertical.
        LimitCase{"swing_default", false, 45, 30, {0, 0, 4}, {0, 1, 0}, 45},
        LimitCase{"swing_narrow", false, 15, 30, {0, 0, 4}, {0, 1, 0}, 15},
        // Twisting about the bone turns its side axis (x) about the long axis.
        LimitCase{"twist_default", false, 45, 30, {0, 4, 0}, {1, 0, 0}, 30},
        LimitCase{"twist_narrow", false, 45, 10, {0, 4, 0}, {1, 0, 0}, 10},
        // The bone's direction comes from its collider, not from its entity's axes.
        LimitCase{"sideways_twist", true, 45, 10, {4, 0, 0}, {0, 1, 0}, 10},
        LimitCase{"sideways_swing", true, 15, 45, {0, 0, 4}, {1, 0, 0}, 15}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- A corpse --------------------------------------------------------------------------------

// A corpse laid out as the corpse prefabs are: each bone's entity sits at its joint, a child of
// the bone it is joined to, with its collider reaching away from the joint and its centre of
// mass in the collider.
struct Limb {
    const char* name;
    int parent; // index in the table, -1 for the pelvis
    Vec3 local;
    bool capsule;
    Vec3 size; // a box's size, or a capsule's radius and height
    Vec3 centre;
    float mass, swing, twist;
};

const std::vector<Limb> kBody{
    {"Pelvis", -1, {0, 0.98f, 0}, false, {0.32f, 0.18f, 0.2f}, {0, -0.02f, 0}, 10, 0, 0},
    {"Torso", 0, {0, 0.08f, 0}, false, {0.38f, 0.46f, 0.22f}, {0, 0.26f, 0}, 16, 25, 15},
    {"Head", 1, {0, 0.55f, 0}, false, {0.22f, 0.26f, 0.22f}, {0, 0.15f, 0}, 5, 35, 25},
    {"LeftArm", 1, {-0.27f, 0.46f, 0}, true, {0.06f, 0.66f, 0}, {0, -0.36f, 0}, 3, 70, 30},
    {"RightArm", 1, {0.27f, 0.46f, 0}, true, {0.06f, 0.66f, 0}, {0, -0.36f, 0}, 3, 70, 30},
    {"LeftLeg", 0, {-0.1f, -0.06f, 0}, true, {0.075f, 0.8f, 0}, {0, -0.48f, 0}, 7, 50, 15},
    {"RightLeg", 0, {0.1f, -0.06f, 0}, true, {0.075f, 0.8f, 0}, {0, -0.48f, 0}, 7, 50, 15},
};

class Corpse : public Joints {
  protected:
    Bone* pelvis = nullptr;
    Bone* torso = nullptr;
    Bone* head = nullptr;
    Bone* leftArm = nullptr;
    Bone* leftLeg = nullptr;

    // Not alive yet; `at` is under the feet.
    void build(Vec3 at, Quat turn = Quat(1, 0, 0, 0)) {
        std::vector<Bone*> made;
        for (const Limb& p : kBody) {
            Bone* above = p.parent >= 0 ? made[static_cast<std::size_t>(p.parent)] : nullptr;
            Entity& e = world->createEntity(p.name, above ? above->entity : nullptr, 0, false);
            if (above) {
                e.setLocalPosition(p.local);
            } else {
                e.setPosition(at + turn * p.local);
                e.setRotation(turn);
            }
            if (p.capsule) {
                CapsuleCollider& c = e.addComponent<CapsuleCollider>();
                c.radius = p.size.x;
                c.height = p.size.y;
                c.center = p.centre;
            } else {
                BoxCollider& c = e.addComponent<BoxCollider>();
                c.size = p.size;
                c.center = p.centre;
            }
            Bone b;
            b.entity = &e;
            b.body = &e.addComponent<Rigidbody>();
            b.body->mass = p.mass;
            b.body->drag = 0.1f;
            b.body->angularDrag = 0.8f;
            b.body->centerOfMass = p.centre;
            if (above) {
                b.joint = &e.addComponent<CharacterJoint>();
                b.joint->connectedBody = above->body;
                b.joint->swingLimit = p.swing;
                b.joint->twistLimit = p.twist;
                b.parent = above->entity;
                b.parentAnchor = above->entity->inverseTransformPoint(e.position());
            }
            bones.push_back(std::make_unique<Bone>(b));
            made.push_back(bones.back().get());
        }
        pelvis = made[0];
        torso = made[1];
        head = made[2];
        leftArm = made[3];
        leftLeg = made[5];
    }
    std::vector<Bone*> all() const {
        std::vector<Bone*> out;
        for (const auto& b : bones)
            out.push_back(b.get());
        return out;
    }
    // The middle of a bone's collider, in the world.
    static Vec3 middle(const Bone& b) {
        return b.entity->transformPoint(b.entity->getComponent<Collider>()->center);
    }
    void expectLyingStill() const {
        for (const Bone* b : all()) {
            EXPECT_LT(glm::length(b->body->velocity()), 0.1f) << b->entity->name();
            EXPECT_GT(middle(*b).y, 0.5f) << b->entity->name();        // on the floor, not in it
            EXPECT_LT(middle(*b).y, 0.5f + 0.4f) << b->entity->name(); // lying down
        }
    }
};

TEST_F(Corpse, DroppedOnTheFloorComesToRestInOnePiece) {
    floor();
    build({0, 1.5f, 0}, glm::angleAxis(glm::radians(70.0f), glm::normalize(Vec3(1, 0, 1))));
    world->bringToLife(*pelvis->entity);
    float widest = 0;
    steps(300, [&] { widest = std::max(widest, widestGap()); });
    EXPECT_LT(widest, kHeld);
    expectLyingStill();
}

TEST_F(Corpse, ShotWhileStandingItFoldsAndLiesDown) {
    floor();
    build({0, 0.5f, 0});
    world->bringToLife(*pelvis->entity);
    for (const Bone* b : all()) // as the corpse's script does on its first frame
        b->body->setVelocity({0, 0.2f, 1.6f});
    float widest = 0;
    steps(300, [&] { widest = std::max(widest, widestGap()); });
    EXPECT_LT(widest, kHeld);
    expectLyingStill();
    EXPECT_GT(middle(*head).z, 0.5f); // fell forward, the way it was pushed
}

// The corpse's bones take the living pose by name before the physics takes over: the joints
// hold that pose, not the prefab's, even when the world has already built them.
class CorpsePose : public Corpse, public ::testing::WithParamInterface<bool> {};

TEST_P(CorpsePose, KeepsAPoseGivenBeforeTheFirstStep) {
    physicsWorld.setGravity(Vec3(0));
    build({0, 2.5f, 0});
    world->bringToLife(*pelvis->entity);
    if (GetParam()) {
        pelvis->body->setVelocity(Vec3(0)); // as a corpse script does on its first frame
        ASSERT_TRUE(leftArm->joint->isBuilt());
    }
    const Vec3 shoulder = leftArm->entity->transformPoint(leftArm->joint->anchor);
    const Quat raised = glm::angleAxis(glm::radians(-30.0f), Vec3(0, 0, 1));
    const Vec3 armAt = shoulder + raised * (leftArm->entity->position() - shoulder);
    leftArm->entity->setRotation(raised);
    leftArm->entity->setPosition(armAt);
    leftArm->parentAnchor = torso->entity->inverseTransformPoint(shoulder);
    steps(50);
    EXPECT_LT(glm::length(leftArm->entity->position() - armAt), 0.01f);
    EXPECT_GT(std::abs(glm::dot(leftArm->entity->rotation(), raised)), 0.9999f);
    EXPECT_LT(widestGap(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Joints, CorpsePose, ::testing::Bool(), [](const auto& caseInfo) {
    return std::string(caseInfo.param ? "after_the_joints_were_built" : "before_the_world_saw_it");
});

// Destroying or switching off a bone mid-fall: from a collision report (as a hit kills a
// character), or from a script between steps.
struct RemoveCase {
    const char* name;
    bool inReport;
    std::function<void(World&, Bone&)> remove;
    bool entityGone;
};

class CorpseRemove : public Corpse, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(CorpseRemove, RemovingABoneLoosensItsJointsAndNothingElse) {
    constexpr int kTorsoScene = 5;
    floor();
    build({0, 2.5f, 0});
    // The torso and what hangs from it in a scene of their own, so it can be unloaded at once:
    // the torso joins the top, keeping its joint to the pelvis.
    torso->entity->setParent(nullptr);
    torso->entity->setSceneHandle(kTorsoScene);
    world->bringToLife(*pelvis->entity);
    world->bringToLife(*torso->entity);
    Bone& removed = *torso;
    bool done = false;
    const auto removeNow = [&] {
        if (!done)
            GetParam().remove(*world, removed);
        done = true;
    };
    if (GetParam().inReport) {
        // The first hit of the falling leg on the floor.
        OnHit& hit = leftLeg->entity->addComponent<OnHit>();
        hit.then = [&](OnHit&) { removeNow(); };
    }
    float widest = 0;
    for (int i = 0; i < 200; ++i) {
        steps(1);
        if (!GetParam().inReport && i == 20)
            removeNow();
        world->destroyMarked(0);
        if (done && GetParam().entityGone)
            widest = std::max(widest, gap(*leftLeg));
    }
    ASSERT_TRUE(done);
    // The pelvis keeps its legs; the removed bone's own joint and those joined to it are gone.
    EXPECT_LT(gap(*leftLeg), kHeld);
    EXPECT_TRUE(leftLeg->joint->isBuilt());
    if (GetParam().entityGone) {
        EXPECT_LT(widest, kImpact);
    } else {
        EXPECT_FALSE(removed.joint->isBuilt());
        EXPECT_FALSE(head->joint->isBuilt());
    }
    EXPECT_GT(pelvis->entity->position().y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Joints, CorpseRemove,
    ::testing::Values(RemoveCase{"deactivated_in_a_report", true,
                                 [](World&, Bone& b) { b.entity->setActive(false); }, false},
                      RemoveCase{"unloaded_at_once_in_a_report", true,
                                 [](World& w, Bone& b) { w.unloadScene(b.entity->sceneHandle()); },
                                 true},
                      RemoveCase{"destroyed_at_the_end_of_the_frame_in_a_report", true,
                                 [](World& w, Bone& b) { w.destroy(*b.entity); }, true},
                      RemoveCase{"body_removed_between_steps", false,
                                 [](World&, Bone& b) { b.body->remove(); }, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Scene data ----------------------------------------------------------------------------

TEST(JointFields, CharacterJointReflectsItsFields) {
    ComponentRegistry r;
    registerPhysicsComponents(r);
    const ComponentType* t = r.find("CharacterJoint");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"connected_body", "anchor", "swing_limit", "twist_limit"})
        EXPECT_NE(t->field(f), nullptr) << f;
    const CharacterJoint defaults;
    EXPECT_EQ(defaults.swingLimit, 45);
    EXPECT_EQ(defaults.twistLimit, 30);
    EXPECT_FALSE(defaults.connectedBody.wasSet());
}

} // namespace
