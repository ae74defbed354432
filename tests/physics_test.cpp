// Rigid bodies, colliders, triggers, collision reports and ray casts, stepped without the
// engine: a world with the physics components, an installed PhysicsWorld and fixed steps.

#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "platform/world_queries.h"
#include "support/named_cases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr float kStep = 0.02f;

// Writes every report its entity gets into a shared log, as "what other".
class Recorder : public Component {
  public:
    std::vector<std::string>* log = nullptr;
    std::vector<Collision> collisions;
    std::function<void(Recorder&)> onEnter; // runs inside onTriggerEnter

    void note(const std::string& what, Collider& other) {
        if (log)
            log->push_back(entity().name() + ": " + what + " " + other.entity().name());
    }
    void onTriggerEnter(Collider& other) override {
        note("enter", other);
        if (onEnter)
            onEnter(*this);
    }
    void onTriggerLeave(Collider& other) override { note("leave", other); }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        note("hit", *c.collider);
    }
    void onCollisionLeave(const Collision& c) override { note("part", *c.collider); }
};

class Physics : public ::testing::Test {
  protected:
    Physics() {
        registerPhysicsComponents(registry);
        registry.add<Recorder>("Recorder");
        world = std::make_unique<World>(registry);
        physics::install(&physicsWorld);
    }
    ~Physics() override {
        world.reset();
        physics::install(nullptr);
    }

    // An entity not yet alive: give it components, then live(e).
    Entity& make(const std::string& name, Vec3 at, int scene = 0) {
        Entity& e = world->createEntity(name, nullptr, scene, false);
        e.setPosition(at);
        return e;
    }
    Entity& live(Entity& e) {
        world->bringToLife(e);
        return e;
    }
    Entity& floor() {
        Entity& e = make("Floor", {0, 0, 0});
        e.addComponent<BoxCollider>().size = {20, 1, 20}; // top at y = 0.5
        return live(e);
    }
    Entity& box(const std::string& name, Vec3 at, Vec3 size = Vec3(1)) {
        Entity& e = make(name, at);
        e.addComponent<BoxCollider>().size = size;
        return live(e);
    }
    Recorder& record(Entity& e) {
        Recorder& r = e.addComponent<Recorder>();
        r.log = &log;
        return r;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            physicsWorld.step(kStep);
    }

    ComponentRegistry registry;
    PhysicsWorld physicsWorld;
    std::unique_ptr<World> world;
    std::vector<std::string> log;
};

// --- Falling and resting -------------------------------------------------------------------

struct RestCase {
    const char* name;
    std::function<void(Entity&)> shape;
    Vec3 scale;
    float restY; // floor top at 0.5
};

