// The rifle rig apart from its touch widgets: the rifle's cycle (fire, cooldown, bolt,
// reload), its magazine, bullets, alert and overlays, and the view controller's turning,
// recoil and zoom, on a rig built in code over the clips of tests/fixtures/rifle.

#include "actors/Enemy.h"
#include "platform/animation/animation.h"
#include "platform/audio.h"
#include "sniper/Crosshair.h"
#include "sniper/FPSController.h"
#include "sniper/Gun.h"
#include "sniper/GunHanddle.h"
#include "sniper/MouseLooking.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using game::FPSController;
using game::Gun;
using testing_support::TestEngine;

// One frame at 60 per second. Tests that turn frames into seconds count with it: 600 frames are 10
// s of unscaled time.
constexpr double kDt = 1.0 / 60.0;
// Slack for comparing clock readings with round durations: a sum of 1/60 steps has no exact binary
// value, so a step due at 0.8 s may read a hair less.
constexpr double kEps = 1e-4;

// Takes the place of the sound device and keeps the id and pitch of every one-shot in playing
// order, so a test can count a sound or read the pitch it was sent with. The unnamed middle
// argument is not kept.
struct RecordingAudio final : AudioDevice {
    struct Played {
        std::string id;
        float pitch;
    };
    std::vector<Played> played;
    void playOneShot(const SoundClip& clip, float, float pitch) override {
        played.push_back({clip.id, pitch});
    }
    bool silent() const override { return false; }
    // Counts exact id matches since the start of the test or the last clearing of `played`; each
    // comparison adds 0 or 1.
    int count(const std::string& id) const {
        int n = 0;
        for (const Played& p : played)
            n += p.id == id;
        return n;
    }
};

// The rig as a level holds it: the root turns, the view camera and the gun camera sit under
// it, and the rifle (with its animated model) under that.
struct Rig {
    // Plain pointers to entities and components that live in the fixture's engine. Copying a Rig
    // copies the pointers alone, so a Rig is good only as long as the fixture's `t`.
    Entity* root = nullptr;
    Entity* rifle = nullptr;
    Camera* camera = nullptr;
    Camera* gunCamera = nullptr;
    FPSController* view = nullptr;
    game::GunHanddle* handle = nullptr;
    Gun* gun = nullptr;
    AudioSource* source = nullptr;
};

// Holds one engine and one audio recorder per test. The parameterised suites below derive from it,
// so they get the same rig, counters and resets.
class Rifle : public ::testing::Test {
  protected:
    Rifle() : t(960, 640, testing_support::fixture("rifle")) {}

    void SetUp() override {
        // These are static members that outlive a single test in the process; without the reset a
        // test would start with the rifle pointer or the alert left by the one before it.
        Gun::thisInstance = nullptr;
        Gun::EnemyAlert = false; // the rifle's first frame must set it again
        game::Enemy::isAlert = 0;
        t.engine.setAudio(&audio);
    }
    // `audio` is declared after `t` and so is destroyed before it. Detaching here keeps the engine
    // from holding a dead device while it shuts down itself.
    void TearDown() override { t.engine.setAudio(nullptr); }

    // Builds the rig inactive, lets `tune` set the rifle's fields as scene data would, then
    // brings it to life and runs its first frame.
    Rig build(const std::function<void(Gun&)>& tune = {}, Vec3 rootEuler = Vec3(0)) {
        Rig r;
        r.root = &t.entity("FPSRig");
        r.root->setActive(false);
        r.root->setLocalEulerAngles(rootEuler);
        Entity& eye = t.entity("MainCamera", r.root);
        eye.setTag("MainCamera");
        eye.setLocalPosition({0, 0.6f, 0});
        eye.setLocalEulerAngles({10, 0, 0});
        r.camera = &eye.addComponent<Camera>();
        r.gunCamera = &t.entity("GunCamera", r.root).addComponent<Camera>();
        r.view = &r.root->addComponent<FPSController>();
        r.view->FPSCamera = r.camera;
        r.view->GunView = r.gunCamera;
        r.handle = &r.root->addComponent<game::GunHanddle>();
        r.handle->FPScamera = r.camera;
        r.rifle = &t.entity("Rifle", r.root);
        // The height of 0.4 is the rest height that the zoom-level test counts from: a switch
        // lowers the rifle by 1, to -0.6, and the sway brings it back.
        r.rifle->setLocalPosition({0.2f, 0.4f, 0.4f});
        t.entity("Model", r.rifle);
        auto& anim = r.rifle->addComponent<Animation>();
        anim.clips = "clips/rifle.yaml";
        anim.clip = "Idle";
        r.source = &r.rifle->addComponent<AudioSource>();
        r.gun = &r.rifle->addComponent<Gun>();
        r.gun->Bullets = {"prefabs/bullet.yaml"};
        r.gun->Shell = {"prefabs/shell.yaml"};
        r.gun->ShellSpawn = &t.entity("ShellSpawn", r.rifle);
        // Each step of the cycle gets an id of its own, so the recorder can tell a shot, the two
        // ends of the bolt and the two ends of a reload apart.
        r.gun->SoundGunFire = {"sound.shot"};
        r.gun->SoundBoltStart = {"sound.bolt"};
        r.gun->SoundBoltEnd = {"sound.button"};
        r.gun->SoundReloadStart = {"sound.reload"};
        r.gun->SoundReloadEnd = {"sound.mission"};
        r.gun->CrosshairImg = {"crosshair.hip"};
        r.gun->CrosshairZoom = {"scope.view"};
        // Fields of view by zoom index: 0 gives 20 degrees, 1 gives 10. The expected sensitivities
        // are 0.016 times these, so 0.32 and 0.16.
        r.gun->ZoomFOVLists = {20, 10};
        if (tune)
            tune(*r.gun);
        // Activation has to follow `tune`: the frame after it is the rifle's first, and it must
        // already see the tuned magazine, mode and templates.
        r.root->setActive(true);
        t.frames(1);
        return r;
    }
    // Lets the clock pass the rifle's fire-rate gate, which starts at game time 0.
    void settle() { t.frames(15); }

