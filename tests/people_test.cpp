// The people on foot of the car-ride levels: the pose selector, the walker, the runners that
// wait for the first shot, the person who swallows bullets, the police officer, the blast's
// particle script, and the animation starters.

#include "actors/AnimationController.h"
#include "actors/DefaultPlayAnimation.h"
#include "actors/DieAnimationPlay.h"
#include "actors/Enemy.h"
#include "actors/OnParticleCollision.h"
#include "actors/WaypointWalker.h"
#include "actors/killMeOverTime.h"
#include "actors/killingPerson.h"
#include "actors/movingPerson.h"
#include "actors/police_Shoot.h"
#include "actors/runningTowardsPoint.h"
#include "actors/runningTowardsPoint1.h"
#include "actors/runningTowardsPointForBlast.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/scene/scenes.h"
#include "platform/scene/world.h"
#include "platform/time.h"
#include "sniper/BulletShooting.h"
#include "sniper/SmoothLookAtTarget.h"
#include "support/car_ride.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;
using game::AnimationController;
using game::BulletShooting;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::TraceCapture;

// Builds small scenes in a test engine, steps them by a counted number of frames, and checks where
// each person stands, which clip plays and what was logged or heard. The base fixture supplies a
// person model, end points and the shared fire button; the derived fixtures add a path, an armed
// officer or a blast with ragdolls on top of it. Tests wire a script's fields by hand, then drive
// it through shared flags: the first-shot alert, the fire button's own flag and each person's
// alive flag. Frame counts matter, since a default frame is a sixtieth of a second and many checks
// bracket a moment from both sides.
class People : public ::testing::Test {
  protected:
    // The fire button is kept in a field because runners read the shot from that instance, while
    // other scripts read the static alert. Derived fixtures can call model() in their own
    // constructors, since this one has already finished by then.
    People() {
        auto& sound = world().createEntity("SoundPlayer");
        sound.addComponent<game::AudioController>();
        fireButton = &world().createEntity("FireButton").addComponent<BulletShooting>();
    }

    World& world() { return t.engine.world(); }

    // A person model with its pose selector and a death script that only holds the alive flag.
    Entity& model(const std::string& name, Vec3 at) {
        Entity& e = scenes::instantiate({"prefabs/person.yaml"}, at);
        e.setName(name);
        auto& poses = e.addComponent<AnimationController>();
        // The selector plays clips on whichever entity this points to, so it has to be set before
        // an index is chosen.
        poses.animate = &e;
        auto& death = e.addComponent<game::DieAnimationPlay>();
        death.setEnabled(false); // only its alive flag is read here
        return e;
    }
    static AnimationController& poses(Entity& e) { return *e.getComponent<AnimationController>(); }
    // The flag tempDieFlag is true while the person is alive. Tests clear it to kill someone
    // without running a death, as the death script itself is disabled.
    static game::PersonDeath& death(Entity& e) { return *e.getComponent<game::DieAnimationPlay>(); }
    static bool plays(Entity& e, const std::string& clip) {
        return e.getComponent<Animation>()->IsPlaying(clip);
    }
    Entity& point(Vec3 at) {
        Entity& p = world().createEntity("EndPoint");
        p.setPosition(at);
        return p;
    }
    // Both flags are raised together, because the static alert and the button's own flag are
    // separate: clearing one leaves the other as it was.
    void firstShot() {
        BulletShooting::bulletShootAlert = true;
        fireButton->bulletShootAlert2 = true;
    }

    // Declared before the engine, so it is already capturing while the engine starts and is
    // destroyed after it, still there for whatever the shutdown reports.
    TraceCapture trace;
    testing_support::TestEngine t{960, 640, testing_support::fixture("people")};
    BulletShooting* fireButton = nullptr;
};

// --- The pose selector -------------------------------------------------------------------------

struct ClipCase {
    // Names the generated test, so it must be unique in the list and hold only letters, digits and
    // underscores. The clip names contain spaces and could not serve.
    std::string name;
    int index;
    std::string clip; // empty: nothing changes
};

