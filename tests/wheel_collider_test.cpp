// A car on four wheel colliders, run by the engine: resting on its springs, driven, steered,
// slowed, frozen, and its wheels taken away and given back.

#include "platform/physics/physics.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace {

using namespace platform;

constexpr float kStep = 0.02f;
constexpr float kMass = 1500;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.3f;
// In newtons per metre. The weight of 1500 x 9.81 = 14715 newtons over four springs presses each
// in by about 0.105 m, so the car's root rests at 0.65 - 0.105 = 0.545.
constexpr float kSpring = 35000;
// Each of the four springs carries a quarter of the car: the floor's top is at y = 0.
constexpr float kRestHeight = kRadius + kTravel - kMass * 9.81f / (4 * kSpring);

// Lowers the body's centre of mass on its first frame, as the game's car script does.
class LowerCentreOfMass : public Component {
  public:
    // Changes the centre after the car has come alive, so the wheels must cope with it moving
    // under a body already in the simulation. The body has to sit on the same entity, as the
    // pointer is used unchecked.
    void onFirstFrame() override {
        Rigidbody& b = *entity().getComponent<Rigidbody>();
        b.centerOfMass = {b.centerOfMass.x, -1.35f, b.centerOfMass.z};
    }
};

// A handle for the tests. The pointers own nothing: the entities belong to the fixture's world, so
// a Car may be copied but must not outlive its test.
struct Car {
    Entity* root = nullptr;
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{}; // front left, front right, rear left, rear right

    // The value goes to each wheel, so the car as a whole is driven by four times as much.
    void torque(float newtonMetres) {
        for (WheelCollider* w : wheels)
            w->motorTorque = newtonMetres;
    }
    void brake(float newtonMetres) {
        for (WheelCollider* w : wheels)
            w->brakeTorque = newtonMetres;
    }
    // Turns the first two wheels alone, which are the front ones by the order in which car() fills
    // the array.
    void steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
    // Signed, so rolling backwards reads negative, and sliding sideways adds nothing.
    float speed() const { return glm::dot(body->velocity(), root->forward()); }
    // The cosine of the tilt: 0.995 allows about 5.7 degrees from vertical in any direction.
    bool upright() const { return glm::dot(root->up(), Vec3(0, 1, 0)) > 0.995f; }
};

class Wheels : public ::testing::Test {
  protected:
    // The engine is a member and so is ready before this body runs, although it is declared last.
    Wheels() {
        Entity& floor = make("Floor", {0, -0.5f, 0});
        floor.addComponent<BoxCollider>().size = {400, 1, 400};
        live(floor);
    }

    Entity& make(const std::string& name, Vec3 at, Entity* parent = nullptr) {
        Entity& e = t.engine.world().createEntity(name, parent, 0, false);
        e.setLocalPosition(at);
        return e;
    }
    // Call it once the entity's components and children are set up; it hands the entity back for
    // use in an expression.
    Entity& live(Entity& e) {
        t.engine.world().bringToLife(e);
        return e;
    }
    Car car(bool lowered = false) {
        Car c;
        // Starts 5 cm above the rest height, so the springs have to catch it. That is why the
        // driving tests let the car settle for 50 steps before they measure.
        c.root = &make("Car", {0, kRestHeight + 0.05f, 0});
        c.body = &c.root->addComponent<Rigidbody>();
        c.body->mass = kMass;
        // The chassis reaches below the wheels' centres: their rays must pass through it.
        BoxCollider& chassis = c.root->addComponent<BoxCollider>();
        chassis.size = {1.8f, 0.6f, 4.2f};
        // Puts the underside 0.1 below the root: 0.2 less half the height of 0.6. That is the
        // height the car sits at when its wheels are gone.
        chassis.center = {0, 0.2f, 0};
        if (lowered)
            c.root->addComponent<LowerCentreOfMass>();
        // This order is the one the wheels array promises, and steering depends on it.
        const std::array<Vec3, 4> at{Vec3(-0.8f, 0, 1.4f), Vec3(0.8f, 0, 1.4f),
                                     Vec3(-0.8f, 0, -1.4f), Vec3(0.8f, 0, -1.4f)};
        for (std::size_t i = 0; i < at.size(); ++i) {
            Entity& e = make("Wheel" + std::to_string(i), at[i], c.root);
            WheelCollider& w = e.addComponent<WheelCollider>();
            w.radius = kRadius;
            w.suspensionDistance = kTravel;
            w.suspensionSpring = kSpring;
            c.wheels[i] = &w;
        }
        live(*c.root);
        return c;
    }
    // Fixed steps of 0.02 seconds, so 50 steps are one second whatever the speed of the machine.
    void steps(int n) { t.frames(n, kStep); }

    testing_support::TestEngine t;
};

// --- The same car with its centre of mass where its entity is, and lowered by a script ------