class PhysicsRest : public Physics, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PhysicsRest, DroppedBodyComesToRestOnTheFloor) {
    floor();
    Entity& e = make("Body", {0, 4, 0});
    e.setLocalScale(GetParam().scale);
    GetParam().shape(e);
    e.addComponent<Rigidbody>().constraints = RigidbodyConstraints::FreezeRotation;
    live(e);
    steps(200);
    EXPECT_NEAR(e.position().y, GetParam().restY, 0.03f);
    EXPECT_NEAR(e.position().x, 0, 1e-3f);
    EXPECT_NEAR(e.getComponent<Rigidbody>()->velocity().y, 0, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRest,
    ::testing::Values(
        RestCase{"box", [](Entity& e) { e.addComponent<BoxCollider>(); }, Vec3(1), 1.0f},
        RestCase{"box_scaled", [](Entity& e) { e.addComponent<BoxCollider>(); }, Vec3(2), 1.5f},
        RestCase{"box_centre_offset",
                 [](Entity& e) {
                     e.addComponent<BoxCollider>().center = {0, 0.5f, 0};
                 },
                 Vec3(1), 0.5f},
        RestCase{"sphere", [](Entity& e) { e.addComponent<SphereCollider>().radius = 0.25f; },
                 Vec3(1), 0.75f},
        RestCase{"capsule_upright", [](Entity& e) { e.addComponent<CapsuleCollider>(); }, Vec3(1),
                 1.5f},
        RestCase{"capsule_lying",
                 [](Entity& e) { e.addComponent<CapsuleCollider>().direction = Axis::X; }, Vec3(1),
                 1.0f},
        RestCase{"mesh_box_hull", [](Entity& e) { e.addComponent<MeshCollider>(); }, Vec3(1),
                 1.0f}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Physics, BoxRestsOnAStaticTriangleMeshFloor) {
    Entity& ground = make("Ground", {0, 0.5f, 0});
    ground.setLocalScale(Vec3(0.5f)); // the plane primitive is 10 x 10
    ground.addComponent<MeshCollider>().mesh = PrimitiveMesh::Plane;
    live(ground);
    Entity& b = box("Box", {0, 3, 0});
    b.addComponent<Rigidbody>();
    steps(200);
    EXPECT_NEAR(b.position().y, 1.0f, 0.03f);
}

struct GravityCase {
    bool useGravity;
    float expectedVy; // after one second
};

class PhysicsGravity : public Physics, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(PhysicsGravity, FallsWithGravityOrStaysStillWithout) {
    Entity& b = box("Box", {0, 100, 0});
    Rigidbody& body = b.addComponent<Rigidbody>();
    body.useGravity = GetParam().useGravity;
    steps(50); // exactly one second of 0.02 s steps, one Bullet step each
    EXPECT_NEAR(body.velocity().y, GetParam().expectedVy, 1e-3f);
    if (!GetParam().useGravity)
        EXPECT_FLOAT_EQ(b.position().y, 100);
    else
        EXPECT_LT(b.position().y, 96);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsGravity,
                         ::testing::Values(GravityCase{true, -9.81f}, GravityCase{false, 0}));

TEST_F(Physics, SwitchingGravityOffAtRunTimeStopsTheFall) {
    Entity& b = box("Box", {0, 100, 0});
    Rigidbody& body = b.addComponent<Rigidbody>();
    steps(10);
    body.useGravity = false;
    const float vy = body.velocity().y;
    steps(10);
    EXPECT_NEAR(body.velocity().y, vy, 1e-4f);
}

// --- Forces --------------------------------------------------------------------------------

struct ForceCase {
    const char* name;
    ForceMode mode;
    bool relative;
    float expectedVx; // mass 2, force 4, one step of 0.02 s
};

class PhysicsForce : public Physics, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PhysicsForce, ForceModesGiveTheExpectedVelocity) {
    Entity& b = make("Box", {0, 10, 0});
    b.addComponent<BoxCollider>();
    Rigidbody& body = b.addComponent<Rigidbody>();
    body.mass = 2;
    body.useGravity = false;
    live(b);
    if (GetParam().relative) {
        b.setEulerAngles({0, 90, 0}); // its forward is world +x
        body.AddRelativeForce({0, 0, 4}, GetParam().mode);
    } else {
        body.AddForce({4, 0, 0}, GetParam().mode);
    }
    steps(1);
    EXPECT_NEAR(body.velocity().x, GetParam().expectedVx, 1e-4f);
    EXPECT_NEAR(body.velocity().z, 0, 1e-4f);
    // A force lasts one step only; velocities stay.
    steps(1);
    EXPECT_NEAR(body.velocity().x, GetParam().expectedVx, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsForce,
    ::testing::Values(ForceCase{"impulse", ForceMode::Impulse, false, 2.0f},
                      ForceCase{"velocity_change", ForceMode::VelocityChange, false, 4.0f},
                      ForceCase{"force", ForceMode::Force, false, 0.04f},
                      ForceCase{"acceleration", ForceMode::Acceleration, false, 0.08f},
                      ForceCase{"relative_impulse", ForceMode::Impulse, true, 2.0f}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Physics, VelocitySetAndReadBack) {
    Entity& b = box("Box", {0, 10, 0});
    Rigidbody& body = b.addComponent<Rigidbody>();
    body.useGravity = false;
    body.setVelocity({1, 2, 3});
    body.setAngularVelocity({0, 1, 0});
    steps(50);
    EXPECT_NEAR(b.position().x, 1, 1e-3f);
    EXPECT_NEAR(b.position().y, 12, 1e-3f);
    EXPECT_NEAR(b.position().z, 3, 1e-3f);
    // The default angular drag of 0.05 per second.
    EXPECT_NEAR(body.angularVelocity().y, std::exp(-0.05f), 2e-3f);
}

TEST_F(Physics, AnEntityMovedByAScriptTakesItsBodyAlong) {
    Entity& b = box("Box", {0, 10, 0});
    Rigidbody& body = b.addComponent<Rigidbody>();
    body.useGravity = false;
    steps(2);
    b.setPosition({5, 1, 0});
    steps(1);
    EXPECT_NEAR(b.position().x, 5, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(physicsWorld.raycast({5, 5, 0}, {0, -1, 0}, hit, 10));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
}

// --- Constraints ---------------------------------------------------------------------------

struct ConstraintCase {
    const char* name;
    RigidbodyConstraints constraints;
    bool useGravity;
    Vec3 velocityChange;
    Vec3 angularVelocity;
    Vec3 expectedPosition; // after one second, from (0, 10, 0)
    bool turns;
};

class PhysicsConstraints : public Physics, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(PhysicsConstraints, FrozenAxesDoNotMove) {
    const ConstraintCase& c = GetParam();
    Entity& b = box("Box", {0, 10, 0});
    Rigidbody& body = b.addComponent<Rigidbody>();
    body.constraints = c.constraints;
    body.useGravity = c.useGravity;
    body.AddForce(c.velocityChange, ForceMode::VelocityChange);
    body.AddTorque(c.angularVelocity, ForceMode::VelocityChange);
    steps(50);
    EXPECT_NEAR(b.position().x, c.expectedPosition.x, 1e-3f);
    EXPECT_NEAR(b.position().y, c.expectedPosition.y, c.useGravity ? 0.2f : 1e-3f);
    EXPECT_NEAR(b.position().z, c.expectedPosition.z, 1e-3f);
    const float turned = 1 - std::abs(glm::dot(b.rotation(), Quat(1, 0, 0, 0)));
    EXPECT_EQ(turned > 1e-3f, c.turns) << turned;
}

using RC = RigidbodyConstraints;
INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsConstraints,
    ::testing::Values(
        ConstraintCase{"free_fall", RC::None, true, {}, {}, {0, 5.0f, 0}, false},
        ConstraintCase{
            "frozen_y_ignores_gravity", RC::FreezePositionY, true, {}, {}, {0, 10, 0}, false},
        ConstraintCase{
            "frozen_x_keeps_z", RC::FreezePositionX, false, {3, 0, 3}, {}, {0, 10, 3}, false},
        ConstraintCase{"free_spin", RC::None, false, {}, {0, 2, 0}, {0, 10, 0}, true},
        ConstraintCase{
            "frozen_rotation", RC::FreezeRotation, false, {}, {0, 2, 0}, {0, 10, 0}, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct NoContext : FieldContext {
    Entity& resolveEntity(const Value& v) override { throw FieldError("no entities", v.line); }
    void checkAsset(std::string_view, const Value&) override {}
    void checkTemplate(const Value&) override {}
};

Value scalar(const char* s) {
    Value v;
    v.kind = Value::Kind::Scalar;
    v.scalar = s;
    return v;
}

TEST(PhysicsFields, ConstraintsReadFromANameOrAList) {
    NoContext ctx;
    RigidbodyConstraints c{};
    decode(scalar("freeze_rotation"), c, ctx);
    EXPECT_EQ(c, RC::FreezeRotation);
    Value list;
    list.kind = Value::Kind::List;
    list.items = {scalar("freeze_position_y"), scalar("freeze_rotation_x")};
    decode(list, c, ctx);
    EXPECT_EQ(c, RC::FreezePositionY | RC::FreezeRotationX);
    EXPECT_THROW(decode(scalar("freeze_everything"), c, ctx), FieldError);
}

TEST(PhysicsFields, ComponentsReflectTheirFieldsInSnakeCase) {
    ComponentRegistry r;
    registerPhysicsComponents(r);
    for (const auto& [type, fields] : std::vector<std::pair<const char*, std::vector<const char*>>>{
             {"BoxCollider", {"size", "center", "is_trigger"}},
             {"SphereCollider", {"radius", "center", "is_trigger"}},
             {"CapsuleCollider", {"radius", "height", "direction", "center", "is_trigger"}},
             {"MeshCollider", {"mesh", "triangles", "center", "is_trigger"}},
             {"Rigidbody",
              {"mass", "drag", "angular_drag", "use_gravity", "is_kinematic", "constraints",
               "center_of_mass"}}}) {
        const ComponentType* t = r.find(type);
        ASSERT_NE(t, nullptr) << type;
        for (const char* f : fields)
            EXPECT_NE(t->field(f), nullptr) << type << "." << f;
    }
}

// --- Kinematic bodies ------------------------------------------------------------------------

TEST_F(Physics, KinematicBodyMovedByItsEntityPushesADynamicOne) {
    floor();
    Entity& pusher = box("Pusher", {-2, 1.01f, 0});
    pusher.addComponent<Rigidbody>().isKinematic = true;
    Entity& crate = box("Crate", {0, 1.01f, 0});
    Rigidbody& crateBody = crate.addComponent<Rigidbody>();
    crateBody.constraints = RC::FreezeRotation;
    steps(5);
    for (int i = 0; i < 60; ++i) {
        pusher.translate({0.05f, 0, 0});
        steps(1);
    }
    EXPECT_NEAR(pusher.position().x, 1.0f, 1e-4f); // not pushed back
    EXPECT_GT(crate.position().x, 1.8f);           // stays ahead of the pusher's face
}

// --- Triggers --------------------------------------------------------------------------------

struct TriggerCase {
    const char* name;
    bool body;
    bool kinematic;
    bool reported;
};

class PhysicsTrigger : public Physics, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(PhysicsTrigger, EnterAndLeaveOnceWhileASpherePassesThrough) {
    Entity& gate = make("Gate", {0, 0, 0});
    BoxCollider& volume = gate.addComponent<BoxCollider>();
    volume.size = {2, 2, 2};
    volume.isTrigger = true;
    record(gate);
    live(gate);
    Entity& ball = make("Ball", {-3, 0, 0});
    ball.addComponent<SphereCollider>().radius = 0.25f;
    if (GetParam().body) {
        Rigidbody& b = ball.addComponent<Rigidbody>();
        b.useGravity = false;
        b.isKinematic = GetParam().kinematic;
    }
    record(ball);
    live(ball);

    int enteredAt = -1;
    for (int i = 0; i < 60; ++i) {
        ball.translate({0.1f, 0, 0});
        steps(1);
        if (enteredAt < 0 && !log.empty())
            enteredAt = i;
    }
    if (!GetParam().reported) {
        EXPECT_THAT(log, IsEmpty());
        return;
    }
    EXPECT_THAT(log, ElementsAre("Gate: enter Ball", "Ball: enter Gate", "Gate: leave Ball",
                                 "Ball: leave Gate"));
    // The sphere first touches the box when its centre reaches x = -1.25: after step 17.
    EXPECT_EQ(enteredAt, 17);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsTrigger,
                         ::testing::Values(TriggerCase{"kinematic", true, true, true},
                                           TriggerCase{"dynamic", true, false, true},
                                           TriggerCase{"no_body", false, false, false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Physics, TriggerOnAMovingBodyFollowsIt) {
    Entity& wall = box("Wall", {0, 0, 5}, {4, 4, 0.2f});
    record(wall);
    Entity& probe = make("Probe", {0, 0, 0});
    probe.addComponent<SphereCollider>().isTrigger = true;
    Rigidbody& b = probe.addComponent<Rigidbody>();
    b.useGravity = false;
    record(probe);
    live(probe);
    b.setVelocity({0, 0, 5}); // the wall's face at z = 4.9, the sphere's front at z + 0.5
    steps(50);
    EXPECT_THAT(log, UnorderedElementsAre("Probe: enter Wall", "Wall: enter Probe"));
    EXPECT_GT(probe.position().z, 4.4f);
}

// Destroyed at once or marked for the end of the frame, the ball is gone for the rest of the
// step's reports either way.
struct DestroyCase {
    const char* name;
    bool immediately;
};

class PhysicsDestroyInReport : public Physics, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(PhysicsDestroyInReport, DestroyingTheEntityInsideAReportSkipsLaterReports) {
    constexpr int kBallScene = 7;
    for (const char* name : {"GateA", "GateB"}) {
        Entity& gate = make(name, {0, 0, 0});
        BoxCollider& volume = gate.addComponent<BoxCollider>();
        volume.size = Vec3(2);
        volume.isTrigger = true;
        record(gate);
        live(gate);
    }
    Entity& ball = make("Ball", {-5, 0, 0}, kBallScene);
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>().isKinematic = true;
    Recorder& r = record(ball);
    const bool immediately = GetParam().immediately;
    r.onEnter = [this, immediately](Recorder& self) {
        if (immediately)
            world->unloadScene(kBallScene); // the entity and this script are gone after this
        else
            world->destroy(self.entity());
    };
    live(ball);
    steps(1);
    ball.setPosition({0, 0, 0}); // into both gates at once
    steps(1);
    world->destroyMarked(0);
    steps(3);
    EXPECT_EQ(log, (std::vector<std::string>{"GateA: enter Ball", "Ball: enter GateA"}));
    EXPECT_THAT(physicsWorld.raycastAll({-5, 0, 0}, {1, 0, 0}, 10), ::testing::SizeIs(2));
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsDestroyInReport,
                         ::testing::Values(DestroyCase{"at_once", true},
                                           DestroyCase{"end_of_frame", false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Physics, DeactivatedTriggerStopsReportingAndComesBack) {
    Entity& gate = make("Gate", {0, 0, 0});
    gate.addComponent<BoxCollider>().isTrigger = true;
    record(gate);
    live(gate);
    Entity& ball = make("Ball", {0, 0, 0});
    ball.addComponent<SphereCollider>().radius = 0.1f;
    ball.addComponent<Rigidbody>().isKinematic = true;
    live(ball);
    steps(1);
    gate.setActive(false);
    steps(2);
    gate.setActive(true);
    steps(2);
    EXPECT_THAT(log, ElementsAre("Gate: enter Ball", "Gate: enter Ball"));
}

// --- Collisions ----------------------------------------------------------------------------

TEST_F(Physics, CollisionEnterIsReportedOnceToBothSides) {
    Entity& ground = floor();
    Recorder& groundLog = record(ground);
    Entity& b = box("Box", {0, 2, 0});
    b.addComponent<Rigidbody>();
    Recorder& boxLog = record(b);
    steps(150);
    EXPECT_THAT(log, UnorderedElementsAre("Box: hit Floor", "Floor: hit Box"));
    ASSERT_EQ(boxLog.collisions.size(), 1u);
    const Collision& hit = boxLog.collisions.front();
    EXPECT_EQ(hit.collider.get(), ground.getComponent<BoxCollider>());
    EXPECT_FALSE(hit.rigidbody);
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f) << "pushes the box up";
        EXPECT_NEAR(p.point.y, 0.5f, 0.1f); // a fast fall sinks in a little
    }
    EXPECT_GT(hit.relativeVelocity.y, 4) << "the floor comes up at the falling box";
    ASSERT_EQ(groundLog.collisions.size(), 1u);
    EXPECT_EQ(groundLog.collisions.front().rigidbody.get(), b.getComponent<Rigidbody>());
    EXPECT_NEAR(groundLog.collisions.front().contacts.front().normal.y, -1, 1e-3f);
}

TEST_F(Physics, CollisionLeaveWhenTheBodyIsLiftedAway) {
    floor();
    Entity& b = box("Box", {0, 1, 0});
    Rigidbody& body = b.addComponent<Rigidbody>();
    record(b);
    steps(20);
    body.useGravity = false;
    body.setVelocity({0, 5, 0});
    steps(20);
    EXPECT_THAT(log, ElementsAre("Box: hit Floor", "Box: part Floor"));
}

// Pairs come and go among others that stay: each is reported once, when it starts touching
// and when it stops, and the pairs that stay touching are not reported again.
TEST_F(Physics, CollisionsComeAndGoPairByPairAmongOthersThatStay) {
    floor();
    std::vector<Entity*> boxes;
    const auto drop = [&](const std::string& name, float x, float y) {
        Entity& b = make(name, {x, y, 0});
        b.addComponent<BoxCollider>();
        b.addComponent<Rigidbody>().constraints = RC::FreezeRotation;
        record(b);
        boxes.push_back(&live(b));
    };
    for (const char* name : {"A", "B", "C", "D"})
        drop(name, static_cast<float>(boxes.size()) * 2 - 4, 1.01f);
    steps(30);
    EXPECT_THAT(log, ElementsAre("A: hit Floor", "B: hit Floor", "C: hit Floor", "D: hit Floor"));

    // B and C lifted clear, E put down where they were, in one step.
    log.clear();
    for (Entity* gone : {boxes[1], boxes[2]}) {
        gone->getComponent<Rigidbody>()->useGravity = false;
        gone->setPosition(gone->position() + Vec3(0, 20, 0));
    }
    drop("E", 0, 0.999f); // already touching
    steps(30);
    EXPECT_THAT(log, ElementsAre("E: hit Floor", "B: part Floor", "C: part Floor"));

    // C back down: only C is reported; A, D and E stayed on the floor throughout.
    log.clear();
    boxes[2]->getComponent<Rigidbody>()->useGravity = true;
    boxes[2]->setPosition({boxes[2]->position().x, 1.01f, 4});
    steps(30);
    EXPECT_THAT(log, ElementsAre("C: hit Floor"));
}

TEST_F(Physics, ChildCollidersOfABodyReportAsThemselvesAndToTheBody) {
    floor();
    Entity& car = make("Car", {0, 3, 0});
    Rigidbody& body = car.addComponent<Rigidbody>();
    body.constraints = RC::FreezeRotation;
    record(car);
    Entity& wheel = world->createEntity("Wheel", &car, 0, false);
    wheel.setLocalPosition({0, -1, 0});
    wheel.addComponent<SphereCollider>();
    live(car);
    steps(150);
    // The wheel carries the car: the body's entity rests a metre above the wheel's bottom.
    EXPECT_NEAR(car.position().y, 2.0f, 0.03f);
    EXPECT_THAT(log, ElementsAre("Car: hit Floor"));
    RaycastHit hit;
    ASSERT_TRUE(physicsWorld.raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(&hit.entity(), &wheel);
    EXPECT_EQ(hit.rigidbody(), &body);
}

// --- Ray casts -----------------------------------------------------------------------------

struct RayCase {
    const char* name;
    float length;
    int mask;
    bool hitTriggers;
    std::vector<std::pair<std::string, float>> hits;
};

class PhysicsRay : public Physics, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRay, RaycastAllReturnsEveryColliderInDistanceOrder) {
    // Made out of order, so that Bullet's own order is not the distance order.
    box("Far", {0, 0, 8});
    Entity& ignored = make("Ignored", {0, 0, 6.5f});
    ignored.setLayer(kIgnoreRaycastLayer);
    ignored.addComponent<BoxCollider>();
    live(ignored);
    box("Near", {0, 0, 2});
    Entity& zone = make("Zone", {0, 0, 3.5f});
    zone.addComponent<BoxCollider>().isTrigger = true;
    live(zone);
    box("Middle", {0, 0, 5});
    box("Aside", {3, 0, 5});

    physicsWorld.queriesHitTriggers = GetParam().hitTriggers;
    std::vector<std::pair<std::string, float>> got;
    for (const RaycastHit& h :
         physicsWorld.raycastAll({0, 0, 0}, {0, 0, 2}, GetParam().length, GetParam().mask)) {
        got.emplace_back(h.entity().name(), h.distance);
        EXPECT_NEAR(h.normal.z, -1, 1e-4f) << h.entity().name();
        EXPECT_NEAR(h.point.z, h.distance, 1e-4f) << h.entity().name();
    }
    ASSERT_EQ(got.size(), GetParam().hits.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, GetParam().hits[i].first);
        EXPECT_NEAR(got[i].second, GetParam().hits[i].second, 1e-3f) << got[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRay,
    ::testing::Values(
        RayCase{"default_mask",
                100,
                kDefaultRaycastLayers,
                true,
                {{"Near", 1.5f}, {"Zone", 3.0f}, {"Middle", 4.5f}, {"Far", 7.5f}}},
        RayCase{
            "all_layers",
            100,
            kAllLayers,
            true,
            {{"Near", 1.5f}, {"Zone", 3.0f}, {"Middle", 4.5f}, {"Ignored", 6.0f}, {"Far", 7.5f}}},
        RayCase{"short",
                4.6f,
                kDefaultRaycastLayers,
                true,
                {{"Near", 1.5f}, {"Zone", 3.0f}, {"Middle", 4.5f}}},
        RayCase{"too_short", 1.4f, kDefaultRaycastLayers, true, {}},
        RayCase{"no_triggers",
                100,
                kDefaultRaycastLayers,
                false,
                {{"Near", 1.5f}, {"Middle", 4.5f}, {"Far", 7.5f}}},
        RayCase{"only_layer_2", 100, 1 << kIgnoreRaycastLayer, true, {{"Ignored", 6.0f}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The nearest hit a filter takes is the first of raycastAll's hits it takes, whatever lies
// nearer: layers and triggers are judged as raycastAll judges them.
struct FirstCase {
    const char* name;
    int mask;
    bool hitTriggers;
    std::vector<std::string> accepted; // entity names the filter takes
    std::string first;                 // empty: no hit
};

class PhysicsRayFirst : public Physics, public ::testing::WithParamInterface<FirstCase> {};

TEST_P(PhysicsRayFirst, TakesTheNearestHitItsFilterAccepts) {
    box("Far", {0, 0, 8});
    Entity& ignored = make("Ignored", {0, 0, 6.5f});
    ignored.setLayer(kIgnoreRaycastLayer);
    ignored.addComponent<BoxCollider>();
    live(ignored);
    box("Near", {0, 0, 2});
    Entity& zone = make("Zone", {0, 0, 3.5f});
    zone.addComponent<BoxCollider>().isTrigger = true;
    live(zone);
    // A body of two parts on the ray: each part is judged on its own.
    Entity& cart = make("Cart", {0, 0, 5});
    cart.addComponent<Rigidbody>().useGravity = false;
    cart.addComponent<BoxCollider>();
    Entity& trailer = world->createEntity("Trailer", &cart, 0, false);
    trailer.setLocalPosition({0, 0, 2});
    trailer.addComponent<BoxCollider>().size = {1, 1, 0.5f};
    live(cart);

    physicsWorld.queriesHitTriggers = GetParam().hitTriggers;
    const std::vector<std::string>& names = GetParam().accepted;
    const ColliderFilter accept = [&](const Collider& c) {
        return std::find(names.begin(), names.end(), c.entity().name()) != names.end();
    };
    RaycastHit hit;
    const bool found =
        physicsWorld.raycastFirst({0, 0, 0}, {0, 0, 3}, 100, GetParam().mask, accept, hit);
    ASSERT_EQ(found, !GetParam().first.empty());
    if (!found)
        return;
    EXPECT_EQ(hit.entity().name(), GetParam().first);
    // The same hit, point and normal as raycastAll gives for it.
    for (const RaycastHit& h : physicsWorld.raycastAll({0, 0, 0}, {0, 0, 3}, 100, GetParam().mask))
        if (h.collider == hit.collider) {
            EXPECT_EQ(h.distance, hit.distance);
            EXPECT_EQ(h.point, hit.point);
            EXPECT_EQ(h.normal, hit.normal);
            return;
        }
    ADD_FAILURE() << "raycastAll does not see " << GetParam().first;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsRayFirst,
    ::testing::Values(
        FirstCase{"nearest_taken", kDefaultRaycastLayers, true, {"Far", "Near"}, "Near"},
        FirstCase{"nearer_ones_refused", kDefaultRaycastLayers, true, {"Far"}, "Far"},
        FirstCase{"a_trigger", kDefaultRaycastLayers, true, {"Zone", "Far"}, "Zone"},
        FirstCase{"triggers_unseen", kDefaultRaycastLayers, false, {"Zone", "Far"}, "Far"},
        FirstCase{"the_far_part_of_a_body", kDefaultRaycastLayers, true, {"Trailer"}, "Trailer"},
        FirstCase{
            "the_near_part_of_a_body", kDefaultRaycastLayers, true, {"Trailer", "Cart"}, "Cart"},
        FirstCase{"layer_outside_the_mask", kDefaultRaycastLayers, true, {"Ignored"}, ""},
        FirstCase{"layer_in_the_mask", kAllLayers, true, {"Ignored", "Far"}, "Ignored"},
        FirstCase{"none_taken", kAllLayers, true, {}, ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A batch answers each ray as raycastFirst does, down to which of two colliders at the same
// distance comes first, while bodies fall, colliders come, go and move between rays, and steps
// reorder Bullet's broadphase.
TEST_F(Physics, ARayBatchAnswersEachRayAsRaycastFirstDoes) {
    floor();
    std::vector<Entity*> scenery;
    std::vector<const Entity*> twinned;
    for (int i = 0; i < 48; ++i) {
        const Vec3 at{static_cast<float>(i % 8) * 2.5f - 9, static_cast<float>(i % 3),
                      static_cast<float>(i / 8) * 3 - 8};
        const std::string name = (i % 5 == 0 ? "Refused" : "Box") + std::to_string(i);
        Entity& e = make(name, at);
        if (i % 4 == 1)
            e.addComponent<SphereCollider>().radius = 0.7f;
        else
            e.addComponent<BoxCollider>().isTrigger = i % 4 == 2;
        if (i % 7 == 3)
            e.setLayer(kIgnoreRaycastLayer);
        scenery.push_back(&live(e));
        if (i % 3 == 0) { // a twin in the same place: a ray meets both at the same distance
            twinned.push_back(&e);
            twinned.push_back(&box("Twin" + std::to_string(i), at));
        }
        if (i % 6 == 4) { // a kinematic twin: a moving body, in the other broadphase tree
            Entity& k = make("Kinematic" + std::to_string(i), at);
            k.addComponent<Rigidbody>().isKinematic = true;
            k.addComponent<BoxCollider>();
            twinned.push_back(&e);
            twinned.push_back(&live(k));
        }
    }
    std::vector<Entity*> falling;
    for (int i = 0; i < 6; ++i) {
        Entity& e = make("Crate" + std::to_string(i), {static_cast<float>(i) * 3 - 8, 6, 1});
        e.addComponent<Rigidbody>();
        e.addComponent<BoxCollider>();
        falling.push_back(&live(e));
    }
    physicsWorld.queriesHitTriggers = true;
    const ColliderFilter accept = [](const Collider& c) {
        return c.entity().name().rfind("Refused", 0) != 0;
    };
    RayBatch batch(physicsWorld, kDefaultRaycastLayers, accept);
    int hits = 0, ties = 0;
    const auto compare = [&](Vec3 origin, Vec3 direction, float length) {
        RaycastHit a, b;
        const bool inBatch = batch.first(origin, direction, length, a);
        ASSERT_EQ(inBatch, physicsWorld.raycastFirst(origin, direction, length,
                                                     kDefaultRaycastLayers, accept, b));
        if (!inBatch)
            return;
        ++hits;
        ties += std::count(twinned.begin(), twinned.end(), &a.entity()) > 0 ? 1 : 0;
        EXPECT_EQ(a.collider, b.collider) << a.entity().name() << " / " << b.entity().name();
        EXPECT_EQ(a.distance, b.distance);
        EXPECT_EQ(a.normal, b.normal);
    };
    for (int round = 0; round < 4; ++round) {
        // Paths of short rays across the boxes, bending like a falling bullet's, from
        // several heights and headings.
        for (int path = 0; path < 12; ++path) {
            const float heading = static_cast<float>(path) * 0.55f;
            Vec3 p{-12 * std::cos(heading), 0.2f + static_cast<float>(path % 4) * 0.6f,
                   -12 * std::sin(heading)};
            Vec3 v{std::cos(heading), 0.08f, std::sin(heading)};
            for (int k = 0; k < 30; ++k) {
                compare(p, v, 1);
                p += v;
                v.y -= 0.01f;
            }
        }
        if (round == 1) { // changes between two rays of the batch
            const auto across = [&](const char* expected) {
                compare({-12, 1, 0}, {1, 0, 0}, 30);
                RaycastHit hit;
                ASSERT_TRUE(batch.first({-12, 1, 0}, {1, 0, 0}, 30, hit));
                EXPECT_EQ(hit.entity().name(), expected);
            };
            scenery[9]->setPosition({0, 1, 0});
            across("Box9");
            scenery[11]->setPosition({-3, 1, 0});
            across("Box11");
            scenery[11]->setActive(false);
            across("Box9");
            box("Late", {-6, 1, 0});
            across("Late");
        }
        steps(20);
    }
    EXPECT_GT(hits, 60);
    EXPECT_GT(ties, 10);
}

TEST_F(Physics, RaycastGivesTheNearestHitAndMissesReportFalse) {
    box("Far", {0, 0, 8});
    box("Near", {0, 0, 2});
    RaycastHit hit;
    ASSERT_TRUE(physicsWorld.raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.entity().name(), "Near");
    EXPECT_FALSE(physicsWorld.raycast({0, 0, 0}, {0, 0, -1}, hit, 100));
}

// What code outside the physics module asks through world_queries (a colliding particle):
// the solids on the ray's layers, nearest first, triggers passed through whatever ray casts
// do with them; the answers come and go with the installed world.
TEST_F(Physics, WorldQueriesGiveTheSolidsAlongARayAndGoWithTheInstalledWorld) {
    box("Far", {0, 0, 8});
    Entity& ignored = make("Ignored", {0, 0, 6.5f});
    ignored.setLayer(kIgnoreRaycastLayer);
    ignored.addComponent<BoxCollider>();
    live(ignored);
    Entity& zone = make("Zone", {0, 0, 3.5f});
    zone.addComponent<BoxCollider>().isTrigger = true;
    live(zone);
    box("Near", {0, 0, 2});
    physicsWorld.queriesHitTriggers = true;
    physicsWorld.setGravity({0, -3, 0});

    WorldQueries* queries = world_queries::installed();
    ASSERT_EQ(queries, &physicsWorld);
    const auto solids = [&](int mask) {
        std::vector<std::string> names;
        for (Entity* e : queries->solidsAlong({0, 0, 0}, {0, 0, 2}, 100, mask))
            names.push_back(e->name());
        return names;
    };
    EXPECT_THAT(solids(kDefaultRaycastLayers), ElementsAre("Near", "Far"));
    EXPECT_THAT(solids(kAllLayers), ElementsAre("Near", "Ignored", "Far"));
    EXPECT_EQ(queries->gravity(), Vec3(0, -3, 0));

    physics::install(nullptr);
    EXPECT_EQ(world_queries::installed(), nullptr);
}

TEST_F(Physics, RaysSeeCollidersAsTheyComeGoAndMove) {
    Entity& target = box("Target", {0, 0, 5});
    const auto count = [&] { return physicsWorld.raycastAll({0, 0, 0}, {0, 0, 1}, 10).size(); };
    EXPECT_EQ(count(), 1u);
    target.setActive(false);
    EXPECT_EQ(count(), 0u);
    target.setActive(true);
    EXPECT_EQ(count(), 1u);
    target.setPosition({4, 0, 5}); // a static collider moved by a script
    EXPECT_EQ(count(), 0u);
    target.setPosition({0, 0, 5});
    target.getComponent<BoxCollider>()->remove();
    EXPECT_EQ(count(), 0u);
}

// Ray casts skip re-placing colliders while nothing moved; every kind of move in between
// must still be seen by the next ray.
TEST_F(Physics, RaysSeeEveryKindOfMoveMadeBetweenThem) {
    Entity& holder = live(make("Holder", {0, 0, 0}));
    Entity& target = make("Target", {0, 0, 5});
    target.addComponent<BoxCollider>();
    target.setParent(&holder);
    live(target);
    Entity& other = live(make("Other", {30, 0, 0}));
    const auto hits = [&] { return physicsWorld.raycastAll({0, 0, 0}, {0, 0, 1}, 10).size(); };
    ASSERT_EQ(hits(), 1u);
    const std::vector<std::pair<const char*, std::function<void()>>> moves{
        {"parent moved",
         [&] {
             holder.setPosition({5, 0, 0});
         }},
        {"parent moved back",
         [&] {
             holder.setPosition({0, 0, 0});
         }},
        {"parent turned",
         [&] {
             holder.setLocalEulerAngles({0, 90, 0});
         }},
        {"parent turned back", [&] { holder.setLocalRotation(Quat(1, 0, 0, 0)); }},
        {"scaled away",
         [&] {
             holder.setLocalScale({0.1f, 0.1f, 0.1f});
         }},
        {"scaled back",
         [&] {
             holder.setLocalScale({1, 1, 1});
         }},
        {"moved to another parent", [&] { target.setParent(&other, false); }},
        {"moved back", [&] { target.setParent(&holder, false); }},
        {"local move",
         [&] {
             target.setLocalPosition({3, 0, 5});
         }},
        {"local move back",
         [&] {
             target.setLocalPosition({0, 0, 5});
         }},
    };
    bool expectHit = true;
    for (const auto& [what, move] : moves) {
        move();
        expectHit = !expectHit;
        EXPECT_EQ(hits(), expectHit ? 1u : 0u) << what;
    }
}

} // namespace