class PoseSelector : public People, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(PoseSelector, CrossFadesToTheClipOfItsIndex) {
    Entity& person = model("Person", {0, 0, 0});
    t.frames(1);
    // Starting from a known idle gives the later checks their meaning: a valid index must end this
    // clip, and an index outside 0 to 8 must leave it running.
    ASSERT_TRUE(plays(person, "idle"));
    poses(person).EscapeAnimations(GetParam().index);
    t.frames(30); // past the 0.3 s fade
    if (GetParam().clip.empty()) {
        EXPECT_TRUE(plays(person, "idle"));
        return;
    }
    EXPECT_TRUE(plays(person, GetParam().clip));
    // Both clips play during a cross-fade. Thirty frames are 0.5 s, so the 0.3 s fade is over and
    // the old clip must have stopped.
    EXPECT_FALSE(plays(person, "idle"));
}

INSTANTIATE_TEST_SUITE_P(People, PoseSelector,
                         ::testing::Values(ClipCase{"running", 0, "running"},
                                           ClipCase{"kneel_hands_back", 1, "neeldown_handsback"},
                                           ClipCase{"kneel_hands_up", 2, "neeldown_hands up"},
                                           ClipCase{"down_on_land", 3, "fulldown_onland"},
                                           ClipCase{"hands_up", 4, "handsup"},
                                           ClipCase{"police_draw", 5, "police gun gng to shoot"},
                                           ClipCase{"gun_idle", 6, "gun_shooting idle"},
                                           ClipCase{"surrender", 7, "surrender"},
                                           ClipCase{"jogging", 8, "jogging"},
                                           ClipCase{"below_range", -1, ""},
                                           ClipCase{"above_range", 9, ""}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// --- The walker --------------------------------------------------------------------------------

TEST_F(People, TheWalkerRaisesItsHandsOnArrivalAndStays) {
    Entity& walker = model("Walker", {0, 0, 0});
    auto& walk = walker.addComponent<game::movingPerson>();
    walk.AnimationController = &poses(walker);
    walk.EndPoint = &point({0, 0, 0.3f});
    t.frames(9); // 0.27 of the way at 0.03 a frame
    // Despite its name, StopMoving is true while the walker is still under way and turns false on
    // arrival. The tenth step of 0.03 covers the 0.3 exactly.
    EXPECT_TRUE(walk.StopMoving);
    EXPECT_NEAR(walker.position().z, 0.27f, 1e-4f);
    t.frames(1);
    EXPECT_FALSE(walk.StopMoving);
    EXPECT_LT(glm::length(walker.position() - Vec3(0, 0, 0.3f)), 1e-5f);
    // Half a second lets the fade into the hands-up clip finish before it is checked.
    t.frames(30);
    EXPECT_TRUE(plays(walker, "handsup"));
    // Moving the point later does not start it again.
    walk.EndPoint->setPosition({0, 0, 5});
    // Five more steps would carry him 0.15 further if he had started again, far outside the
    // tolerance.
    t.frames(5);
    EXPECT_LT(glm::length(walker.position() - Vec3(0, 0, 0.3f)), 1e-5f);
}

// Frames still run during the pause but must not move him: 10 steps give 0.3, the 20 paused ones
// add nothing, and 10 more give 0.6. Counting the paused frames would put him at 1.2.
TEST_F(People, TheWalkerStandsStillWhileTheGameIsPaused) {
    Entity& walker = model("Walker", {0, 0, 0});
    auto& walk = walker.addComponent<game::movingPerson>();
    walk.AnimationController = &poses(walker);
    walk.EndPoint = &point({0, 0, 3});
    t.frames(10);
    time::clock().setPaused(true);
    t.frames(20);
    EXPECT_NEAR(walker.position().z, 0.3f, 1e-4f);
    time::clock().setPaused(false);
    t.frames(10);
    EXPECT_NEAR(walker.position().z, 0.6f, 1e-4f);
}

// Arrival depends on reaching the point, not on time passing. With zero speed he stays under way
// for the whole second and never raises his hands.
TEST_F(People, AWalkerWithoutSpeedNeverArrives) {
    Entity& walker = model("Walker", {0, 0, 0});
    auto& walk = walker.addComponent<game::movingPerson>();
    walk.AnimationController = &poses(walker);
    walk.EndPoint = &point({0, 0, 1});
    walk.Speed = 0;
    t.frames(60);
    EXPECT_TRUE(walk.StopMoving);
    EXPECT_EQ(walker.position(), Vec3(0));
    EXPECT_FALSE(plays(walker, "handsup"));
}

// --- The path walker (a sniper level's person who comes out and walks a fixed way) -------------

class PathWalker : public People {
  protected:
    // A path from the origin: 3 m north on the flat, then 4 m east while stepping down 3 m
    // (a 5 m leg): 8 m in all.
    game::WaypointWalker& walker(Entity& person, float delay, float speed) {
        // The walker is given the parent entity, and its children are the points, visited in the
        // order they were created.
        Entity& path = world().createEntity("Path");
        for (const Vec3 at : {Vec3(0, 0, 3), Vec3(4, -3, 3)})
            world().createEntity("Point", &path).setPosition(at);
        auto& w = person.addComponent<game::WaypointWalker>();
        w.Waypoints = &path;
        w.StartDelay = delay;
        w.Speed = speed;
        w.standAnimation = "idle";
        w.walkAnimation = "running";
        w.alertAnimation = "handsup";
        return w;
    }
    void runFor(double seconds, double dt) {
        // Rounding matters: the quotient of two doubles can fall just under a whole number, and a
        // plain cast would then drop a frame. For example, 1.8 s in tenths must be 18 frames.
        t.frames(static_cast<int>(std::lround(seconds / dt)), dt);
    }
};

struct FrameCase {
    std::string name;
    double dt;
};

class PathWalkerFrames : public PathWalker, public ::testing::WithParamInterface<FrameCase> {};

// He arrives at the delay plus the path's length over his speed (2 + 8 / 2 = 6 s) whatever the
// frame length, so a level's clock can be set to run out as he gets there.
TEST_P(PathWalkerFrames, ArrivesAtTheDelayPlusTheWalkAndLeaves) {
    const double dt = GetParam().dt;
    Entity& person = model("Walker", {0, 0, 0});
    auto& walk = walker(person, 2, 2);
    // Stops two frames short of the 2 s delay, so that a small rounding difference in the summed
    // time cannot start the walk early.
    runFor(2 - 2 * dt, dt);
    EXPECT_EQ(person.position(), Vec3(0));
    EXPECT_TRUE(plays(person, "idle"));
    runFor(0.75 + 2 * dt, dt); // 2.75 s: 1.5 m up the first leg, give or take a frame
    EXPECT_TRUE(walk.walking());
    // The tolerance is two frames of travel at 2 m/s: 0.4 m with tenths, about 0.07 m with
    // sixtieths.
    EXPECT_NEAR(person.position().z, 1.5, 2 * 2 * dt + 1e-3);
    // The time is now 6 s less two frames, and the next call ends two frames past 6 s. The two
    // checks on the active flag therefore pin his arrival to within two frames either way.
    runFor(3.25 - 2 * dt, dt);
    EXPECT_TRUE(person.activeSelf());
    runFor(4 * dt, dt);
    EXPECT_TRUE(walk.arrived());
    EXPECT_FALSE(person.activeSelf()); // gone, into his car
    // A deactivated entity still exists and keeps its position, so it can show that he ended on
    // the last point without overshooting, even with long frames.
    EXPECT_LT(glm::length(person.position() - Vec3(4, -3, 3)), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(People, PathWalkerFrames,
                         ::testing::Values(FrameCase{"sixtieths", 1.0 / 60.0},
                                           FrameCase{"thirtieths", 1.0 / 30.0},
                                           FrameCase{"tenths", 0.1}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// Down the second leg he faces where he goes, level, and stays upright.
TEST_F(PathWalker, FacesTheWayHeGoesUpright) {
    Entity& person = model("Walker", {0, 0, 0});
    walker(person, 0, 2);
    runFor(0.5, 1.0 / 60.0);
    EXPECT_LT(glm::length(person.forward() - Vec3(0, 0, 1)), 1e-4f);
    runFor(2.5, 1.0 / 60.0); // 6 m: 3 m down the second leg
    // The leg itself points along (0.8, -0.6, 0). Facing exactly +x shows that the drop is left
    // out of his heading, while the height check below shows that he does descend: 3 of 5 m along
    // the leg is 1.8 m down.
    EXPECT_LT(glm::length(person.forward() - Vec3(1, 0, 0)), 1e-4f);
    EXPECT_LT(glm::length(person.up() - Vec3(0, 1, 0)), 1e-4f);
    EXPECT_NEAR(person.position().y, -3 * 3 / 5.f, 1e-3f);
    EXPECT_TRUE(plays(person, "running"));
}

// The shot changes his clip, not his pace: he is where the walk alone puts him.
TEST_F(PathWalker, TheFirstShotChangesTheClipNotThePace) {
    Entity& person = model("Walker", {0, 0, 0});
    walker(person, 0, 1.5f);
    runFor(1, 1.0 / 60.0);
    EXPECT_TRUE(plays(person, "running"));
    // Set between two stretches of the same walk, so the position after 3 s at 1.5 m/s can be
    // compared with an undisturbed walk. He has 1.5 m of the 5 m leg behind him, a share of 0.3,
    // which gives (1.2, -0.9, 3).
    game::Enemy::isAlert = 1;
    runFor(2, 1.0 / 60.0); // 4.5 m: 1.5 m down the second leg
    EXPECT_TRUE(plays(person, "handsup"));
    EXPECT_LT(glm::length(person.position() - Vec3(1.2f, -0.9f, 3)), 1e-3f);
    // The flag is static and outlives this test's objects, so it is put back for whatever runs
    // next. The checks above are EXPECT, not ASSERT, so a failed one still reaches this line.
    game::Enemy::isAlert = 0;
}

// One who stays at the end (two meeting at a bench) stands there in his waiting clip, and
// panics on the spot once the first shot is heard.
TEST_F(PathWalker, OneWhoStaysAtTheEndStandsThereAndPanicsThereOnceAlerted) {
    Entity& person = model("Walker", {0, 0, 0});
    auto& walk = walker(person, 0, 2);
    walk.VanishAtEnd = false;
    // At 2 m/s the 8 m path takes 4 s, which leaves half a second for the change from the walking
    // clip to the waiting one.
    runFor(4.5, 1.0 / 60.0);
    EXPECT_TRUE(walk.arrived());
    EXPECT_TRUE(person.activeSelf());
    EXPECT_TRUE(plays(person, "idle"));
    EXPECT_FALSE(plays(person, "running"));
    game::Enemy::isAlert = 1;
    runFor(1, 1.0 / 60.0);
    EXPECT_TRUE(plays(person, "handsup"));
    EXPECT_FALSE(plays(person, "idle"));
    EXPECT_LT(glm::length(person.position() - Vec3(4, -3, 3)), 1e-4f);
    game::Enemy::isAlert = 0;
}

// A path with no points is a content fault: said once, naming the person, and he stays in.
TEST_F(PathWalker, APathWithoutPointsIsSaidAndHeStaysPut) {
    Entity& person = model("Walker", {0, 0, 0});
    // Added directly rather than through walker(), which would give him a path with points.
    auto& walk = person.addComponent<game::WaypointWalker>();
    walk.Waypoints = &world().createEntity("EmptyPath");
    runFor(1, 1.0 / 60.0);
    EXPECT_EQ(person.position(), Vec3(0));
    EXPECT_TRUE(person.activeSelf());
    // Sixty frames have passed, so one error means the fault is not repeated on each frame. ASSERT
    // stops the test here if the list is empty, before its first element is read.
    ASSERT_EQ(trace.errors().size(), 1u);
    EXPECT_THAT(trace.errors()[0], ::testing::HasSubstr("Walker"));
}

// --- The exit runners --------------------------------------------------------------------------

struct RunnerCase {
    std::string name;
    bool physicsSteps; // runningTowardsPoint; else runningTowardsPoint1
    // True makes the runner deactivate itself at the exit; false makes it stay there and kneel.
    bool vanishes;
};

class ExitRunner : public People, public ::testing::WithParamInterface<RunnerCase> {
  protected:
    // Both runner types share the base class, so one wiring serves all four cases. The script is
    // added first and its fields filled before the next frame runs.
    game::Runner& runner(Entity& person, Entity& exit) {
        game::Runner* r = nullptr;
        if (GetParam().physicsSteps)
            r = &person.addComponent<game::runningTowardsPoint>();
        else
            r = &person.addComponent<game::runningTowardsPoint1>();
        r->EndPoint = &exit;
        r->AnimationControllerScript = &poses(person);
        r->DieAnimationPlayScript = &death(person);
        r->BulletShootingScript = fireButton;
        r->RunningPersonSelection = GetParam().vanishes;
        return *r;
    }
};

TEST_P(ExitRunner, WaitsForTheFirstShotThenRunsToItsExit) {
    Entity& person = model("Runner", {0, 0, 0});
    runner(person, point({0, 0, 2}));
    t.frames(30);
    EXPECT_EQ(person.position(), Vec3(0)); // no shot yet
    firstShot();
    t.frames(3);
    // Two units at 0.09 a step take 23 steps, so after three frames he must be on his way but not
    // there yet.
    const float early = person.position().z;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 2);
    t.frames(60); // 0.09 a step reaches 2 units within a second either way
    if (GetParam().vanishes) {
        EXPECT_FALSE(person.activeSelf());
        return;
    }
    EXPECT_TRUE(person.activeSelf());
    EXPECT_LT(glm::length(person.position() - Vec3(0, 0, 2)), 1e-5f);
    EXPECT_TRUE(plays(person, "neeldown_handsback"));
}

TEST_P(ExitRunner, AKilledRunnerStaysWhereItFell) {
    Entity& person = model("Runner", {0, 0, 0});
    // The exit is 20 units off, over 220 steps away. He is therefore still running when he is
    // killed and could not have stopped merely by arriving.
    runner(person, point({0, 0, 20}));
    firstShot();
    t.frames(5);
    death(person).tempDieFlag = false;
    const Vec3 fell = person.position();
    t.frames(60);
    EXPECT_EQ(person.position(), fell);
    EXPECT_TRUE(person.activeSelf());
}

INSTANTIATE_TEST_SUITE_P(People, ExitRunner,
                         ::testing::Values(RunnerCase{"physics_step_vanishes", true, true},
                                           RunnerCase{"physics_step_kneels", true, false},
                                           RunnerCase{"frame_vanishes", false, true},
                                           RunnerCase{"frame_kneels", false, false}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// --- The blast runners -------------------------------------------------------------------------

TEST_F(People, TheFirstBlastRunnerToArriveHaltsTheOthers) {
    auto& blast = world().createEntity("Blast").addComponent<game::OnParticleCollision>();
    // Both runners get the same fire button and blast script; that sharing is what lets one
    // runner's arrival stop the other.
    const auto runner = [&](const std::string& name, float distance) -> Entity& {
        Entity& e = world().createEntity(name);
        auto& r = e.addComponent<game::runningTowardsPointForBlast>();
        r.EndPoint = &point({0, 0, distance});
        r.BulletShootingScript = fireButton;
        r.OnParticleCollisionScript = &blast;
        r.Speed = 0.1f;
        return e;
    };
    Entity& near = runner("Near", 1);
    Entity& far = runner("Far", 10);
    t.frames(1);
    firstShot();
    t.frames(4); // 0.8 units at two steps of 0.1 a frame
    EXPECT_NEAR(near.position().z, 0.8f, 1e-4f);
    EXPECT_NEAR(far.position().z, 0.8f, 1e-4f);
    // The fifth frame brings the near runner to 1.0. It deactivates itself and clears the fire
    // button's flag, which the far runner needs to keep going.
    t.frames(1);
    EXPECT_FALSE(near.activeSelf());
    EXPECT_FALSE(fireButton->bulletShootAlert2);
    // Read back rather than calculated: whether the far runner still moved in that frame depends
    // on which of the two was updated first.
    const Vec3 halted = far.position();
    t.frames(20);
    EXPECT_EQ(far.position(), halted);
    EXPECT_TRUE(far.activeSelf());
}

TEST_F(People, TheBlastScriptsFlagHoldsItsRunnersStill) {
    auto& blast = world().createEntity("Blast").addComponent<game::OnParticleCollision>();
    // With the flag set before the shot, the runner ignores the alert. Thirty frames at 0.2 each
    // would otherwise take it well past its point at 1.
    blast.FlagForRunningScript = true;
    Entity& e = world().createEntity("Runner");
    auto& r = e.addComponent<game::runningTowardsPointForBlast>();
    r.EndPoint = &point({0, 0, 1});
    r.BulletShootingScript = fireButton;
    r.OnParticleCollisionScript = &blast;
    r.Speed = 0.1f;
    t.frames(1);
    firstShot();
    t.frames(30);
    EXPECT_EQ(e.position(), Vec3(0));
    EXPECT_TRUE(e.activeSelf());
}

// --- The person who swallows bullets -----------------------------------------------------------

TEST_F(People, KillingPersonSwallowsBulletsAndTakesTheFirstShotAlert) {
    Entity& person = model("Bodyguard", {0, 0, 0});
    auto& guard = person.addComponent<game::killingPerson>();
    t.frames(1);
    // Spawned away from the person, so contact is simulated by the direct calls below and does not
    // depend on the physics.
    Entity& bullet = scenes::instantiate({"prefabs/bullet.yaml"}, {9, 9, 9});
    bullet.setTag("bullet");
    Entity& other = scenes::instantiate({"prefabs/bullet.yaml"}, {9, 9, 9});
    other.setName("Stone");
    // A Ref tests false once its entity is destroyed, whereas the plain reference would dangle
    // after the next frame.
    Ref<Entity> shot = &bullet;
    guard.onTriggerEnter(*bullet.getComponent<Collider>());
    guard.onTriggerEnter(*other.getComponent<Collider>());
    t.frames(1);
    EXPECT_FALSE(shot);
    EXPECT_NE(world().findByName("Stone"), nullptr);
    // Swallowing a bullet does not kill him: his alive flag is still set.
    EXPECT_TRUE(death(person).tempDieFlag);
    EXPECT_THAT(trace.devLines(), IsEmpty());

    BulletShooting::bulletShootAlert = true;
    t.frames(1);
    // The person takes the alert by clearing the static flag. That is also why his name is logged
    // once and not again in the five frames that follow.
    EXPECT_FALSE(BulletShooting::bulletShootAlert);
    EXPECT_THAT(trace.devLines(), ElementsAre("Bodyguard"));
    EXPECT_GE(guard.randomNumber, 1);
    EXPECT_LE(guard.randomNumber, 5);
    t.frames(5);
    EXPECT_THAT(trace.devLines(), ElementsAre("Bodyguard"));
}

// --- The police officer ------------------------------------------------------------------------

class PoliceOfficer : public People {
  protected:
    // The muzzle is a child of the officer and is placed in his local space before he is moved and
    // turned, so it follows him and ends up facing +x too.
    PoliceOfficer() : officer(model("Officer", {0, 0, 0})) {
        muzzle = &world().createEntity("Muzzle", &officer);
        muzzle->setLocalPosition({0.2f, 1.4f, 0.5f});
        officer.setPosition({30, 0, -40});  // far from the origin: the shot must not care
        officer.setEulerAngles({0, 90, 0}); // facing +x
        shoot = &officer.addComponent<game::police_Shoot>();
        shoot->AnimationController1 = &poses(officer);
        shoot->DieAnimationPlayscript = &death(officer);
        shoot->YeildTime = 1;
        shoot->bulletTemplate = {"prefabs/bullet.yaml"};
        shoot->BulletSpawn = muzzle;
    }
    // Looks among the root entities by name, so it finds bullets spawned without a parent. The
    // pointers are borrowed from the world and hold only as long as those entities live.
    std::vector<Entity*> bullets() {
        std::vector<Entity*> found;
        for (const auto& root : world().roots())
            if (root->name() == "Bullet")
                found.push_back(root.get());
        return found;
    }

    Entity& officer;
    Entity* muzzle = nullptr;
    game::police_Shoot* shoot = nullptr;
};

TEST_F(PoliceOfficer, DrawsAfterHisWaitAndFiresWhereHisMuzzlePoints) {
    t.frames(1);
    EXPECT_FALSE(shoot->flagToStopUpdate);
    // The tag is put on the template ahead of the shot, so the spawned copy carries it from the
    // start. After firing, the template reads "Untagged" again while the bullet keeps its tag.
    EXPECT_EQ(scenes::templateTag(shoot->bulletTemplate), "bullet");
    // That makes 56 frames, about 0.93 s, just short of his one-second wait.
    t.frames(55);
    EXPECT_FALSE(plays(officer, "police gun gng to shoot"));
    t.frames(10); // past one second: he draws
    EXPECT_TRUE(plays(officer, "police gun gng to shoot"));
    EXPECT_THAT(bullets(), IsEmpty());
    // At 91 frames, about 1.52 s, both the wait and the draw are over, as they end together at 1.4
    // s.
    t.frames(25); // past the 0.4 s draw: one shot
    const auto fired = bullets();
    ASSERT_EQ(fired.size(), 1u);
    Entity& bullet = *fired.front();
    EXPECT_EQ(bullet.tag(), "bullet");
    EXPECT_EQ(scenes::templateTag(shoot->bulletTemplate), "Untagged");
    EXPECT_THAT(trace.soundKeys(), ElementsAre(0));
    t.frames(2);
    const Vec3 v = bullet.getComponent<Rigidbody>()->velocity();
    // Checked first because normalizing a zero velocity would give no usable direction. The bound
    // of 0.999 below allows the shot to stray by about 2.5 degrees.
    ASSERT_GT(glm::length(v), 1);
    EXPECT_GT(glm::dot(glm::normalize(v), muzzle->forward()), 0.999f);
    t.frames(120);
    EXPECT_EQ(bullets().size(), 1u); // one bullet only
}

struct KillCase {
    std::string name;
    // Chooses the phase in which he dies: 30 frames are 0.5 s, inside the wait; 70 are about 1.17
    // s, after the draw has begun at 1 s and before the shot at 1.4 s.
    int framesBeforeTheKill;
    bool draws;
};

class KilledOfficer : public PoliceOfficer, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledOfficer, NeverFiresOnceShot) {
    t.frames(GetParam().framesBeforeTheKill);
    death(officer).tempDieFlag = false;
    t.frames(120);
    EXPECT_THAT(bullets(), IsEmpty());
    // Killed in the draw, he keeps the drawing clip, because the disabled death script puts no
    // other clip in its place. Killed in the wait, he never starts it.
    EXPECT_EQ(plays(officer, "police gun gng to shoot"), GetParam().draws);
    EXPECT_THAT(trace.soundKeys(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(People, KilledOfficer,
                         ::testing::Values(KillCase{"during_the_wait", 30, false},
                                           KillCase{"during_the_draw", 70, true}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// --- The blast's particles ---------------------------------------------------------------------

class BlastParticles : public People {
  protected:
    BlastParticles() {
        blast = &world().createEntity("Blast").addComponent<game::OnParticleCollision>();
        // Seconds between a listed person being hit and the check that looks for ragdolls still
        // inactive.
        blast->givingTime = 1;
        for (const char* name : {"Narin", "Driver"}) {
            Entity& person = model(name, {0, 0, 0});
            person.setTag("PersonsKill");
            Entity& ragdoll = world().createEntity(std::string(name) + "Ragdoll");
            // The ragdoll's tag equals the person's name, which is how a hit finds the ragdoll to
            // activate. It starts inactive, so an active one later counts as a person down.
            ragdoll.setTag(name);
            ragdoll.setActive(false);
            blast->RagdollActivate.emplace_back(&ragdoll);
        }
    }
    // Dereferences the lookup unchecked, so pass only names that the constructor created.
    Entity& person(const std::string& name) { return *world().findByName(name); }
    game::OnParticleCollision* blast = nullptr;
};

TEST_F(BlastParticles, EveryoneDownWithinTheTimeClearsTheBlast) {
    t.frames(1);
    blast->onParticleHit(person("Narin"));
    EXPECT_TRUE(blast->RagdollActivate[0]->activeSelf());
    EXPECT_FALSE(person("Narin").getComponent<Animation>()->isPlaying());
    t.frames(30);
    blast->onParticleHit(person("Driver"));
    blast->onParticleHit(person("Driver")); // every particle plays the sound
    // Two seconds after the last hit, the one-second checks are over. Both ragdolls were active
    // within the first second, so the spoiled flag stays false.
    t.frames(120);
    EXPECT_FALSE(blast->checkingBlast);
    EXPECT_FALSE(blast->FlagForLevelLexture);
    EXPECT_THAT(trace.soundKeys(), ElementsAre(1, 1, 1));
}

TEST_F(BlastParticles, ASurvivorAtTheFirstCheckSpoilsTheBlastForGood) {
    t.frames(1);
    blast->onParticleHit(person("Narin"));
    // About 1.17 s after the first hit, the check has run with one ragdoll missing. The later hit
    // brings a further check that finds everyone down, but it does not take the spoiled flag back.
    t.frames(70); // the first check has found the driver's ragdoll inactive
    EXPECT_TRUE(blast->FlagForLevelLexture);
    blast->onParticleHit(person("Driver"));
    t.frames(70);
    EXPECT_FALSE(blast->checkingBlast);
    EXPECT_TRUE(blast->FlagForLevelLexture);
}

TEST_F(BlastParticles, OnlyPeopleMarkedToBeKilledReact) {
    Entity& bystander = model("Bystander", {0, 0, 0});
    Entity& unlisted = model("Unlisted", {0, 0, 0});
    unlisted.setTag("PersonsKill");
    t.frames(1);
    blast->onParticleHit(bystander);
    EXPECT_TRUE(bystander.getComponent<Animation>()->isPlaying());
    EXPECT_THAT(trace.soundKeys(), IsEmpty());
    blast->onParticleHit(unlisted); // stopped and heard, but no ragdoll and no check
    t.frames(120);
    EXPECT_FALSE(unlisted.getComponent<Animation>()->isPlaying());
    EXPECT_THAT(trace.soundKeys(), ElementsAre(1));
    // Still at its starting value, since no check has run. In the tests above it turns false once
    // a check finds all the ragdolls active.
    EXPECT_TRUE(blast->checkingBlast);
    EXPECT_FALSE(blast->FlagForLevelLexture);
}

// --- Effects and animation starters ------------------------------------------------------------

TEST_F(People, KillMeOverTimeRemovesItsEntityAfterThreeSeconds) {
    Entity& e = world().createEntity("Blood");
    e.addComponent<game::killMeOverTime>();
    Ref<Entity> blood = &e;
    // 170 frames are about 2.83 s and the 20 after them reach about 3.17 s, so the removal is
    // caught between the two.
    t.frames(170);
    EXPECT_TRUE(blood);
    t.frames(20);
    EXPECT_FALSE(blood);
}

TEST_F(People, TheMarkerArrowFollowsTheTargetCameraUntilTheDeathZoom) {
    Entity& person = model("Target", {0, 0, 0});
    Entity& cube = world().createEntity("TargetCube");
    Entity& other = world().createEntity("OtherCube");
    Entity& arrow = world().createEntity("Arrow");
    auto& aim = world().createEntity("TargetCamera").addComponent<game::SmoothLookAtTarget>();
    aim.setEnabled(false); // only its target is read here
    auto& starter = person.addComponent<game::DefaultPlayAnimation>();
    starter.person = &person;
    starter.TargetCube = &cube;
    starter.AnimationControllerScript = &poses(person);
    starter.SmoothLookAtTargetScript = &aim;
    starter.DieANimationPlayScript = &death(person);
    starter.ArrowEnablingEntity = &arrow;
    // Index 8 is the jogging clip in the selector's table.
    starter.AnimationSelection = 8;

    aim.target = &other;
    t.frames(2);
    EXPECT_FALSE(arrow.activeSelf());
    aim.target = &cube;
    t.frames(1);
    EXPECT_TRUE(arrow.activeSelf());
    death(person).MakingCameraLerp = true;
    t.frames(1);
    EXPECT_FALSE(arrow.activeSelf());
    // The zoom switches ArrowEnabling off for good. Once the zoom flag is cleared, the arrow stays
    // hidden although the camera's target is still this person's cube.
    EXPECT_FALSE(starter.ArrowEnabling);
    death(person).MakingCameraLerp = false;
    t.frames(1);
    EXPECT_FALSE(arrow.activeSelf());

    // The first shot plays the chosen clip until the alert is cleared 0.2 s later.
    BulletShooting::bulletShootAlert = true;
    // Five frames are about 0.08 s, before the 0.2 s reset; ten more make 0.25 s, after it.
    t.frames(5);
    EXPECT_TRUE(BulletShooting::bulletShootAlert);
    t.frames(10);
    EXPECT_FALSE(BulletShooting::bulletShootAlert);
    // Gives the cross-fade time to finish, and shows that the clip goes on playing after the alert
    // has been cleared.
    t.frames(20);
    EXPECT_TRUE(plays(person, "jogging"));
}

} // namespace