    // Counts what is in the world now, not what was ever spawned. The fixture's bullet and shell
    // prefabs carry the two tags used below, and a bullet whose life has run out drops from the
    // count.
    int count(const std::string& tag) {
        return static_cast<int>(t.engine.world().findWithTag(tag).size());
    }
    int bullets() { return count("TestBullet"); }
    int shells() { return count("TestShell"); }
    double now() { return t.engine.clock().gameTime(); }

    // Runs frames until `done` holds (true) or `seconds` pass (false).
    bool runUntil(const std::function<bool()>& done, double seconds) {
        // The limit is in game time, so a slowed clock needs more frames to reach it. A frame runs
        // before each check: a condition that already holds still costs one frame, and the moment
        // found can be up to one frame late. That is why the callers' upper bounds include `kDt`.
        for (double end = now() + seconds; now() < end;) {
            t.frames(1, kDt);
            if (done())
                return true;
        }
        return false;
    }

    // Null when the last frame drew nothing under that name. Tests look the element up again after
    // each frame instead of keeping the pointer across frames.
    const GuiElement* drawn(const std::string& name) { return t.engine.gui().findByName(name); }

    TestEngine t;
    RecordingAudio audio;
};

// --- The rifle's cycle -------------------------------------------------------------------------

TEST_F(Rifle, BoltActionShotCoolsDownThenCyclesTheBoltAndIsReadyAgain) {
    Rig r = build();
    settle();
    EXPECT_EQ(Gun::thisInstance.get(), r.gun);
    EXPECT_EQ(r.gun->AmmoIn, 1);

    const double shot = now();
    r.gun->Shoot();
    EXPECT_EQ(bullets(), 1);
    EXPECT_EQ(audio.count("sound.shot"), 1);
    EXPECT_EQ(r.gun->gunState, Gun::kCooldown);
    EXPECT_EQ(r.gun->AmmoIn, 0);
    EXPECT_EQ(r.gun->Clip, 30); // the bolt takes the next round from the magazine

    // A second tap during the cooldown does nothing, though the fire rate would allow it.
    t.frames(20);
    // 20 frames are 0.33 s, past the 0.2 s fire-rate gate but short of the 0.8 s cooldown, so it
    // is the state alone that refuses this shot.
    r.gun->Shoot();
    EXPECT_EQ(bullets(), 1);

    ASSERT_TRUE(runUntil([&] { return r.gun->gunState == Gun::kReady; }, 2));
    // The state steps once a frame, so the end of the 0.8 s cooldown is seen at most one frame
    // late, by about 0.817 s.
    EXPECT_GE(now() - shot, 0.8 - kEps);
    EXPECT_LE(now() - shot, 0.8 + kDt + kEps);

    // The next frame's ready step finds the chamber empty and starts the bolt.
    t.frames(1);
    ASSERT_EQ(r.gun->gunState, Gun::kBolting);
    // Both bolt times count from here and allow two frames of lateness: the case between 0.35 and
    // about 0.383 s, the closed bolt between 0.9 and about 0.933 s.
    const double boltStart = now();
    // The round leaves the magazine as the bolt starts, while the full chamber is checked further
    // down, once the bolt has closed.
    EXPECT_EQ(r.gun->Clip, 29);
    EXPECT_EQ(audio.count("sound.bolt"), 1);
    EXPECT_EQ(shells(), 0);

    // The case flies out once the bolt clip passes BoltTime, once per cycle.
    ASSERT_TRUE(runUntil([&] { return shells() > 0; }, 2));
    EXPECT_GE(now() - boltStart, 0.35 - kEps);
    EXPECT_LE(now() - boltStart, 0.35 + 2 * kDt);
    r.gun->Shoot(); // still bolting
    EXPECT_EQ(bullets(), 1);

    ASSERT_TRUE(runUntil([&] { return r.gun->gunState == Gun::kReady; }, 2));
    EXPECT_GE(now() - boltStart, 0.9 - kEps);
    EXPECT_LE(now() - boltStart, 0.9 + 2 * kDt);
    EXPECT_EQ(r.gun->AmmoIn, 1);
    EXPECT_EQ(shells(), 1);
    EXPECT_EQ(audio.count("sound.button"), 1); // bolt closed

    r.gun->Shoot();
    EXPECT_EQ(bullets(), 2);
}

// One row: the rifle's mode and ammunition before the shot, then what is expected of it. The
// `After` counts are read once the whole cycle is over, not straight after the shot.
struct MagazineCase {
    const char* name;
    bool semiAuto;
    int clip, ammoIn;
    bool infinity;
    int pack;
    // Read directly after Shoot() with no frame in between, so it is the state that the shot
    // itself sets. It holds one of Gun's state constants.
    int stateAfterShot;
    int clipAfter, ammoInAfter, packAfter;
    // Whether a round is left to fire after the cycle. It also decides if the final state can be
    // checked, as a rifle with no rounds does not settle in one state.
    bool firesAgain;
};

