// The character controller's swept moves (ground, walls, steps, slopes, triggers, other
// controllers) and the character motor's gravity, jump and boost, in a physics world stepped
// without the engine.

#include "platform/physics/character_controller.h"
#include "platform/scene/world.h"
#include "platform/time.h"
#include "support/named_cases.h"
#include "support/physics_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using CF = CollisionFlags;
using ::testing::ElementsAre;

// Seconds per physics step, so 50 steps make one second in the cases below.
constexpr float kStep = 0.02f;
constexpr float kFloorTop = 0.5f;
// 0.5 + 1 = 1.5: half of a capsule two metres high stands above the floor's top.
constexpr float kStandY = kFloorTop + 1; // a default capsule's centre standing on the floor

// Spells flags as text so that a failed comparison can be read, for instance `below+sides`. The
// names are joined in the fixed order of the list, so equal flags give equal strings, and no flag
// at all gives `none`.
std::string flagNames(CollisionFlags f) {
    std::string out;
    for (const auto& [flag, name] : {std::pair{CF::Below, "below"}, std::pair{CF::Sides, "sides"},
                                     std::pair{CF::Above, "above"}})
        if (has(f, flag))
            out += out.empty() ? name : std::string("+") + name;
    return out.empty() ? "none" : out;
}

// Writes trigger events into a list owned by the test, as lines such as `Gate: enter Walker`. The
// name before the colon is the entity carrying this component. `log` must be set before the first
// event, since it is used without a check.
class TriggerLog : public Component {
  public:
    std::vector<std::string>* log = nullptr;
    void onTriggerEnter(Collider& other) override {
        log->push_back(entity().name() + ": enter " + other.entity().name());
    }
    void onTriggerLeave(Collider& other) override {
        log->push_back(entity().name() + ": leave " + other.entity().name());
    }
};

// The scenery builders are public: the move cases below call them.
class Character : public ::testing::Test, public testing_support::PhysicsScene {
  public:
    // `at` is the centre and `size` the full extent, so a box one metre high centred at y 0 has
    // its top at 0.5. The turn and size are in place before the entity goes live.
    Entity& box(const std::string& name, Vec3 at, Vec3 size, Quat turn = Quat(1, 0, 0, 0)) {
        Entity& e = make(name, at);
        e.setRotation(turn);
        e.addComponent<BoxCollider>().size = size;
        return live(e);
    }
    // Reaches from -20 to 20 in x and z, well beyond the walks in the cases below. Its top is at
    // `kFloorTop`.
    void floor() { box("Floor", {0, 0, 0}, {40, 1, 40}); }
    // A slab turned about z by `degrees`, its top face rising along +x from the floor at x0.
    void ramp(float degrees, float x0, float length = 8) {
        const float a = glm::radians(degrees), thick = 0.4f;
        // The middle of the top face: half the length up the slope from the foot at (x0,
        // kFloorTop). For `ramp(25, 1)` that is x = 1 + 4 cos 25 = 4.63 and y = 0.5 + 4 sin 25 =
        // 2.19.
        const Vec3 topCentre(x0 + length / 2 * std::cos(a), kFloorTop + length / 2 * std::sin(a),
                             0);
        // The normal of the sloped face. A box is placed by its centre, so the centre goes half
        // the thickness back along this normal; moving it straight down instead would shift the
        // face off the foot.
        const Vec3 up(-std::sin(a), std::cos(a), 0);
        box("Ramp", topCentre - up * (thick / 2), {length, thick, 6},
            glm::angleAxis(a, Vec3(0, 0, 1)));
    }
    // Leaves the controller's fields at their defaults, a radius of 0.5 and a height of 2, which
    // the expected positions are worked out from. A test that wants another size changes the
    // returned controller.
    CharacterController& walker(Vec3 at, const std::string& name = "Walker") {
        Entity& e = make(name, at);
        CharacterController& c = e.addComponent<CharacterController>();
        live(e);
        return c;
    }
    // Advances the physics world alone: it moves no walker and calls no component's physics step,
    // so tests pair it with `Move` themselves.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            physicsWorld.step(kStep);
    }
};

// --- Moves through a small world -----------------------------------------------------------

struct MoveCase {
    const char* name;
    // Adds to the floor, which the test has already built when this is called.
    std::function<void(Character&)> scenery;
    Vec3 start;
    // A distance per move, not a speed: 0.1 over 40 moves asks for 4 metres.
    Vec3 motion; // every step
    int steps;
    Vec3 expected;
    // Allowed error for each axis separately, since sliding and slopes are less exact along some
    // axes than others.
    Vec3 tolerance;
    // What the last move alone reports; contacts met earlier on the way are not in it.
    CollisionFlags lastFlags;
    bool groundedAlong = false; // grounded after every move once it has landed
};