struct CentreCase {
    const char* name;
    bool lowered;
};

class WheelsCar : public Wheels, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(WheelsCar, RestsOnItsSpringsWithTheWheelsOnTheFloor) {
    Car c = car(GetParam().lowered);
    // Three seconds, for the bounce from the drop to die out.
    steps(150);
    EXPECT_NEAR(c.root->position().y, kRestHeight, 0.002f);
    EXPECT_NEAR(c.root->position().x, 0, 1e-3f);
    EXPECT_NEAR(c.root->position().z, 0, 1e-3f);
    EXPECT_TRUE(c.upright());
    for (const WheelCollider* w : c.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->rpm(), 0, 0.5f);
        Vec3 centre;
        Quat turn;
        // Fills both arguments. At rest the spring is still 0.195 long, and 0.545 - 0.195 leaves
        // the centre one radius above the floor.
        w->GetWorldPose(centre, turn);
        EXPECT_NEAR(centre.y, kRadius, 1e-3f) << "the tyre touches the floor";
    }
}

TEST_P(WheelsCar, TorqueDrivesItForwardWithTheWheelsRollingAtItsSpeed) {
    Car c = car(GetParam().lowered);
    // Settles first, so the torque acts on loaded tyres and the two seconds measured are of
    // driving alone.
    steps(50);
    c.torque(250);
    steps(100);
    const float v = c.speed();
    // 4 x 250 / 0.35 newtons on 1500 kg for two seconds.
    EXPECT_NEAR(v, 2 * 4 * 250 / kRadius / kMass, 0.4f);
    EXPECT_GT(c.root->position().z, 3);
    EXPECT_NEAR(c.root->position().x, 0, 0.05f);
    EXPECT_TRUE(c.upright());
    // Metres a second to turns a minute: about 3.81 m/s over a circumference of 2.2 m is 1.73
    // turns a second, or 104 rpm. Wheels that spun or slid would miss it by more than the 3
    // percent allowed.
    const float rolling = v / (2 * std::numbers::pi_v<float> * kRadius) * 60;
    for (const WheelCollider* w : c.wheels)
        EXPECT_NEAR(w->rpm(), rolling, rolling * 0.03f);
}

TEST_P(WheelsCar, AnotherCentreOfMassWhileDrivingKeepsItRolling) {
    Car c = car(GetParam().lowered);
    steps(50);
    c.torque(250);
    steps(50);
    const float before = c.speed();
    const float rpm = c.wheels[0]->rpm();
    // Swaps to the opposite of how the car began, so the two cases cover raising the centre as
    // well as lowering it.
    c.body->centerOfMass = {0, GetParam().lowered ? 0.0f : -1.35f, 0};
    steps(1);
    // One step of torque adds only about 0.04 m/s, so a larger jump would mean that moving the
    // centre disturbed the velocity.
    EXPECT_NEAR(c.speed(), before, 0.1f);
    EXPECT_NEAR(c.wheels[0]->rpm(), rpm, rpm * 0.1f) << "rolling on, pitching a little";
    steps(100);
    EXPECT_GT(c.speed(), before + 1);
    EXPECT_TRUE(c.upright());
}