// Rifle is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class RifleMagazine : public Rifle, public ::testing::WithParamInterface<MagazineCase> {};

TEST_P(RifleMagazine, LastRoundReloadsFromTheReserveAsItAllows) {
    const MagazineCase& c = GetParam();
    Rig r = build([&](Gun& g) {
        g.SemiAuto = c.semiAuto;
        g.Clip = c.clip;
        g.AmmoIn = c.ammoIn;
        g.InfinityAmmo = c.infinity;
        g.AmmoPack = c.pack;
    });
    settle();
    r.gun->Shoot();
    EXPECT_EQ(bullets(), 1) << "the chambered round fires";
    EXPECT_EQ(r.gun->gunState, c.stateAfterShot);

    // 180 frames are 3 s. The longest path, a 0.8 s reload and a 0.9 s bolt, takes about 1.7 s, so
    // each row has come to rest.
    t.frames(180); // reload, bolt and cooldown are over
    if (c.firesAgain) {
        EXPECT_EQ(r.gun->gunState, Gun::kReady);
    }
    EXPECT_EQ(r.gun->Clip, c.clipAfter);
    EXPECT_EQ(r.gun->AmmoIn, c.ammoInAfter);
    EXPECT_EQ(r.gun->AmmoPack, c.packAfter);
    t.frames(1); // an empty rifle passes between ready and reload requested
    r.gun->Shoot();
    // The empty rifle alternates between two states from frame to frame. Pulling the trigger again
    // one frame later tries it in the other state too, and neither may fire.
    if (!c.firesAgain) {
        t.frames(1);
        r.gun->Shoot();
    }
    EXPECT_EQ(bullets(), c.firesAgain ? 2 : 1);
}