class CharacterMove : public Character, public ::testing::WithParamInterface<MoveCase> {};

// Repeats the same motion, with one world step after each move, and judges the final position and
// the last move's flags. Where a case asks for it, contact with the ground is also checked on the
// way, so a walker that hops over a slope or step fails even if it ends in the right place.
TEST_P(CharacterMove, EndsWhereTheWorldLetsIt) {
    const MoveCase& c = GetParam();
    floor();
    c.scenery(*this);
    CharacterController& walker = this->walker(c.start);
    bool landed = false;
    CollisionFlags flags = CF::None;
    for (int i = 0; i < c.steps; ++i) {
        flags = walker.Move(c.motion);
        // Tested before `landed` is updated, so the check starts with the move after the first
        // contact and a fall at the start is allowed.
        if (c.groundedAlong && landed) {
            ASSERT_TRUE(walker.isGrounded()) << "step " << i << " at " << walker.worldCenter().x
                                             << ", " << walker.worldCenter().y;
        }
        landed = landed || walker.isGrounded();
        steps(1);
    }
    const Vec3 at = walker.entity().position();
    EXPECT_NEAR(at.x, c.expected.x, c.tolerance.x);
    EXPECT_NEAR(at.y, c.expected.y, c.tolerance.y);
    EXPECT_NEAR(at.z, c.expected.z, c.tolerance.z);
    EXPECT_EQ(flagNames(flags), flagNames(c.lastFlags));
    // The controller must keep the same flags that the move returned.
    EXPECT_EQ(walker.collisionFlags(), flags);
}

const auto nothing = [](Character&) {};
// A default capsule stops with its centre one radius before the face: 1.9 - 0.5 = 1.4.
const auto wallAtX2 = [](Character& w) { w.box("Wall", {2, 2, 0}, {0.2f, 4, 40}); }; // face 1.9
// The small downward part presses the walker onto the ground at every move, which is why the
// walking cases expect `Below` as well as any side contact.
const Vec3 kWalk(0.1f, -0.02f, 0);
const Vec3 kTight(0.02f);

