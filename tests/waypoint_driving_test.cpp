// The waypoint car: its steering, waypoint switching, gear choice and tilt correction as
// tables of cases, the script on a car that does not move, and a short drive on wheels.

#include "actors/CarMove_Script.h"
#include "actors/WheelAlignment_Script.h"
#include "core/Constant_Init.h"
#include "platform/physics/physics.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace platform;
using game::CarMove_Script;
namespace driving = game::driving;

// --- Steering and waypoints --------------------------------------------------------------------

struct SnapCase {
    std::string name;
    // Signed: the left turn of -0.9 snaps like a right one, so the threshold is on the size of the
    // steer.
    float steer;
    // Counted from zero, so 0 is first gear and 2 is third.
    int gear;
    float engineRpm;
    bool snaps;
};

class SnapTurn : public ::testing::TestWithParam<SnapCase> {};

// A turn snaps when the steer is at least 0.7 either way and, besides, the car is in gear 0 or 1
// or the engine turns below 100. Third gear at 0.9 therefore snaps at 99 rpm and does not at 100.
TEST_P(SnapTurn, SharpTurnsSnapInLowGearsOrAtLowEngineSpeed) {
    const SnapCase& c = GetParam();
    EXPECT_EQ(driving::snapsTurn(c.steer, c.gear, c.engineRpm), c.snaps);
}