INSTANTIATE_TEST_SUITE_P(Centre, WheelsCar,
                         ::testing::Values(CentreCase{"own", false}, CentreCase{"lowered", true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Steering ------------------------------------------------------------------------------

struct SteerCase {
    const char* name;
    float degrees;
    float side; // +1 right, -1 left
};

class WheelsSteer : public Wheels, public ::testing::WithParamInterface<SteerCase> {};

// Multiplying by the side turns a left turn into a positive number, so one set of bounds serves
// both directions.
TEST_P(WheelsSteer, APositiveAngleTurnsRight) {
    Car c = car(true);
    steps(50);
    c.torque(250);
    c.steer(GetParam().degrees);
    steps(150);
    EXPECT_GT(c.root->position().z, 2);
    EXPECT_GT(c.root->position().x * GetParam().side, 0.5f);
    EXPECT_GT(c.root->forward().x * GetParam().side, 0.2f) << "heading into the turn";
    EXPECT_TRUE(c.upright());
}

INSTANTIATE_TEST_SUITE_P(Wheels, WheelsSteer,
                         ::testing::Values(SteerCase{"right", 15, 1}, SteerCase{"left", -15, -1}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Slowing -------------------------------------------------------------------------------

struct SlowCase {
    const char* name;
    float brake;
    // Kept relative, because the speed reached before slowing is measured and not fixed.
    float lowest, highest; // the speed one second after the motor stops, as parts of the speed
    bool stops;            // within three seconds
};

class WheelsSlow : public Wheels, public ::testing::WithParamInterface<SlowCase> {};

TEST_P(WheelsSlow, WithoutTorqueItSlowsAndABrakeStopsIt) {
    Car c = car(true);
    steps(50);
    c.torque(250);
    steps(150);
    const float before = c.speed();
    // The bounds below are shares of this speed and would prove nothing for a car that hardly
    // moved.
    ASSERT_GT(before, 3);
    c.torque(0);
    c.brake(GetParam().brake);
    steps(50);
    // With the brake, a second takes off about 4.6 m/s from some 5.7, leaving near a fifth;
    // without it, rolling loses between 1 and 10 percent.
    EXPECT_GE(c.speed(), before * GetParam().lowest);
    EXPECT_LE(c.speed(), before * GetParam().highest);
    steps(100);
    // The bound is on both sides of zero, so a brake that pushed the car into reverse would fail
    // as well.
    if (GetParam().stops)
        EXPECT_NEAR(c.speed(), 0, 0.02f) << "a brake never drives it backwards";
    else
        EXPECT_GT(c.speed(), before * 0.5f);
    EXPECT_TRUE(c.upright());
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, WheelsSlow,
    // 600 newton-metres on each wheel of 0.35 brake the car by 4.6 metres a second squared.
    ::testing::Values(SlowCase{"rolling", 0, 0.9f, 0.99f, false},
                      SlowCase{"braking", 600, 0.1f, 0.3f, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Freezing, and wheels that come and go -------------------------------------------------

TEST_F(Wheels, AKinematicCarStopsWhereItIsAndStaysThere) {
    Car c = car(true);
    steps(50);
    c.torque(400);
    steps(100);
    ASSERT_GT(c.speed(), 3);
    // Frozen in full drive, with the torque still on the wheels, so what follows must hold despite
    // it.
    c.body->isKinematic = true;
    const Vec3 at = c.root->position();
    const Quat turn = c.root->rotation();
    steps(1);
    EXPECT_LT(glm::length(c.body->velocity()), 1e-4f);
    steps(100);
    // Exact on purpose: a kinematic body may not creep even by a rounding error over the hundred
    // steps.
    EXPECT_EQ(c.root->position(), at);
    EXPECT_EQ(c.root->rotation(), turn);
    for (const WheelCollider* w : c.wheels)
        EXPECT_EQ(w->rpm(), 0);
}

TEST_F(Wheels, WithoutItsWheelsTheCarSitsOnItsChassisAndRisesWhenTheyComeBack) {
    Car c = car();
    steps(100);
    // The wheel entities go inactive while the car's body stays alive, so it must drop its wheels
    // in mid-simulation.
    for (WheelCollider* w : c.wheels)
        w->entity().setActive(false);
    steps(100);
    // The chassis reaches 0.1 below the root, so the root settles near 0.1 instead of 0.545.
    EXPECT_LT(c.root->position().y, 0.15f);
    // An inactive wheel must not go on reporting its last contact.
    EXPECT_FALSE(c.wheels[0]->isGrounded());
    for (WheelCollider* w : c.wheels)
        w->entity().setActive(true);
    steps(150);
    EXPECT_NEAR(c.root->position().y, kRestHeight, 0.002f);
    EXPECT_TRUE(c.wheels[0]->isGrounded());
    EXPECT_TRUE(c.upright());
}

// --- Drag ----------------------------------------------------------------------------------

// The car sets its drag every step; that must leave its Bullet body alone. A body re-added
// to Bullet is woken, so a box whose drag changes every step would never fall asleep.
TEST_F(Wheels, ADragChangedEveryStepLetsARestingBodySleep) {
    Entity& e = make("Crate", {5, 1, 0});
    e.addComponent<BoxCollider>();
    Rigidbody& b = e.addComponent<Rigidbody>();
    live(e);
    // Six seconds, enough to fall half a metre, come to rest and then go to sleep.
    for (int i = 0; i < 300; ++i) {
        // Consecutive remainders differ, so both drags really change on every step and no
        // assignment repeats the previous value.
        b.drag = 0.01f * static_cast<float>(i % 7);
        b.angularDrag = 0.05f + 0.01f * static_cast<float>(i % 3);
        steps(1);
    }
    EXPECT_TRUE(b.isSleeping());
    // Shows that it sleeps lying on the floor and did not stop in the air.
    EXPECT_NEAR(e.position().y, 0.5f, 0.02f);
}

TEST(WheelFields, TheWheelColliderReflectsItsFieldsInSnakeCase) {
    ComponentRegistry r;
    registerPhysicsComponents(r);
    const ComponentType* t = r.find("WheelCollider");
    // Ends the test here on a missing type, as the loop below goes through the pointer.
    ASSERT_NE(t, nullptr);
    for (const char* f : {"center", "radius", "suspension_distance", "suspension_spring",
                          "suspension_damper", "forward_friction", "sideways_friction", "mass",
                          "motor_torque", "brake_torque", "steer_angle"})
        EXPECT_NE(t->field(f), nullptr) << f;
}

} // namespace