// Expected places come from the geometry. The free move adds 20 times (0.1, 0.05, -0.1) to (0, 10,
// 0) and gives (2, 11, -2). Under the ceiling at 3.9 the centre stops one half height lower, at
// 2.9. Walking down the ramp covers 70 times 0.1, from 4.8 to -2.2. Blocked cases ask for more
// distance than there is room for, so stopping short is the result being tested.
INSTANTIATE_TEST_SUITE_P(
    Character, CharacterMove,
    ::testing::Values(
        MoveCase{"falls_onto_the_floor",
                 nothing,
                 {0, 4, 0},
                 {0, -0.1f, 0},
                 40,
                 {0, kStandY, 0},
                 kTight,
                 CF::Below},
        // Nothing to stop it: a free move is exact.
        MoveCase{"moves_freely_in_the_air",
                 nothing,
                 {0, 10, 0},
                 {0.1f, 0.05f, -0.1f},
                 20,
                 {2, 11, -2},
                 Vec3(1e-4f),
                 CF::None},
        MoveCase{"stays_on_the_floor_without_moving",
                 nothing,
                 {0, kStandY + 0.005f, 0},
                 Vec3(0),
                 5,
                 {0, kStandY + 0.005f, 0},
                 Vec3(1e-4f),
                 CF::Below},
        MoveCase{"walks_into_a_wall_and_stops_flush",
                 wallAtX2,
                 {0, kStandY, 0},
                 kWalk,
                 40,
                 {1.4f, kStandY, 0},
                 kTight,
                 CF::Below | CF::Sides},
        MoveCase{"slides_along_a_wall_met_at_an_angle",
                 wallAtX2,
                 {0, kStandY, 0},
                 {0.1f, -0.02f, 0.1f},
                 40,
                 {1.4f, kStandY, 4},
                 Vec3(0.02f, 0.02f, 0.05f),
                 CF::Below | CF::Sides},
        MoveCase{"slides_into_the_corner_of_two_walls",
                 [](Character& w) {
                     // Both walls must hold at once: x ends at 1.9 - 0.5 = 1.4 and z at 2.9 - 0.5
                     // = 2.4, though the 60 moves ask for 6 metres along each axis. Sliding off
                     // one wall must not push the walker through the other.
                     wallAtX2(w);
                     w.box("Back", {0, 2, 3}, {40, 4, 0.2f}); // face at z = 2.9
                 },
                 {0, kStandY, 0},
                 {0.1f, -0.02f, 0.1f},
                 60,
                 {1.4f, kStandY, 2.4f},
                 kTight,
                 CF::Below | CF::Sides},
        MoveCase{"climbs_a_step_lower_than_step_offset",
                 [](Character& w) {
                     // Spans y 0.5 to 0.7 with its near face at x = 2. The walker ends at 60 times
                     // 0.05 = 3, so the climb may cost it no forward distance, and it stands 0.2
                     // higher.
                     w.box("Step", {4, kFloorTop + 0.1f, 0}, {4, 0.2f, 40});
                 },
                 {0, kStandY, 0},
                 {0.05f, -0.02f, 0},
                 60,
                 {3, kStandY + 0.2f, 0},
                 kTight,
                 CF::Below,
                 true},
        MoveCase{"is_stopped_by_a_step_higher_than_step_offset",
                 [](Character& w) {
                     // The same near face at x = 2, but 0.4 high, so the walker stops one radius
                     // before it at 1.5.
                     w.box("Step", {4, kFloorTop + 0.2f, 0}, {4, 0.4f, 40});
                 },
                 {0, kStandY, 0},
                 {0.05f, -0.02f, 0},
                 60,
                 {1.5f, kStandY, 0},
                 kTight,
                 CF::Below | CF::Sides},
        // Paving: strips turned a quarter about the up axis, lying on the floor.
        MoveCase{"walks_over_turned_strips_lying_on_the_floor",
                 [](Character& w) {
                     // After the quarter turn each strip is 0.5 wide along x and 10 long along z.
                     // Centres 0.5 apart make them meet edge to edge from x = -2.25 to 7.75. The
                     // walk from 0 to 4 crosses many joints, and catching on one would leave it
                     // short or break its contact with the ground. The tops are at 0.6, so the
                     // walker starts 0.1 above them.
                     for (int i = 0; i < 20; ++i)
                         w.box("Strip", {-2 + 0.5f * static_cast<float>(i), kFloorTop + 0.05f, 0},
                               {10, 0.1f, 0.5f},
                               glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
                 },
                 {0, kStandY + 0.2f, 0},
                 kWalk,
                 40,
                 {4, kStandY + 0.1f, 0},
                 kTight,
                 CF::Below,
                 true},
        MoveCase{"walks_up_a_ramp_within_the_slope_limit",
                 [](Character& w) { w.ramp(25, 1); },
                 {0, kStandY, 0},
                 kWalk,
                 40,
                 // on the ramp at x = 4: surface 0.5 + 3 tan 25, centre r / cos 25 + 0.5 above
                 {4,
                  kFloorTop + 3 * std::tan(glm::radians(25.0f)) +
                      0.5f / std::cos(glm::radians(25.0f)) + 0.5f,
                  0},
                 Vec3(0.02f, 0.03f, 0.02f),
                 CF::Below,
                 true},
        MoveCase{"walks_down_a_ramp_within_the_slope_limit_keeping_ground",
                 [](Character& w) { w.ramp(30, 1, 5); }, // top edge at x 5.33, y 3
                 // standing on it at x = 4.8: surface 0.5 + 3.8 tan 30, centre 1.08 above
                 {4.8f, 3.8f, 0},
                 {-0.1f, -0.02f, 0},
                 70,
                 {-2.2f, kStandY, 0},
                 Vec3(0.02f, 0.02f, 0.02f),
                 CF::Below,
                 true},
        MoveCase{"is_blocked_by_a_ramp_steeper_than_the_slope_limit",
                 [](Character& w) { w.ramp(60, 1); },
                 {-1, kStandY, 0},
                 kWalk,
                 40,
                 // the capsule's lower sphere against the slope: x = 1 - r / sin 60 + r / tan 60
                 {1 - 0.5f / std::sin(glm::radians(60.0f)) + 0.5f / std::tan(glm::radians(60.0f)),
                  kStandY, 0},
                 Vec3(0.03f, 0.02f, 0.02f),
                 CF::Below | CF::Sides},
        MoveCase{"jumps_against_a_ceiling",
                 [](Character& w) { w.box("Ceiling", {0, 4, 0}, {4, 0.2f, 4}); }, // under 3.9
                 {0, kStandY, 0},
                 {0, 0.2f, 0},
                 20,
                 {0, 2.9f, 0},
                 kTight,
                 CF::Above}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- A collider among the others -----------------------------------------------------------

TEST_F(Character, IsFoundByARayCastWhereItHasMovedInTheSameStep) {
    floor();
    CharacterController& walker = this->walker({0, kStandY, 0});
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(physicsWorld.raycast({-5, kStandY, 0}, {1, 0, 0}, hit, 10));
    EXPECT_EQ(hit.collider, &walker);
    // From x = -5 to the near side of a capsule of radius 0.5 centred at 0.
    EXPECT_NEAR(hit.distance, 4.5f, 0.005f); // Bullet's rays meet round shapes a little early
    // No world step follows this move, so the next ray finds the capsule at x = 2 only if the move
    // itself updated the collider: 7 - 0.5 = 6.5.
    walker.Move({2, 0, 0});
    ASSERT_TRUE(physicsWorld.raycast({-5, kStandY, 0}, {1, 0, 0}, hit, 10));
    EXPECT_NEAR(hit.distance, 6.5f, 0.005f);
    // A script that moves the entity itself moves the capsule too.
    walker.entity().setPosition({0, kStandY, 3});
    // The ray still runs along z = 0, now three metres from the capsule, and at y 1.5 it passes
    // clear above the floor.
    EXPECT_FALSE(physicsWorld.raycast({-5, kStandY, 0}, {1, 0, 0}, hit, 10));
    walker.entity().setActive(false);
    // Aimed at z = 3, where the walker now is, so the miss comes from its being inactive and not
    // from its position.
    EXPECT_FALSE(physicsWorld.raycast({-5, kStandY, 3}, {1, 0, 0}, hit, 10));
}

TEST_F(Character, PassesThroughATriggerThatReportsEnterAndLeave) {
    floor();
    std::vector<std::string> log;
    Entity& gate = make("Gate", {2, 1.5f, 0});
    BoxCollider& volume = gate.addComponent<BoxCollider>();
    // One metre deep in x, from 1.5 to 2.5. With a radius of 0.5 the walker overlaps it while its
    // centre is between about 1 and 3, so the walk to 5 both enters and leaves.
    volume.size = {1, 2, 2};
    volume.isTrigger = true;
    gate.addComponent<TriggerLog>().log = &log;
    live(gate);
    CharacterController& walker = this->walker({0, kStandY, 0});
    // A volume it carries (as a person carries hit zones) never reports it.
    Entity& carried = make("HitZone", {0, 0, 0}, &walker.entity());
    carried.addComponent<SphereCollider>().isTrigger = true;
    carried.addComponent<TriggerLog>().log = &log;
    live(carried);
    for (int i = 0; i < 50; ++i) {
        walker.Move(kWalk);
        steps(1);
    }
    // 50 moves of 0.1 with nothing lost: the trigger does not block or slow the walker.
    EXPECT_NEAR(walker.entity().position().x, 5, 1e-3f);
    // Matches the whole list in order, so a repeated event or a line from `HitZone` would fail it.
    EXPECT_THAT(log, ElementsAre("Gate: enter Walker", "Gate: leave Walker"));
}

TEST_F(Character, MeetsAnotherControllerAndIgnoresItsOwnChildren) {
    floor();
    walker({3, kStandY, 0}, "Other");
    CharacterController& walker = this->walker({0, kStandY, 0});
    // Things it carries do not block it.
    Entity& carried = make("Rifle", {0.8f, 0, 0}, &walker.entity());
    // Reaches beyond the capsule's radius of 0.5 in the walking direction, so if it counted as an
    // obstacle the walker would be held up by its own rifle.
    carried.addComponent<BoxCollider>().size = Vec3(0.4f);
    live(carried);
    for (int i = 0; i < 40; ++i) {
        walker.Move(kWalk);
        steps(1);
    }
    // 3 - 0.5 - 0.5 = 2, although 40 moves of 0.1 would have reached 4.
    EXPECT_NEAR(walker.entity().position().x, 2, 0.02f); // two radii from the other's axis
    EXPECT_TRUE(has(walker.collisionFlags(), CF::Sides));
}

TEST_F(Character, DynamicBodiesLandOnItAndBounceOffIt) {
    floor();
    CharacterController& walker = this->walker({0, kStandY, 0});
    Entity& crate = make("Crate", {0, 4, 0});
    crate.addComponent<BoxCollider>().size = Vec3(0.5f);
    Rigidbody& body = crate.addComponent<Rigidbody>();
    // Without this the crate could tip and roll off the round top of the capsule before its height
    // is read.
    body.constraints = RigidbodyConstraints::FreezeRotation;
    live(crate);
    // Three seconds, enough for the crate to drop and settle. The walker makes no move of its own
    // in this test, so any change in its height would come from the crate.
    steps(150);
    // The capsule's top is at 1.5 + 1 = 2.5, and half the crate adds 0.25.
    EXPECT_NEAR(crate.position().y, kStandY + 1 + 0.25f, 0.05f); // on the capsule's top
    EXPECT_NEAR(walker.entity().position().y, kStandY, 1e-4f);   // not pushed down
}

TEST_F(Character, ClimbsOutOfAFloorItWasPlacedIn) {
    floor();
    // The capsule starts 0.3 deep in the floor. The single move below asks for a little more
    // downward motion, yet it must end standing on top.
    CharacterController& walker = this->walker({0, kStandY - 0.3f, 0});
    walker.Move({0, -0.01f, 0});
    EXPECT_NEAR(walker.entity().position().y, kStandY, 0.02f);
    EXPECT_TRUE(walker.isGrounded());
}

TEST_F(Character, VelocityIsTheMoveOverTheFrameTime) {
    floor();
    CharacterController& walker = this->walker({0, kStandY, 0});
    clock.beginFrame(0.05);
    walker.Move({0.1f, 0, 0});
    // 0.1 metres in a frame of 0.05 seconds is 2 metres per second.
    EXPECT_NEAR(walker.velocity().x, 2, 1e-3f);
    // Against a wall only what it really moved counts.
    box("Wall", {1.7f, 2, 0}, {0.2f, 4, 4}); // face at 1.6: 1 m left to go
    walker.Move({2, 0, 0});
    // The centre may reach 1.6 - 0.5 = 1.1 and starts at 0.1; less a gap of 0.01 that leaves 0.99
    // metres, or 19.8 per second. The 2 metres asked for would have read 40. The tolerance of 0.4
    // stands for 0.02 metres.
    EXPECT_NEAR(walker.velocity().x, 20 * (1.1f - 0.1f - 0.01f), 0.4f);
    clock.setTimeScale(0);
    // With the time scale at zero this frame has no length, which would make a plain division of
    // distance by time fail.
    clock.beginFrame(0.05);
    walker.Move({0, 0, 0.1f});
    EXPECT_EQ(walker.velocity(), Vec3(0)); // no time passed: no speed, no division by zero
}

TEST_F(Character, ASizeChangeTakesEffectAtTheNextMove) {
    floor();
    box("Wall", {2, 2, 0}, {0.2f, 4, 4});
    CharacterController& walker = this->walker({0, kStandY, 0});
    walker.Move({3, 0, 0});
    EXPECT_NEAR(walker.entity().position().x, 1.4f, 0.02f);
    // Only the field is written, with no call to tell the controller, so the next move has to
    // notice the new size. A capsule 2 high with radius 1 is a ball that still just touches the
    // floor from the same centre.
    walker.radius = 1;
    walker.Move({0.5f, 0, 0});
    // The wall's face is at 1.9, so the larger capsule fits at 1.9 - 1 = 0.9. It moves back from
    // 1.4 even though the move asks for 0.5 forwards.
    EXPECT_NEAR(walker.entity().position().x, 0.9f, 0.03f); // pushed back out of the wall
}

// --- A controller standing still ------------------------------------------------------------

// A guard standing on its point presses down every frame and so asks the world the same
// question each time: a change under or around it changes the answer at its next press.
struct StandingCase {
    // One change made around a walker at rest and what its next press must give. The change may
    // itself move the walker or step the world, as some rows do.
    const char* name;
    // Changes the world around the standing walker; the floor's entity is given.
    std::function<void(Character&, Entity& floor, CharacterController&)> change;
    Vec3 expected; // after the next press
    Vec3 tolerance;
    CollisionFlags flags;
};

class StandingController : public Character, public ::testing::WithParamInterface<StandingCase> {};

// With no ground in reach a press sinks the walker by exactly this 0.01, which is where the
// `kStandY - 0.01f` of the falling cases comes from.
constexpr Vec3 kPress{0, -0.01f, 0};

// Brings the walker to rest, makes the change and presses once more. A controller that reuses its
// last answer for an unchanged question must drop it here; with a single press after the change,
// an answer that is one move late fails.
TEST_P(StandingController, AnswersAnewWhenTheWorldAroundItChanges) {
    Entity& floor = box("Floor", {0, 0, 0}, {40, 1, 40});
    CharacterController& walker = this->walker({0, kStandY, 0});
    // Settles any small gap first, so that the next press can be compared for exact equality.
    for (int i = 0; i < 3; ++i)
        walker.Move(kPress);
    const Vec3 rest = walker.entity().position();
    walker.Move(kPress);
    // Exact on purpose: if the presses still drifted, the question would differ each time and the
    // cases would not test a repeated one.
    ASSERT_EQ(walker.entity().position(), rest); // at rest: each press ends where it starts
    ASSERT_TRUE(walker.isGrounded());

    GetParam().change(*this, floor, walker);
    walker.Move(kPress);
    const Vec3 at = walker.entity().position(), expected = GetParam().expected,
               tolerance = GetParam().tolerance;
    EXPECT_NEAR(at.x, expected.x, tolerance.x);
    EXPECT_NEAR(at.y, expected.y, tolerance.y);
    EXPECT_NEAR(at.z, expected.z, tolerance.z);
    EXPECT_EQ(flagNames(walker.collisionFlags()), flagNames(GetParam().flags));
}

// Falling rows allow an error of 0.005, half a press, so having stayed put cannot pass for having
// fallen, and they expect no flags. In `rises_with_its_own_height` the capsule grows from 2 to 3
// about its centre, so its lower end would be 0.5 inside the floor, and the walker has to rise by
// that much.
INSTANTIATE_TEST_SUITE_P(
    Character, StandingController,
    ::testing::Values(StandingCase{"stays_when_nothing_changed",
                                   [](Character&, Entity&, CharacterController&) {},
                                   {0, kStandY, 0},
                                   kTight,
                                   CF::Below},
                      StandingCase{"stays_when_a_box_far_away_moves",
                                   [](Character& w, Entity&, CharacterController& c) {
                                       Entity& far = w.box("Far", {8, 1, 0}, Vec3(1));
                                       // Presses once with the new box in place, so the walker is
                                       // at rest in that world and the move of the box is the one
                                       // change left before the final press.
                                       c.Move(kPress);
                                       far.setPosition({9, 1, 0});
                                   },
                                   {0, kStandY, 0},
                                   kTight,
                                   CF::Below},
                      StandingCase{"climbs_onto_the_floor_raised_under_it",
                                   [](Character&, Entity& floor, CharacterController&) {
                                       // The floor's top is now at 0.7, leaving the walker 0.2
                                       // inside it.
                                       floor.setPosition({0, 0.2f, 0});
                                   },
                                   {0, kStandY + 0.2f, 0},
                                   kTight,
                                   CF::Below},
                      StandingCase{"falls_when_the_floor_is_lowered",
                                   [](Character&, Entity& floor, CharacterController&) {
                                       // The top drops to 0, half a metre below the feet, but one
                                       // press still lowers the walker by just 0.01: the
                                       // controller adds no fall of its own.
                                       floor.setPosition({0, -0.5f, 0});
                                   },
                                   {0, kStandY - 0.01f, 0},
                                   Vec3(0.005f),
                                   CF::None},
                      StandingCase{"falls_when_the_floor_goes",
                                   [](Character&, Entity& floor, CharacterController&) {
                                       floor.setActive(false);
                                   },
                                   {0, kStandY - 0.01f, 0},
                                   Vec3(0.005f),
                                   CF::None},
                      StandingCase{"falls_when_the_floor_collider_is_disabled",
                                   [](Character&, Entity& floor, CharacterController&) {
                                       // The entity stays active here; its collider alone goes.
                                       floor.getComponent<BoxCollider>()->setEnabled(false);
                                   },
                                   {0, kStandY - 0.01f, 0},
                                   Vec3(0.005f),
                                   CF::None},
                      StandingCase{"falls_when_the_floor_becomes_a_trigger",
                                   [](Character& w, Entity& floor, CharacterController&) {
                                       // The flag is set before the entity is switched off and on,
                                       // so the collider already carries it when it comes back.
                                       floor.getComponent<BoxCollider>()->isTrigger = true;
                                       floor.setActive(false);
                                       floor.setActive(true);
                                       w.steps(1);
                                   },
                                   {0, kStandY - 0.01f, 0},
                                   Vec3(0.005f),
                                   CF::None},
                      StandingCase{"is_pushed_out_of_a_crate_put_into_it",
                                   [](Character& w, Entity&, CharacterController&) {
                                       // The capsule's side is at x = 0.5, so it overlaps the
                                       // crate by 0.1 and has to go back to 0.4 - 0.5 = -0.1.
                                       // Being pushed out is not reported as a side contact:
                                       // `Below` is the one flag expected.
                                       w.box("Crate", {0.9f, 1.5f, 0}, Vec3(1)); // face at x 0.4
                                   },
                                   {-0.1f, kStandY, 0},
                                   Vec3(0.01f),
                                   CF::Below},
                      StandingCase{"falls_when_the_kinematic_platform_under_it_sinks",
                                   [](Character& w, Entity& floor, CharacterController&) {
                                       // The lift takes the floor's place with its top at the same
                                       // height, and the step lets the world run once with it
                                       // there. It then sinks by its entity's position with no
                                       // step afterwards, so the press must see the new place at
                                       // once.
                                       floor.setActive(false);
                                       Entity& lift = w.make("Lift", {0, 0, 0});
                                       lift.addComponent<BoxCollider>().size = {4, 1, 4};
                                       lift.addComponent<Rigidbody>().isKinematic = true;
                                       w.live(lift);
                                       w.steps(1);
                                       lift.setPosition({0, -0.5f, 0});
                                   },
                                   {0, kStandY - 0.01f, 0},
                                   Vec3(0.005f),
                                   CF::None},
                      StandingCase{
                          "rises_with_its_own_height",
                          [](Character&, Entity&, CharacterController& c) { c.height = 3; },
                          {0, kStandY + 0.5f, 0},
                          kTight,
                          CF::Below},
                      // Its capsule now hangs 0.3 above the floor: the press starts a fall.
                      StandingCase{"falls_once_its_centre_is_raised",
                                   [](Character&, Entity&, CharacterController& c) {
                                       c.center = {0, 0.3f, 0};
                                   },
                                   {0, kStandY - 0.01f, 0},
                                   Vec3(0.005f),
                                   CF::None}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- The motor -----------------------------------------------------------------------------

class Motor : public Character {
  protected:
    // The first frames are run before returning, so the motor is started when a test begins to set
    // its inputs and to step it.
    CharacterMotor& rig(Vec3 at) {
        Entity& e = make("Rig", at);
        e.addComponent<CharacterController>();
        CharacterMotor& m = e.addComponent<CharacterMotor>();
        live(e);
        world->runFirstFrames();
        return m;
    }
    // For each step the components' physics step runs first, then the physics world, and then
    // `each`, which therefore sees the state after both. `each` may be left out, as an empty
    // function is skipped.
    void run(int n, const std::function<void(int)>& each = {}) {
        for (int i = 0; i < n; ++i) {
            world->dispatch([](Component& c) { c.onPhysicsStep(); }, "physics step");
            physicsWorld.step(kStep);
            if (each)
                each(i);
        }
    }
};

TEST_F(Motor, JumpsOnlyFromTheGround) {
    // Starts 1.5 metres above its standing height with the jump held, so a motor that accepted a
    // jump in the air would show a rise in `ys` before the landing.
    floor();
    CharacterMotor& m = rig({0, 3, 0});
    m.inputJump = true; // held all along
    std::vector<float> ys;
    // Stays -1 until the first grounded step and keeps that step's index from then on.
    int landedAt = -1;
    run(60, [&](int i) {
        ys.push_back(m.entity().position().y);
        if (landedAt < 0 && m.grounded())
            landedAt = i;
    });
    // Guards the indexing below: -1 would mean it never landed, and 0 that there was no fall to
    // examine.
    ASSERT_GT(landedAt, 0);
    for (int i = 1; i <= landedAt; ++i)
        EXPECT_LE(ys[i], ys[i - 1] + 1e-5f) << "rose before landing, step " << i;
    // At a gravity of 20 and a jump height of 1 the take-off speed is sqrt(2 * 20 * 1) = 6.3, or
    // about 0.13 metres in one step, clear of the 0.05 asked for.
    EXPECT_GT(ys[landedAt + 1], ys[landedAt] + 0.05f); // then jumps at once
}

struct JumpCase {
    const char* name;
    float jumpHeight;
    float gravity;
};

class MotorJump : public Motor, public ::testing::WithParamInterface<JumpCase> {};

// Measures the peak from the rest height read in the world, not from `kStandY`, so a small
// standing gap does not count as jump height.
TEST_P(MotorJump, PeaksAtTheJumpHeight) {
    floor();
    CharacterMotor& m = rig({0, kStandY, 0});
    m.jumpHeight = GetParam().jumpHeight;
    m.gravity = GetParam().gravity;
    // A few steps to settle, since the jump is taken from the ground only.
    run(5);
    ASSERT_TRUE(m.grounded());
    const float rest = m.entity().position().y;
    m.inputJump = true;
    run(1);
    // Released after one step; still held, it would start another jump at each landing and the
    // walker might be in the air at the end.
    m.inputJump = false;
    float peak = rest;
    // Four seconds, longer than either flight: 2.5 metres at 9.81 takes off at 7 metres per second
    // and is down again after about 1.4 seconds.
    run(200, [&](int) { peak = std::max(peak, m.entity().position().y); });
    // Within 3 per cent of the height, so 0.075 metres for the 2.5 metre jump.
    EXPECT_NEAR(peak - rest, GetParam().jumpHeight, 0.03f * GetParam().jumpHeight);
    EXPECT_TRUE(m.grounded());
    EXPECT_NEAR(m.entity().position().y, rest, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Character, MotorJump,
                         ::testing::Values(JumpCase{"default", 1, 20},
                                           JumpCase{"high_light_gravity", 2.5f, 9.81f}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct SpeedCase {
    const char* name;
    bool canControl;
    Vec3 input;
    float boost;
    // Horizontal metres per second, which is also the distance covered in the one second the test
    // runs.
    float expectedSpeed;
};

class MotorSpeed : public Motor, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(MotorSpeed, WalksAtMaxSpeedTimesTheBoost) {
    floor();
    CharacterMotor& m = rig({0, kStandY, 0});
    m.canControl = GetParam().canControl;
    m.inputMoveDirection = GetParam().input;
    m.boostMultiplier = GetParam().boost;
    run(50); // one second
    const Vec3 at = m.entity().position();
    // Starting at x and z of 0 and running for one second, the distance equals the speed. The
    // tolerance leaves no room for a gradual start: at 6 metres per second, losing even one step
    // would cost 0.12 metres.
    EXPECT_NEAR(glm::length(Vec3(at.x, 0, at.z)), GetParam().expectedSpeed, 0.01f);
    // The speed the rig reads from the controller, measured over the step.
    const CharacterController& c = *m.entity().getComponent<CharacterController>();
    EXPECT_NEAR(glm::length(Vec3(c.velocity().x, 0, c.velocity().z)), GetParam().expectedSpeed,
                0.01f);
    EXPECT_TRUE(m.grounded());
}

// The rows share a maximum speed of 6. Boosted by 2.5 it is 15. The diagonal input (0.3536, 0,
// 0.3536) has length 0.5 and gives 3. The input (3, 0, 4) has length 5 but counts as 1, so it
// gives 6 and not 30. Without control neither input nor boost moves the walker.
INSTANTIATE_TEST_SUITE_P(
    Character, MotorSpeed,
    ::testing::Values(SpeedCase{"full_input", true, {0, 0, 1}, 1, 6},
                      SpeedCase{"boosted", true, {0, 0, 1}, 2.5f, 15},
                      SpeedCase{"half_input_diagonal", true, {0.3536f, 0, 0.3536f}, 1, 3},
                      SpeedCase{"longer_input_is_capped", true, {3, 0, 4}, 1, 6},
                      SpeedCase{"no_control", false, {0, 0, 1}, 2, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Motor, FallSpeedIsCappedAndStopsOnLanding) {
    floor();
    CharacterMotor& m = rig({0, 60, 0});
    float fastest = 0;
    // Five seconds have to cover both reaching the top speed and landing, as the checks below need
    // the two. Downward speed is negative in y, hence the sign.
    run(250, [&](int) { fastest = std::max(fastest, -m.velocity().y); });
    EXPECT_NEAR(fastest, m.maxFallSpeed, 1e-3f);
    EXPECT_TRUE(m.grounded());
    EXPECT_NEAR(m.entity().position().y, kStandY, 0.02f);
    EXPECT_LT(-m.velocity().y, 1.0f); // the fall restarts from rest on the ground
}

TEST_F(Motor, WalksOffAnEdgeAndFalls) {
    box("Ledge", {0, 5, 0}, {4, 1, 4}); // top at 5.5, edge at x = 2
    CharacterMotor& m = rig({0, 6.5f, 0});
    m.inputMoveDirection = {1, 0, 0};
    // One second of walking: it leaves the ledge after about 2 metres and keeps its forward speed
    // while falling, which takes it past x = 5. There is no floor in this test, so it cannot land
    // again.
    run(50);
    EXPECT_FALSE(m.grounded());
    // More than half a metre below its standing height of 6.5, so it is really falling and not
    // just tipping over the edge.
    EXPECT_LT(m.entity().position().y, 6.0f);
    EXPECT_GT(m.entity().position().x, 5.0f);
}

// --- Scene data ----------------------------------------------------------------------------

TEST(CharacterFields, ComponentsReflectTheirFieldsInSnakeCase) {
    // A registry of its own, filled without a world or entities: what is tested is the names that
    // scene data can use.
    ComponentRegistry r;
    registerPhysicsComponents(r);
    for (const auto& [type, fields] : std::vector<std::pair<const char*, std::vector<const char*>>>{
             {"CharacterController",
              {"radius", "height", "center", "slope_limit", "step_offset", "skin_width"}},
             {"CharacterMotor",
              {"can_control", "max_speed", "boost_multiplier", "gravity", "max_fall_speed",
               "jump_height"}}}) {
        const ComponentType* t = r.find(type);
        // Ends the test if a type is missing, as `t` is dereferenced next. The lookup after the
        // loop relies on this too, since it uses its result unchecked.
        ASSERT_NE(t, nullptr) << type;
        for (const char* f : fields)
            EXPECT_NE(t->field(f), nullptr) << type << "." << f;
    }
    // A controller is never a trigger.
    EXPECT_EQ(r.find("CharacterController")->field("is_trigger"), nullptr);
}

} // namespace