INSTANTIATE_TEST_SUITE_P(Driving, SnapTurn,
                         ::testing::Values(SnapCase{"first_gear_at_threshold", 0.7f, 0, 900, true},
                                           SnapCase{"second_gear_left", -0.9f, 1, 900, true},
                                           SnapCase{"below_threshold", 0.69f, 0, 50, false},
                                           SnapCase{"third_gear_fast", 0.9f, 2, 900, false},
                                           SnapCase{"third_gear_slow", 0.9f, 2, 99, true},
                                           SnapCase{"third_gear_at_100", 0.9f, 2, 100, false}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

struct WaypointCase {
    std::string name;
    int current;
    // Compared strictly with 20: at 19.99 the car moves on, at exactly 20 it still heads for the
    // current point.
    float distance;
    int count;
    int next;
};

class WaypointSwitch : public ::testing::TestWithParam<WaypointCase> {};

// The index moves on by one and wraps at the count: 2 of 3 goes to 0. With a single waypoint 0
// wraps to itself, so the car keeps its target however near it is.
TEST_P(WaypointSwitch, MovesOnWithinTwentyUnitsAroundALoop) {
    const WaypointCase& c = GetParam();
    EXPECT_EQ(driving::waypointAfter(c.current, c.distance, c.count), c.next);
}

INSTANTIATE_TEST_SUITE_P(Driving, WaypointSwitch,
                         ::testing::Values(WaypointCase{"just_inside", 0, 19.99f, 3, 1},
                                           WaypointCase{"at_twenty", 0, 20, 3, 0},
                                           WaypointCase{"last_wraps", 2, 5, 3, 0},
                                           WaypointCase{"single_waypoint", 0, 5, 1, 0}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// The steer is x over the length of the way, so it stays within -1 and 1: for (-5, 0, 5) that is
// -5 / 7.071 = -0.7071. A way of no length has no direction, and must give 0 instead of a division
// by zero.
TEST(Driving, SteeringIsTheSidewaysShareOfTheWayToThePoint) {
    EXPECT_FLOAT_EQ(driving::steerTowards({0, 0, 10}), 0);
    EXPECT_FLOAT_EQ(driving::steerTowards({10, 0, 0}), 1);
    EXPECT_NEAR(driving::steerTowards({-5, 0, 5}), -0.7071f, 1e-4f);
    EXPECT_FLOAT_EQ(driving::steerTowards({0, 0, 0}), 0); // on the point: straight on
}

// --- Gears -------------------------------------------------------------------------------------

struct GearCase {
    std::string name;
    // Lowest gear first: each ratio multiplies the wheel's speed to give the engine speed that
    // gear would ask for.
    std::vector<float> ratios;
    int current;
    // Engine speed decides whether to look for another gear and in which direction; wheel speed
    // times a ratio decides which gear is taken.
    float engineRpm;
    float wheelRpm;
    int gear;
    // Tells that the low-speed search ran, not that the gear changed: it is true even where no
    // ratio fits and the gear is kept.
    bool shiftedDown;
};

class GearChoice : public ::testing::TestWithParam<GearCase> {};

// The limits here are 1200 above and 300 below, and both count as out of range: an engine at
// exactly 1200 searches upwards and one at exactly 300 searches downwards. A gear fits only when
// its product is strictly inside the limit searched for.
TEST_P(GearChoice, PicksTheGearThatKeepsTheWheelInRange) {
    const GearCase& c = GetParam();
    const auto choice =
        driving::chooseGear(c.engineRpm, c.wheelRpm, c.ratios, c.current, 1200, 300);
    EXPECT_EQ(choice.gear, c.gear);
    EXPECT_EQ(choice.shiftedDown, c.shiftedDown);
}

const std::vector<float> kFour{4, 3, 2, 1};

// Each search runs over the whole list and not from the current gear. At 1250 rpm in gear 3 with
// the wheel at 250, the first gear already gives 250 x 4 = 1000, so the choice drops to 0. At 250
// rpm in gear 0 with the wheel at 400, the top gear gives 400 x 1 = 400, above 300, so the choice
// rises to 3 although it is marked as a shift down. Where no product fits, as with 1300 x 1
// against 1200 or 50 x 4 = 200 against 300, the current gear stays.
INSTANTIATE_TEST_SUITE_P(Driving, GearChoice,
                         ::testing::Values(
                             // 350 x 4 = 1400 is too much, 350 x 3 = 1050 is the first below 1200.
                             GearCase{"up_to_the_lowest_that_fits", kFour, 0, 1300, 350, 1, false},
                             GearCase{"up_from_high_back_to_low", kFour, 3, 1250, 250, 0, false},
                             GearCase{"up_at_exactly_max", kFour, 0, 1200, 350, 1, false},
                             GearCase{"up_with_none_fitting_keeps", kFour, 2, 1500, 1300, 2, false},
                             // From the top: 100 x 1, 2 and 3 are not above 300, 100 x 4 = 400 is.
                             GearCase{"down_to_the_highest_that_fits", kFour, 3, 250, 100, 0, true},
                             GearCase{"down_picks_from_the_top", kFour, 0, 250, 400, 3, true},
                             GearCase{"down_at_exactly_min", kFour, 2, 300, 400, 3, true},
                             GearCase{"down_with_none_fitting_keeps", kFour, 2, 100, 50, 2, true},
                             GearCase{"in_range_keeps", kFour, 2, 700, 350, 2, false},
                             GearCase{"single_gear_up_keeps", {1}, 0, 1500, 1500, 0, false},
                             GearCase{"single_gear_down_keeps", {1}, 0, 100, 100, 0, true}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// The drag equals the gear's index, except for index 0, which would otherwise leave the car
// without angular drag.
TEST(Driving, AngularDragFollowsTheGearWithHalfInFirst) {
    EXPECT_FLOAT_EQ(driving::angularDragFor(0), 0.5f);
    EXPECT_FLOAT_EQ(driving::angularDragFor(1), 1);
    EXPECT_FLOAT_EQ(driving::angularDragFor(3), 3);
}

// --- Tilt --------------------------------------------------------------------------------------

struct TiltCase {
    std::string name;
    // Degrees as pitch, yaw and roll. A backward or opposite tilt arrives near 360, so 354 means 6
    // degrees the other way.
    Vec3 euler;
    bool corrected;
};

class Tilt : public ::testing::TestWithParam<TiltCase> {};

// One angle out of range zeroes pitch and roll together, while yaw is kept so the car does not
// lose its heading. Exact comparison works because each component is either passed through or set
// to zero.
TEST_P(Tilt, PitchOrRollOutsideFiveDegreesIsStoodUpright) {
    const TiltCase& c = GetParam();
    const Vec3 out = driving::levelled(c.euler);
    EXPECT_EQ(out, c.corrected ? Vec3(0, c.euler.y, 0) : c.euler);
}

// The limit itself is allowed: 5 degrees of pitch and roll at once leave the angles alone.
INSTANTIATE_TEST_SUITE_P(Driving, Tilt,
                         ::testing::Values(TiltCase{"pitch_6", {6, 30, 0}, true},
                                           TiltCase{"pitch_354", {354, 30, 0}, true},
                                           TiltCase{"roll_6", {0, 200, 6}, true},
                                           TiltCase{"roll_354", {0, 200, 354}, true},
                                           TiltCase{"both_5_left", {5, 30, 5}, false},
                                           TiltCase{"level_left", {0, 90, 0}, false}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// --- The script ----------------------------------------------------------------------------------

constexpr float kRadius = 0.35f;
// How far the wheel can hang below its collider: with a radius of 0.35 the tyre reaches 0.65 below
// the collider's position.
constexpr float kTravel = 0.3f;

// Builds a route and a car for the tests below. Tests pass a kinematic body where they check the
// script alone, so that gravity and wheel forces cannot move the car and blur the result.
class Car : public ::testing::Test {
  protected:
    // The game state is static and outlives each test. It is put back before and after, so the
    // tests can run in any order and leave nothing behind for others.
    Car() { game::Constant_Init::gameState = -1; }
    ~Car() override { game::Constant_Init::gameState = -1; }

    // The entity is made without being brought to life. The caller first adds components and fills
    // in their fields, then calls bringToLife on the top of the tree; done earlier, a script could
    // start with its references still unset. The position is relative to the parent.
    Entity& make(const std::string& name, Vec3 at, Entity* parent = nullptr) {
        Entity& e = t.engine.world().createEntity(name, parent, 0, false);
        e.setLocalPosition(at);
        return e;
    }
    // A loop of waypoints under one container, nested to show the collection order.
    Entity& route(const std::vector<Vec3>& points) {
        Entity& container = make("Waypoints", {0, 0, 0});
        Entity* parent = &container;
        // For four points P0 and P2 hang under the container, P1 under P0 and P3 under P2. A walk
        // that goes depth first gives P0 to P3 in order, while one over direct children alone
        // would miss half the route.
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Every second point is a child of the one before: still in order.
            Entity& p = make("P" + std::to_string(i), {0, 0, 0}, i % 2 ? parent : &container);
            // Set in world space, since a nested point would otherwise be shifted by the position
            // of its parent.
            p.setPosition(points[i]);
            parent = &p;
        }
        // Done once the whole tree stands, so that the car created afterwards finds every point.
        t.engine.world().bringToLife(container);
        return container;
    }
    // Builds a complete car and returns its driving script, which the car's entity owns. The route
    // must exist beforehand, because the script refers to its container. The ratios are taken by
    // value so a test can pass its own, such as a single gear.
    CarMove_Script& car(const std::string& name, Vec3 at, Entity& waypoints, bool kinematic,
                        std::vector<float> ratios = {4, 3, 2, 1}) {
        Entity& root = make(name, at);
        auto& body = root.addComponent<Rigidbody>();
        body.mass = 300;
        body.isKinematic = kinematic;
        BoxCollider& chassis = root.addComponent<BoxCollider>();
        chassis.size = {1.8f, 0.6f, 4.2f};
        chassis.center = {0, 0.2f, 0};
        const std::array<Vec3, 4> corners{Vec3(-0.8f, 0, 1.4f), Vec3(0.8f, 0, 1.4f),
                                          Vec3(-0.8f, 0, -1.4f), Vec3(0.8f, 0, -1.4f)};
        // Filled in the order of the corners: front left, front right, rear left, rear right. The
        // assignment of the front wheels below relies on that order.
        std::array<WheelCollider*, 4> wheels{};
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Entity& e = make("Wheel" + std::to_string(i), corners[i], &root);
            auto& w = e.addComponent<WheelCollider>();
            w.radius = kRadius;
            w.suspensionDistance = kTravel;
            // Enough for this weight: 300 x 9.81 / 4 is about 736 newtons on each wheel, which
            // presses a spring of 8000 in by some 0.09 m of its 0.3 m travel.
            w.suspensionSpring = 8000;
            wheels[i] = &w;
        }
        auto& drive = root.addComponent<CarMove_Script>();
        drive.FrontLeftWheel = wheels[0];
        drive.FrontRightWheel = wheels[1];
        drive.GearRatio = std::move(ratios);
        drive.waypointContainer = &waypoints;
        drive.EngineTorque = 600;
        // Last on purpose: the wheels, the ratios and the route are all in place when the script
        // starts, and the wheels come alive with their parent.
        t.engine.world().bringToLife(root);
        return drive;
    }

    testing_support::TestEngine t{960, 640, testing_support::fixture("people")};
};

TEST_F(Car, CollectsItsWaypointsDepthFirstAndStartsTheCarLogic) {
    Entity& points = route({{0, 0, 30}, {0, 0, 60}, {30, 0, 60}, {30, 0, 0}});
    // Any value other than 1 will do; it shows that creating the car resets the time scale before
    // a single frame has run.
    time::setTimeScale(0.3f);
    auto& drive = car("Car", {0, 5, 0}, points, true);
    EXPECT_FLOAT_EQ(time::timeScale(), 1);
    // The static transform points at this car as soon as it exists. The tilt test below depends on
    // a later car taking it over.
    EXPECT_EQ(CarMove_Script::thisTransform.get(), &drive.entity());
    std::vector<std::string> names;
    for (const auto& p : drive.waypoints)
        names.push_back(p->name());
    EXPECT_EQ(names, (std::vector<std::string>{"P0", "P1", "P2", "P3"}));
    // Creation leaves the game stopped; the first frame is what moves the state from -1 to 0.
    EXPECT_EQ(game::Constant_Init::gameState, -1);
    t.frames(1);
    EXPECT_EQ(game::Constant_Init::gameState, 0);
    EXPECT_FLOAT_EQ(drive.entity().getComponent<Rigidbody>()->centerOfMass.y, -1.35f);
}

// A car at rest in first gear with its waypoint square to the right faces it at once, and
// with the engine at rest its angular drag follows the gear.
TEST_F(Car, ASharpTurnInFirstGearSnapsToTheWaypoint) {
    // The point is 10 units away, inside the switching distance of 20, but in a route of one the
    // index wraps to itself and the target stays the same.
    Entity& points = route({{10, 5, 0}});
    auto& drive = car("Car", {0, 5, 0}, points, true);
    // The first frame raises the game state from its stopped value, and the second gives the car
    // logic a frame to act in.
    t.frames(2);
    // Still the value from before the snap: the point lay square to the right, giving 1. Measured
    // anew from the turned car it would be 0.
    EXPECT_FLOAT_EQ(drive.inputSteer, 1);
    EXPECT_GT(glm::dot(drive.entity().forward(), Vec3(1, 0, 0)), 0.999f);
    EXPECT_FLOAT_EQ(drive.FrontLeftWheel->steerAngle, 20);
    EXPECT_FLOAT_EQ(drive.FrontRightWheel->motorTorque, 600.0f / 4);
    EXPECT_FLOAT_EQ(drive.entity().getComponent<Rigidbody>()->angularDrag, 0.5f);
}

// The transform that gets corrected is static, so creating the second car replaces the first
// one's. Both cars run the script, yet only the last one is stood upright.
TEST_F(Car, TheTiltCorrectionActsOnTheCarCreatedLast) {
    // Far ahead of both cars, so no snap turn touches the angles under test: from x = 10 the steer
    // is about -0.1, well below 0.7.
    Entity& points = route({{0, 5, 100}});
    auto& first = car("First", {0, 5, 0}, points, true, {1});
    auto& last = car("Last", {10, 5, 0}, points, true, {1});
    t.frames(1);
    // Both cars are tilted beyond five degrees, in opposite directions, so a difference in outcome
    // comes from which car is corrected.
    first.entity().setEulerAngles({6, 0, 0});
    last.entity().setEulerAngles({354, 0, 0});
    t.frames(1);
    EXPECT_NEAR(first.entity().eulerAngles().x, 6, 1e-3f);
    EXPECT_NEAR(last.entity().eulerAngles().x, 0, 1e-3f);
    // At the limit on both axes, where even the car being watched must keep its tilt.
    last.entity().setEulerAngles({5, 0, 5});
    t.frames(1);
    EXPECT_NEAR(last.entity().eulerAngles().x, 5, 1e-3f);
    EXPECT_NEAR(last.entity().eulerAngles().z, 5, 1e-3f);
}

TEST_F(Car, AStoppedGameStateHoldsTheCarLogic) {
    Entity& points = route({{10, 5, 0}});
    auto& drive = car("Car", {0, 5, 0}, points, true);
    t.frames(1);
    // Set after a frame has run, since the first frame would overwrite an earlier -1 with 0.
    game::Constant_Init::gameState = -1;
    t.frames(3);
    // The waypoint lies square to the right, so running logic would have shown up here as a steer
    // of 1.
    EXPECT_FLOAT_EQ(drive.inputSteer, 0);
    EXPECT_FLOAT_EQ(drive.FrontLeftWheel->motorTorque, 0);
}

// On wheels: the car drives off along its route and takes its waypoints in turn, with the
// wheel models on the ground.
TEST_F(Car, DrivesItsRouteOnWheels) {
    Entity& floor = make("Floor", {0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {400, 1, 400};
    t.engine.world().bringToLife(floor);
    // A straight line along z, so the steer stays near zero and any drift in x shows a fault in
    // the drive. The first switch comes about 20 units before z = 25, that is near z = 5.
    Entity& points = route({{0, 0, 25}, {0, 0, 80}, {0, 0, 140}});
    // The springs start at full length with the tyres just touching: 0.65 less the travel of 0.3
    // puts the wheel centres at 0.35, one radius above the floor.
    auto& drive = car("Car", {0, kRadius + kTravel, 0}, points, false);
    Entity& model = make("WheelModel", {0, 0, 0});
    auto& align = model.addComponent<game::WheelAlignment_Script>();
    align.CorrespondingCollider = drive.FrontLeftWheel;
    t.engine.world().bringToLife(model);

    t.frames(240);
    const Entity& root = drive.entity();
    EXPECT_GT(root.position().z, 10);
    EXPECT_NEAR(root.position().x, 0, 1);
    EXPECT_GE(drive.currentWaypoint, 1);
    EXPECT_GT(drive.EngineRPM, 0);
    EXPECT_GT(glm::dot(root.up(), Vec3(0, 1, 0)), 0.99f);
    // The model is a separate entity, not a child of the car, so this height comes from the
    // alignment script: one radius above the floor.
    EXPECT_NEAR(model.position().y, kRadius, 0.05f);
    EXPECT_GT(align.RotationValue, 0); // rolled forward
}

// The wheel model stands on the nearest ground under its collider: through trigger volumes and
// the car's own colliders, and hangs at full travel with no ground in reach.
struct WheelModelCase {
    std::string name;
    bool floor;   // top at y = 0
    bool trigger; // a trigger volume between the wheel and the floor
    bool ownPart; // a collider of the car itself between them
    bool crate;   // another body's box between them, top at y = 0.2
    // World height expected for the centre of the wheel model, not for its lowest point.
    float modelHeight;
};

// Takes the parameter interface alone, because Car already derives from ::testing::Test and a
// second copy of that base would be ambiguous.
class WheelModel : public Car, public ::testing::WithParamInterface<WheelModelCase> {};

// On ground the model's centre is one radius above the surface: 0.35 on the floor and 0.2 + 0.35 =
// 0.55 on the crate. The second is above the collider itself at 0.5, so the height is not capped
// there. With nothing to stand on it hangs at 0.5 - 0.3 = 0.2.
TEST_P(WheelModel, StandsOnTheNearestGroundUnderItsCollider) {
    const WheelModelCase& c = GetParam();
    const Vec3 under{-0.8f, 0, 1.4f}; // the front left wheel's place below the car's root
    // Returns the entity before it is alive, so the caller can still make it a trigger or give it
    // a body.
    const auto box = [&](const std::string& name, Vec3 at, Vec3 size, Entity* parent = nullptr) {
        Entity& e = make(name, at, parent);
        e.addComponent<BoxCollider>().size = size;
        return &e;
    };
    if (c.floor)
        t.engine.world().bringToLife(*box("Floor", {0, -0.5f, 0}, {400, 1, 400}));
    if (c.trigger) {
        // Spans heights 0.15 to 0.25, between the wheel's centre and the floor, so a ray that
        // stopped at triggers would give a wrong height.
        Entity& volume = *box("Volume", under + Vec3(0, 0.2f, 0), {1, 0.1f, 1});
        volume.getComponent<BoxCollider>()->isTrigger = true;
        t.engine.world().bringToLife(volume);
    }
    if (c.crate) {
        Entity& crate = *box("Crate", under + Vec3(0, 0.1f, 0), {1, 0.2f, 1});
        // Gives the crate a body of its own, unlike the floor, and holds it still so that its top
        // stays at exactly 0.2.
        crate.addComponent<Rigidbody>().isKinematic = true;
        t.engine.world().bringToLife(crate);
    }
    // Straight ahead, so the car keeps its heading and the wheel's place below stays at the same x
    // and z.
    Entity& points = route({{0, 0, 100}});
    auto& drive = car("Car", {0, 0.5f, 0}, points, true);
    // The offset is local to the car at height 0.5, which puts this part at 0.25 in the world, in
    // the way of the wheel's ray. It joins after the car is alive and so needs its own call.
    if (c.ownPart)
        t.engine.world().bringToLife(
            *box("Skirt", under + Vec3(0, -0.25f, 0), {0.4f, 0.05f, 0.4f}, &drive.entity()));
    Entity& model = make("WheelModel", {0, 0, 0});
    model.addComponent<game::WheelAlignment_Script>().CorrespondingCollider = drive.FrontLeftWheel;
    t.engine.world().bringToLife(model);

    t.frames(4);
    EXPECT_NEAR(model.position().y, c.modelHeight, 0.005f); // Bullet's ray meets a box this close
    EXPECT_NEAR(model.position().x, under.x, 1e-4f);
    EXPECT_NEAR(model.position().z, under.z, 1e-4f);
}

// The wheel's centre is at y = 0.5 and reaches 0.3 + 0.35 down (to y = -0.15).
INSTANTIATE_TEST_SUITE_P(
    Driving, WheelModel,
    ::testing::Values(WheelModelCase{"on_the_floor", true, false, false, false, kRadius},
                      WheelModelCase{"through_a_trigger", true, true, false, false, kRadius},
                      WheelModelCase{"past_its_own_car", true, false, true, false, kRadius},
                      WheelModelCase{"on_a_crate", true, true, true, true, 0.2f + kRadius},
                      WheelModelCase{"nothing_in_reach", false, false, false, false,
                                     0.5f - kTravel},
                      WheelModelCase{"only_a_trigger", false, true, false, false, 0.5f - kTravel}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

} // namespace