// Rounds are conserved when the reserve is finite. A reserve of 12 fills the magazine to 12 and
// drops to 0, then the bolt moves one round: 11 and 1. A reserve of 90 gives 30 and keeps 60, then
// 29 and 1. With infinite ammunition the reserve count stays as it was. In the semi-automatic
// last-round row the chamber is refilled before the reload, so the magazine ends at the full 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, RifleMagazine,
    ::testing::Values(
        // Straight to reload: the magazine refills, then the bolt takes its first round.
        MagazineCase{"bolt_empty_magazine_infinite", false, 0, 1, true, 0, Gun::kReloadRequested,
                     29, 1, 0, true},
        MagazineCase{"bolt_empty_magazine_no_reserve", false, 0, 1, false, 0, Gun::kReloadRequested,
                     0, 0, 0, false},
        MagazineCase{"bolt_short_reserve", false, 0, 1, false, 12, Gun::kReloadRequested, 11, 1, 0,
                     true},
        MagazineCase{"bolt_full_reserve", false, 0, 1, false, 90, Gun::kReloadRequested, 29, 1, 60,
                     true},
        // Semi-automatic: chambers at once, so the last round leaves the chamber full.
        MagazineCase{"semi_last_round", true, 1, 1, true, 0, Gun::kReloadRequested, 30, 1, 0, true},
        MagazineCase{"semi_with_rounds", true, 5, 1, false, 0, Gun::kReady, 4, 1, 0, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(Rifle, ReloadDropsTheChamberedRoundAndOnlyWhenReady) {
    Rig r = build();
    settle();
    r.gun->Reload();
    // Both counts drop inside the call, before a frame has run: the 30 rounds in the magazine are
    // given up along with the chambered one. The reload itself starts with the next frame, which
    // picks up the request.
    EXPECT_EQ(r.gun->AmmoIn, 0);
    EXPECT_EQ(r.gun->Clip, 0);
    EXPECT_EQ(r.gun->gunState, Gun::kReloadRequested);
    t.frames(1);
    EXPECT_EQ(r.gun->gunState, Gun::kReloading);
    EXPECT_EQ(audio.count("sound.reload"), 1);
    const double reloadStart = now();

    // Full at 80 % of the reload clip, then the bolt chambers the first round.
    ASSERT_TRUE(runUntil([&] { return r.gun->gunState == Gun::kReady; }, 2));
    EXPECT_GE(now() - reloadStart, 0.8 - kEps);
    EXPECT_LE(now() - reloadStart, 0.8 + 2 * kDt);
    EXPECT_EQ(r.gun->Clip, 30);
    EXPECT_EQ(audio.count("sound.mission"), 1);
    // The reload ended in kReady with the chamber still empty, so the state does not tell whether
    // the rifle can fire. Waiting for `AmmoIn` does.
    ASSERT_TRUE(runUntil([&] { return r.gun->AmmoIn == 1; }, 2));
    EXPECT_EQ(r.gun->Clip, 29);

    // Not while cooling down.
    t.frames(5);
    r.gun->Shoot();
    ASSERT_EQ(r.gun->gunState, Gun::kCooldown);
    // A refused reload must also leave the counts alone: the magazine stays at 29, where an
    // accepted one would have emptied it at once.
    r.gun->Reload();
    EXPECT_EQ(r.gun->gunState, Gun::kCooldown);
    EXPECT_EQ(r.gun->Clip, 29);
}

TEST_F(Rifle, SemiAutoStaysReadyAndTheFireRateGatesEveryShot) {
    Rig r = build([](Gun& g) { g.SemiAuto = true; });
    // settle() is left out here, so the first pulls of the trigger fall inside the gate and the
    // first shot shows when it opens.
    EXPECT_LT(now(), 0.2);
    std::vector<double> shots;
    while (now() < 1.5) {
        // Read right before the shot with no frame between, so a rise can come only from this
        // call, even if older bullets expire during the run.
        const int before = bullets();
        r.gun->Shoot();
        if (bullets() > before)
            shots.push_back(now());
        t.frames(1, kDt);
    }
    // With a gate of 0.2 s seen in steps of 1/60 s, shots come at most about 0.217 s apart. That
    // makes about six in 1.5 s, so five leaves some margin.
    ASSERT_GE(shots.size(), 5u);
    EXPECT_GT(shots[0], 0.2) << "the gate starts at game time 0";
    for (std::size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GT(shots[i] - shots[i - 1], 0.2);
        EXPECT_LE(shots[i] - shots[i - 1], 0.2 + kDt + kEps);
    }
    EXPECT_EQ(r.gun->gunState, Gun::kReady);
    EXPECT_EQ(r.gun->AmmoIn, 1);
    // Each shot refills the chamber from the magazine at once, so six shots would leave 24 in the
    // magazine and one in the chamber.
    EXPECT_EQ(r.gun->Clip, 30 - static_cast<int>(shots.size()));
    // Each semi-automatic shot throws its case at once.
    EXPECT_EQ(shells(), static_cast<int>(shots.size()));
}

TEST_F(Rifle, SwitchedOffRifleNeitherFiresNorZoomsNorCycles) {
    Rig r = build();
    settle();
    // While off, the calls return without effect instead of being kept for later: neither a bullet
    // nor a zoom step appears.
    r.gun->Active = false;
    r.gun->Shoot();
    r.gun->ZoomDelta(1);
    EXPECT_EQ(bullets(), 0);
    EXPECT_EQ(r.gun->IndexZoom, 0);
    r.gun->Active = true;
    r.gun->Shoot();
    r.gun->Active = false; // as the mission's end does
    const Vec3 held = r.rifle->localPosition();
    // 2 s, far beyond the 0.8 s cooldown. If the rifle still stepped, it would by now have left
    // kCooldown and started the bolt.
    t.frames(120);
    EXPECT_EQ(r.gun->gunState, Gun::kCooldown) << "no state step while off";
    EXPECT_EQ(r.rifle->localPosition(), held) << "no sway while off";
    EXPECT_TRUE(r.rifle->activeSelf()) << "left visible, only inert";
}

// --- Bullets and the guards' alert -------------------------------------------------------------

TEST_F(Rifle, BulletsLeaveTheViewAlongItsAimPlusTheOffsetAndExpire) {
    Rig r = build(
        [](Gun& g) {
            g.BulletNum = 3;
            g.Offset = {5, -3};
            g.LifeTimeBullet = 0.5f;
        },
        {0, 30, 0});
    settle();
    // Eye and aim are read before the shot, because its recoil turns the view from the next frame
    // on.
    const Vec3 eye = r.camera->entity().position();
    const Vec3 aim = r.camera->entity().forward();
    ASSERT_GT(std::abs(aim.x), 0.3f) << "the rig is turned, so world and view axes differ";
    r.gun->Shoot();
    const auto spawned = t.engine.world().findWithTag("TestBullet");
    ASSERT_EQ(spawned.size(), 3u);
    // The offset counts in thousandths and is added along the world's axes, not the view's: (5,
    // -3) adds (0.005, -0.003, 0) before normalising. On this turned rig, adding it along the
    // view's axes would miss by far more than the 1e-5 allowed below.
    const Vec3 expected = glm::normalize(aim + 0.001f * Vec3(5, -3, 0));
    // The three bullets of one shot share the same start and direction; there is no spread between
    // them.
    for (const Entity* b : spawned) {
        EXPECT_LT(glm::length(b->position() - eye), 1e-4f);
        EXPECT_LT(glm::length(b->forward() - expected), 1e-5f);
        EXPECT_GT(glm::length(b->forward() - aim), 3e-3f) << "the offset shows";
    }
    // About 27 frames, just short of the 0.5 s life, which is 30 frames. The six that follow carry
    // the bullets past it.
    t.frames(static_cast<int>(0.45 / kDt));
    EXPECT_EQ(bullets(), 3);
    t.frames(6);
    EXPECT_EQ(bullets(), 0);
}

// The conditions of an alert: the rifle's own flag and a bullet template. Both have to be there
// for the expected value to be 1.
struct AlertCase {
    const char* name;
    bool checkAnimationFlag;
    bool withBullets;
    int alertAfterFirstShot;
};

class RifleAlert : public Rifle, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(RifleAlert, OnlyTheFirstAlertingShotOfALevelWakesTheGuards) {
    const AlertCase& c = GetParam();
    Rig r = build([&](Gun& g) {
        g.SemiAuto = true;
        g.CheckAnimationFlag = c.checkAnimationFlag;
        if (!c.withBullets)
            g.Bullets = {};
    });
    EXPECT_TRUE(Gun::EnemyAlert) << "set again by the rifle's first frame";
    settle();
    r.gun->Shoot();
    EXPECT_EQ(game::Enemy::isAlert, c.alertAfterFirstShot);
    // The static flag is a permission that can be spent once: the shot that raises the guards'
    // alert clears it, and a shot that raises nothing leaves it set.
    EXPECT_EQ(Gun::EnemyAlert, c.alertAfterFirstShot == 0);

    game::Enemy::isAlert = 0; // another script clears it
    // Lets the 0.2 s gate open again, so the second shot is held back by nothing but the alert
    // rule. In the first row a renewed alert would show as 1.
    t.frames(20);
    r.gun->Shoot();
    EXPECT_EQ(game::Enemy::isAlert, 0);
}

// The last row has the flag set but nothing to spawn, and such a shot does not wake the guards.
INSTANTIATE_TEST_SUITE_P(Cases, RifleAlert,
                         ::testing::Values(AlertCase{"alerting_rifle", true, true, 1},
                                           AlertCase{"silent_rifle", false, true, 0},
                                           AlertCase{"no_bullet_template", true, false, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- The view: recoil, turning, zoom -----------------------------------------------------------

TEST_F(Rifle, RecoilKicksTheViewUpAndDecaysByATwentiethAFrame) {
    Rig r = build();
    settle();
    r.gun->Shoot();
    // The kick is in place as soon as Shoot() returns. The first frame after it already takes off
    // its twentieth, so the sequence below begins at 9.5.
    EXPECT_FLOAT_EQ(r.view->stunY, 10);
    for (const float expected : {9.5f, 9.025f, 8.57375f}) {
        t.frames(1);
        EXPECT_NEAR(r.view->stunY, expected, 1e-4f);
        // No aim input: the pitch is the recoil alone, and positive pitch looks up.
        EXPECT_NEAR(r.root->forward().y, std::sin(glm::radians(expected)), 1e-4f);
    }
    // With these 200 frames the kick has shrunk by 0.95 to the power of 203, which leaves about
    // 0.0003 degrees of the 10.
    t.frames(200);
    EXPECT_NEAR(r.view->stunY, 0, 1e-3f);
    EXPECT_NEAR(r.root->forward().y, 0, 1e-4f);
}

TEST(RifleView, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // One turn is added or taken off only when the angle lies beyond -360 or 360, so exactly 360
    // stays. Then the limits apply: -400 becomes -40, 500 becomes 140 and is cut to 60, and -800
    // becomes -440, which is still too low and ends at -360.
    for (const Case c :
         {Case{30, -60, 60, 30}, Case{-90, -60, 60, -60}, Case{90, -60, 60, 60},
          Case{-370, -360, 360, -10}, Case{370, -360, 360, 10}, Case{-400, -60, 60, -40},
          Case{500, -60, 60, 60}, Case{-360, -360, 360, -360}, Case{360, -360, 360, 360},
          Case{-800, -360, 360, -360}})
        EXPECT_FLOAT_EQ(FPSController::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in [" << c.min << ", " << c.max << "]";
}

TEST_F(Rifle, YawPassingAFullTurnResetsItAndItsTarget) {
    struct Case {
        float yaw, target;
        float yawAfter, targetAfter;
    };
    Rig r = build();
    // A frame moves the yaw by a third of the gap to its target. From 300 towards 330 that gives
    // 310. From 359 towards 400 it would give about 372.7, past a full turn, so yaw and target
    // both go back to 0; resetting the yaw alone would leave it chasing the old target.
    for (const Case c : {Case{359, 400, 0, 0}, Case{-359, -400, 0, 0}, Case{300, 330, 310, 330}}) {
        r.view->rotationX = c.yaw;
        r.view->rotationXtemp = c.target;
        t.frames(1);
        EXPECT_NEAR(r.view->rotationX, c.yawAfter, 1e-3f) << c.yaw << " towards " << c.target;
        EXPECT_NEAR(r.view->rotationXtemp, c.targetAfter, 1e-3f);
    }
    // The pitch target is clamped, the yaw target is not.
    r.view->rotationYtemp = 100;
    r.view->rotationXtemp = 200;
    t.frames(1);
    EXPECT_FLOAT_EQ(r.view->rotationYtemp, 60);
    EXPECT_FLOAT_EQ(r.view->rotationXtemp, 200);
}

TEST_F(Rifle, AimTurnsTheViewSmoothlyAtTheSensitivity) {
    Rig r = build();
    r.view->Aim({1, 0}); // 15 degrees of target, a third of the gap each frame
    t.frames(1);
    EXPECT_FLOAT_EQ(r.view->rotationXtemp, 15);
    EXPECT_NEAR(r.view->rotationX, 5, 1e-4f);
    // No new input, but the target of 15 stands, so the view goes on closing the gap: a third of
    // the remaining 10 degrees takes it from 5 to 8.33.
    r.view->Aim({0, 0});
    t.frames(1);
    EXPECT_NEAR(r.view->rotationX, 5 + 10.0f / 3, 1e-4f);
    // Turning right (+y yaw) swings the view's forward towards +x.
    EXPECT_GT(r.root->forward().x, 0.1f);

    // The smoothing follows the time scale: the pause freezes the turn.
    t.engine.clock().setTimeScale(0.0001f);
    // The yaw is still more than 6 degrees from its target here, so at full speed ten frames would
    // move it by far more than the tolerance.
    const float paused = r.view->rotationX;
    t.frames(10);
    EXPECT_NEAR(r.view->rotationX, paused, 1e-2f);
    t.engine.clock().setTimeScale(1);
}

// The scope's sway drifts the aim in game time: a pause holds the aim where it was.
TEST_F(Rifle, TheSwayStandsStillWhilePaused) {
    Rig r = build();
    r.gun->Zoom(); // the sway is the scope's
    r.view->noiseX = r.view->noiseY = 10;
    t.frames(60);
    // Without these two checks the test could pass with no sway at all. They make sure the drift
    // is running before the clock is slowed.
    ASSERT_GT(r.view->breathHolderVal, 0.1f);
    ASSERT_GT(std::abs(r.view->noisedeltaX) + std::abs(r.view->noisedeltaY), 1e-3f);
    t.engine.clock().setTimeScale(0.0001f);
    const float x = r.view->rotationXtemp, y = r.view->rotationYtemp;
    t.frames(600); // 10 s, a thousandth of a second of game time
    // A strong sway drifts tens of degrees a second; paused, it moves a fraction of one.
    EXPECT_NEAR(r.view->rotationXtemp, x, 0.5f);
    EXPECT_NEAR(r.view->rotationYtemp, y, 0.5f);
    t.engine.clock().setTimeScale(1);
}

TEST_F(Rifle, ScopeClosesTheFieldOfViewATenthPerFrameAndSlowsTheTurn) {
    Rig r = build();
    settle();
    ASSERT_FLOAT_EQ(r.camera->fieldOfView, 60);
    r.gun->Zoom();
    // Each frame closes a tenth of the gap to the 20 degrees of zoom index 0: 60 loses 4, then
    // 3.6, then 3.24.
    for (const float expected : {56.0f, 52.4f, 49.16f}) {
        t.frames(1);
        EXPECT_NEAR(r.camera->fieldOfView, expected, 1e-3f);
    }
    // The sensitivity follows the chosen zoom level, not the field of view on its way there: it is
    // 0.32 already while the camera is still near 49 degrees.
    EXPECT_NEAR(r.gun->MouseSensitiveZoom, 0.016f * 20, 1e-6f);
    EXPECT_NEAR(r.view->sensitivityXMult, 0.32f, 1e-6f);
    EXPECT_NEAR(r.view->sensitivityYMult, 0.32f, 1e-6f);
    EXPECT_TRUE(r.view->Noise);
    EXPECT_FALSE(r.gunCamera->enabled()) << "the rifle is hidden in the scope";

    r.gun->ZoomDelta(1);
    t.frames(2);
    EXPECT_NEAR(r.gun->MouseSensitiveZoom, 0.016f * 10, 1e-6f);
    EXPECT_NEAR(r.camera->fieldOfView, 41.7196f, 1e-3f); // 49.16 closing on 10, twice

    r.gun->Zoom();
    // The second Zoom() leaves the scope, and the view opens at the same rate, a tenth of the gap
    // to 60 each frame, from wherever the closing had got to.
    const float before = r.camera->fieldOfView;
    t.frames(1);
    EXPECT_NEAR(r.camera->fieldOfView, before + (60 - before) / 10, 1e-3f);
    EXPECT_FLOAT_EQ(r.view->sensitivityXMult, 1);
    EXPECT_FALSE(r.view->Noise);
    EXPECT_TRUE(r.gunCamera->enabled());
    t.frames(200);
    EXPECT_NEAR(r.camera->fieldOfView, 60, 1e-2f);
}

TEST_F(Rifle, ZoomLevelsStepWithinTheListAndSwitchingResetsThem) {
    Rig r = build([](Gun& g) { g.ZoomFOVLists = {30, 20, 10}; });
    struct Step {
        int plus, index;
    };
    for (const Step s :
         {Step{1, 1}, Step{1, 2}, Step{1, 2}, Step{0, 1}, Step{-1, 0}, Step{-1, 0}, Step{5, 1}}) {
        // The sign of the argument counts, not its size: 5 moves one step up, and 0 moves one down
        // just as -1 does. The index stops at both ends of the list, so the steps give 1, 2, 2, 1,
        // 0, 0, 1.
        r.gun->ZoomDelta(s.plus);
        EXPECT_EQ(r.gun->IndexZoom, s.index) << "after ZoomDelta(" << s.plus << ")";
    }
    r.gun->Zoom();
    t.frames(30);
    ASSERT_LT(r.camera->fieldOfView, 40);
    r.handle->SwitchGun(0);
    EXPECT_EQ(r.gun->IndexZoom, 0);
    EXPECT_FALSE(r.gun->Zooming);
    // A switch sets the field of view back at once; leaving the scope by Zoom() would take many
    // frames to get there.
    EXPECT_FLOAT_EQ(r.camera->fieldOfView, 60);
    EXPECT_TRUE(r.rifle->activeSelf());
    EXPECT_NEAR(r.rifle->localPosition().y, 0.4f - 1, 1e-5f) << "lowered, to rise back";
    t.frames(120);
    EXPECT_GT(r.rifle->localPosition().y, 0.3f) << "the sway lifts it back into place";
}

TEST_F(Rifle, SwitchingRiflesShowsOnlyTheSelectedOneAndWraps) {
    Rig r = build();
    Entity& spareEntity = t.entity("Spare", r.root);
    auto& spare = spareEntity.addComponent<Gun>();
    EXPECT_EQ(Gun::thisInstance.get(), &spare) << "the last rifle created is the current one";
    // The order of this list gives the indices used below: 0 is the rig's rifle, 1 the spare.
    r.handle->Guns = {r.gun, &spare};
    t.frames(1);

    struct Step {
        const char* what;
        int index; // -1: the next one
        bool firstShown, spareShown;
        Gun* current;
    };
    for (const Step& s : {Step{"to the spare", 1, false, true, &spare},
                          Step{"next wraps to the first", -1, true, false, r.gun},
                          Step{"next", -1, false, true, &spare},
                          Step{"out of range puts all away", 5, false, false, &spare}}) {
        if (s.index < 0)
            r.handle->SwitchGun();
        else
            r.handle->SwitchGun(s.index);
        EXPECT_EQ(r.rifle->activeSelf(), s.firstShown) << s.what;
        EXPECT_EQ(spareEntity.activeSelf(), s.spareShown) << s.what;
        EXPECT_EQ(r.gun->Active, s.firstShown) << s.what;
        // After the out-of-range index both rifles are hidden, yet `CurrentGun` still names the
        // spare: it keeps the last valid choice and does not tell whether a rifle is shown.
        EXPECT_EQ(r.handle->CurrentGun.get(), s.current) << s.what;
    }
    // With the view camera off nothing changes.
    r.camera->setEnabled(false);
    r.handle->SwitchGun(0);
    EXPECT_FALSE(r.rifle->activeSelf());
}

TEST_F(Rifle, AudioPitchFollowsTheTimeScaleDownToAHalf) {
    struct Case {
        float timeScale, pitch;
    };
    Rig r = build([](Gun& g) { g.SemiAuto = true; });
    settle();
    // The pitch equals the time scale but never falls under 0.5, so a scale of 0.2 still gives
    // 0.5.
    for (const Case c : {Case{1, 1}, Case{0.5f, 0.5f}, Case{0.2f, 0.5f}}) {
        t.engine.clock().setTimeScale(c.timeScale);
        t.frames(1);
        EXPECT_FLOAT_EQ(r.source->pitch, c.pitch) << "time scale " << c.timeScale;
    }
    t.frames(20);
    // Cleared so that the one entry expected below is this shot. It shows that the source's pitch
    // reaches the device, not just the field.
    audio.played.clear();
    r.gun->Shoot();
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_FLOAT_EQ(audio.played[0].pitch, 0.5f);
    t.engine.clock().setTimeScale(1);
}

// --- Overlays ----------------------------------------------------------------------------------

TEST_F(Rifle, OverlaysShowTheHipCrosshairOrTheScopeWithItsOffsetLabel) {
    Rig r = build();
    t.frames(1);
    const GuiElement* hip = drawn("Gun.CrosshairImg");
    ASSERT_NE(hip, nullptr);
    // On the 960 x 640 screen a 64 x 48 picture is centred at (960 - 64) / 2 = 448 and (640 - 48)
    // / 2 = 296.
    EXPECT_EQ(hip->rect, (Rect{448, 296, 64, 48})); // its own size, centred
    EXPECT_FLOAT_EQ(hip->color.a, 0.8f);
    EXPECT_EQ(drawn("Gun.CrosshairZoom"), nullptr);

    r.gun->Zoom();
    r.gun->OffsetAdjust({0, 0.5f});
    t.frames(1);
    EXPECT_EQ(drawn("Gun.CrosshairImg"), nullptr);
    const GuiElement* scope = drawn("Gun.CrosshairZoom");
    ASSERT_NE(scope, nullptr);
    // 1.8 times the height of 640 is 1152, larger than the screen both ways, so centring gives
    // negative corners: (960 - 1152) / 2 = -96 and (640 - 1152) / 2 = -256.
    EXPECT_EQ(scope->rect, (Rect{-96, -256, 1152, 1152})); // 1.8 H square, centred
    const GuiElement* label = drawn("Gun.OffsetLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "H 0 : V 0.5");
    EXPECT_EQ(label->fontSize, 24);
    EXPECT_EQ(label->color, (Color{0, 0, 0, 1}));
    // The label is placed from the screen's centre by a fifth of the hip picture's 64 x 48,
    // although the scope is what is drawn: x is 480 - 12.8 + 30 = 497.2 and y is 320 - 9.6 =
    // 310.4.
    EXPECT_NEAR(label->rect.x, 480 - 64 * 0.2f + 30, 1e-4f);
    EXPECT_NEAR(label->rect.y, 320 - 48 * 0.2f, 1e-4f);
    EXPECT_EQ(label->rect.width, 200);

    r.gun->OffsetAdjust({12, -0.5f});
    EXPECT_EQ(r.gun->Offset, Vec2(12, 0)) << "adjustments add up";
    struct Case {
        Vec2 offset;
        const char* text;
    };
    // The text drops trailing zeros, and a negative zero must read as plain 0, with no minus sign.
    for (const Case c : {Case{{12, 0}, "H 12 : V 0"}, Case{{-0.25f, -1}, "H -0.25 : V -1"},
                         Case{{-0.0f, 0.001f}, "H 0 : V 0.001"}}) {
        r.gun->Offset = c.offset;
        EXPECT_EQ(r.gun->offsetLabel(), c.text);
    }

    r.gun->Active = false;
    t.frames(1);
    EXPECT_EQ(drawn("Gun.CrosshairZoom"), nullptr);
    EXPECT_EQ(drawn("Gun.OffsetLabel"), nullptr);
}

// Before the cameras draw, the rifle tells the GUI where its scope will hide the view; on every
// frame that is exactly the scope its GUI pass then draws, so the cameras leave out only what
// the scope hides, and nothing when it is not drawn.
TEST_F(Rifle, TheScopeIsDeclaredAheadExactlyWhenAndWhereItIsDrawn) {
    struct Drawer final : FrameDrawer {
        // Copies, taken at two moments of the same frame: what was declared when the cameras draw,
        // and the scopes in the GUI's own list afterwards. They stay readable once the frame is
        // over.
        std::vector<GuiElement> declared, drawnScopes;
        void drawCameras(const World&, const GuiSystem& gui) override { declared = gui.covers(); }
        void drawGui(const GuiSystem& gui) override {
            // Without clearing, a frame that draws no scope would still show the one from the case
            // before.
            drawnScopes.clear();
            for (const GuiElement& e : gui.frame())
                if (e.name == "Gun.CrosshairZoom")
                    drawnScopes.push_back(e);
        }
    } drawer;
    Rig r = build();
    t.engine.setDrawer(&drawer);
    struct Case {
        const char* name;
        // The cases run one after another on the same rig, so each `undo` has to put back
        // everything its `set` changed, the clock and the camera included.
        std::function<void(Rig&)> set, undo;
        bool shown;
    };
    const Case cases[] = {
        {"at the hip", [](Rig&) {}, [](Rig&) {}, false},
        {"through the scope", [](Rig& g) { g.gun->Zooming = true; },
         [](Rig& g) { g.gun->Zooming = false; }, true},
        {"paused",
         [&](Rig& g) {
             g.gun->Zooming = true;
             t.engine.clock().setPaused(true);
         },
         [&](Rig& g) {
             g.gun->Zooming = false;
             t.engine.clock().setPaused(false);
         },
         false},
        {"the view camera off (the bullet camera's turn)",
         [](Rig& g) {
             g.gun->Zooming = true;
             g.camera->setEnabled(false);
         },
         [](Rig& g) {
             g.gun->Zooming = false;
             g.camera->setEnabled(true);
         },
         false},
        {"the rifle switched off",
         [](Rig& g) {
             g.gun->Zooming = true;
             g.gun->Active = false;
         },
         [](Rig& g) {
             g.gun->Zooming = false;
             g.gun->Active = true;
         },
         false},
        {"no scope picture", [](Rig& g) { g.gun->Zooming = true, g.gun->CrosshairZoom = {}; },
         [](Rig& g) { g.gun->Zooming = false, g.gun->CrosshairZoom = {"scope.view"}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(r);
        t.frames(1);
        ASSERT_EQ(drawer.drawnScopes.size(), c.shown ? 1u : 0u);
        // Stops the test on a mismatch, which also makes the first elements below exist whenever a
        // scope is expected.
        ASSERT_EQ(drawer.declared.size(), drawer.drawnScopes.size());
        if (c.shown) {
            EXPECT_EQ(drawer.declared[0].picture, drawer.drawnScopes[0].picture);
            EXPECT_EQ(drawer.declared[0].drawn, drawer.drawnScopes[0].drawn);
            EXPECT_EQ(drawer.declared[0].fit, PictureFit::Mask);
        }
        c.undo(r);
    }
    EXPECT_TRUE(t.engine.gui().covers().empty()) << "a declaration lasts until the GUI pass";
    // The drawer is a local of this test while the engine belongs to the fixture and lives longer,
    // so it must be detached before the body ends.
    t.engine.setDrawer(nullptr);
}

TEST_F(Rifle, CrosshairDrawsItsPictureAtThePaintersSizeCentred) {
    auto& mark = t.entity("Mark").addComponent<game::Crosshair>();
    mark.CrosshairImg = {"crosshair.plain"}; // no size given: the kind's natural 64 x 64
    t.frames(1);
    const GuiElement* drawnMark = drawn("Crosshair.CrosshairImg");
    ASSERT_NE(drawnMark, nullptr);
    EXPECT_EQ(drawnMark->rect, (Rect{448, 288, 64, 64}));
    EXPECT_FLOAT_EQ(drawnMark->color.a, 0.8f);
    // An empty picture removes the element from the next frame, though the component itself stays
    // on.
    mark.CrosshairImg = {};
    t.frames(1);
    EXPECT_EQ(drawn("Crosshair.CrosshairImg"), nullptr);
}

TEST_F(Rifle, MouseLookingHoldsTheRestRotationPlusADecayingKick) {
    Entity& e = t.entity("Looker");
    // Set before the component is added and runs its first frame, so that the quarter turn is the
    // rest rotation it holds.
    e.setLocalEulerAngles({0, 90, 0});
    auto& look = e.addComponent<game::MouseLooking>();
    t.frames(1);
    look.Stun(10);
    t.frames(1);
    EXPECT_NEAR(look.stunY, 9.5f, 1e-5f);
    // The kick acts first, in the looker's own axes, and the rest rotation turns the result. The
    // order matters: turned first, the forward would lie along x, the very axis of the kick, and
    // would not tilt at all.
    const Vec3 expected = fromEuler({0, 90, 0}) * (angleAxis(9.5f, -kWorldRight) * kWorldForward);
    EXPECT_LT(glm::length(e.forward() - expected), 1e-4f);
    // After 300 more frames at 0.95 each, next to nothing of the kick is left, and the forward is
    // back on +x, which is the rest yaw of 90 degrees.
    t.frames(300);
    EXPECT_LT(glm::length(e.forward() - Vec3(1, 0, 0)), 1e-3f);
}

} // namespace
