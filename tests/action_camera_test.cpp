// The bullet camera: its real-time clock over slow motion, the take-over of every camera and
// listener and their return, the pull-in in front of walls, what each preset does with a
// bullet's reports, and one whole shot.

#include "platform/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/scene/world.h"
#include "platform/trace.h"
#include "sniper/AP_BulletFollowPreset.h"
#include "sniper/AP_FastHit.h"
#include "sniper/AP_HitSlowPreset.h"
#include "sniper/AP_SlowHitPreset.h"
#include "sniper/AP_Slowmotion.h"
#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_Bullet.h"
#include "sniper/DamageManager.h"
#include "sniper/Hit_Body.h"
#include "sniper/Hit_Normal.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using game::AS_ActionCamera;
using game::AS_ActionPreset;
using ::testing::ElementsAreArray;
using ::testing::FloatNear;
using ::testing::HasSubstr;
using ::testing::Pointwise;

// Compares by distance because positions computed through rotations of 90 degrees come out with
// small rounding errors, which an exact comparison would reject.
bool near(Vec3 a, Vec3 b) {
    return glm::distance(a, b) < 1e-4f;
}

// A level with a main camera and listener, a side camera, a map camera without listener and
// the action camera with its own listener and a spot light, all started.
class ActionCamera : public ::testing::Test {
  protected:
    ActionCamera() {
        // A static outlives the test that changed it, so each test sets it again before its action
        // camera starts; otherwise the value left by one test would reach the next.
        AS_ActionCamera::initialFixedTimeStep = 1;
        // The three scene cameras differ on purpose: on with a listener, off with its listener on,
        // and on without a listener. Restoring them all to one common state would therefore fail a
        // test.
        main = &camera("Main", true, true);
        side = &camera("Side", false, true);
        map = &camera("Map", true, std::nullopt);
        Entity& spotEntity = t.entity("Spot");
        spot = &spotEntity.addComponent<Light>();
        spot->type = LightType::Spot;
        // Starts dark, so a test that later finds it lit knows that the action camera switched it
        // on.
        spot->setEnabled(false);

        // The entity is created dormant, given its camera, listener and light reference, and
        // brought to life last, so the action camera starts with its parts in place.
        Entity& e = world().createEntity("ActionCamera", nullptr, 0, false);
        e.setPosition({0, 5, -20});
        own = &e.addComponent<Camera>();
        // Both its own camera and its listener begin switched off, so a take-over has to turn them
        // on and the hand-back has to turn them off again.
        own->setEnabled(false);
        ownListener = &e.addComponent<AudioListener>();
        ownListener->setEnabled(false);
        cam = &e.addComponent<AS_ActionCamera>();
        cam->SpotLight = spot;
        world().bringToLife(e);
        // This first frame moves real time to 0.25, the moment from which the time tests below
        // count their durations.
        t.frames(1, kFrame);
    }
    // The preset test points the sink at a stream local to its body. Clearing it here, before the
    // engine member is destroyed, keeps traces written during teardown from reaching a stream that
    // is already gone.
    ~ActionCamera() override { trace::setSink(nullptr); }

    static constexpr double kFrame = 0.25; // exact in binary, so real times add up exactly

    World& world() { return t.engine.world(); }
    // An empty listener adds no AudioListener at all, while false adds one that is switched off;
    // the tests tell these two states apart.
    Camera& camera(const std::string& name, bool on, std::optional<bool> listener) {
        Entity& e = t.entity(name);
        auto& c = e.addComponent<Camera>();
        c.setEnabled(on);
        if (listener)
            e.addComponent<AudioListener>().setEnabled(*listener);
        return c;
    }
    // Gives three answers, matching the argument of camera(): on, off, or empty when the entity
    // has no listener.
    static std::optional<bool> listenerOn(const Camera& c) {
        const auto* l = c.entity().getComponent<AudioListener>();
        return l ? std::optional<bool>(l->enabled()) : std::nullopt;
    }
    float timeScale() { return t.engine.clock().timeScale(); }

    testing_support::TestEngine t;
    // These pointers are borrowed from the world, which holds the components. One test destroys
    // the side camera's entity, after which side must not be used.
    Camera* main = nullptr;
    Camera* side = nullptr;
    Camera* map = nullptr;
    Camera* own = nullptr;
    AudioListener* ownListener = nullptr;
    Light* spot = nullptr;
    AS_ActionCamera* cam = nullptr;
};

// --- Time ------------------------------------------------------------------------------------

TEST_F(ActionCamera, SlowMotionNowDropsAtOnceHoldsForRealSecondsThenEasesBack) {
    cam->SlowmotionNow(0.1f, 1.6f); // at real time 0.25
    // Checked before a frame has run, which shows that the drop happens inside the call and is not
    // eased.
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    std::vector<float> scales;
    std::vector<float> steps;
    for (int i = 0; i < 10; ++i) { // up to real time 2.75
        t.frames(1, kFrame);
        scales.push_back(timeScale());
        steps.push_back(t.engine.clock().fixedDeltaTime());
    }
    // Through real time 2.0 (the first frame at or past 0.25 + 1.6) it holds; then the
    // target is 1 again and the gap halves each frame.
    const std::vector<float> expected{0.1f, 0.1f, 0.1f,  0.1f,   0.1f,
                                      0.1f, 0.1f, 0.55f, 0.775f, 0.8875f};
    // The last three values each halve the gap to 1: 0.1 plus half of 0.9 is 0.55, plus half of
    // 0.45 is 0.775, plus half of 0.225 is 0.8875.
    EXPECT_THAT(scales, Pointwise(FloatNear(1e-6f), expected));
    std::vector<float> expectedSteps;
    // The physics step shrinks with the time scale, 0.02 * 0.1 = 0.002 during the hold, so slow
    // motion keeps as many physics steps per real second as full speed does.
    for (float s : expected)
        expectedSteps.push_back(0.02f * s);
    EXPECT_THAT(steps, Pointwise(FloatNear(1e-7f), expectedSteps));
}

TEST_F(ActionCamera, PullsATimeScaleSetElsewhereBackHalfwayEachFrame) {
    // Only the scale is set here and the clock is not marked as paused, so the camera treats it as
    // a stray value. The pause test further down calls setPaused as well, and there the scale
    // stays put.
    t.engine.clock().setTimeScale(0.0001f); // a pause
    t.frames(1, kFrame);
    // Halfway from 0.0001 to the target of 1 is 0.50005, and halfway from there is 0.750025.
    EXPECT_NEAR(timeScale(), 0.50005f, 1e-6f);
    t.frames(1, kFrame);
    EXPECT_NEAR(timeScale(), 0.750025f, 1e-6f);
}

TEST_F(ActionCamera, AnActivationHoldsForItsDurationInRealTime) {
    cam->ActionBullet(2); // at real time 0.25
    // The slow motion lasts longer than the activation, so game time is still slowed at the moment
    // the activation should end and the two clocks cannot be confused.
    cam->SlowmotionNow(0.1f, 10);
    const double gameStart = t.engine.clock().gameTime();
    t.frames(7, kFrame); // real time 2.0
    EXPECT_TRUE(cam->InAction);
    // Seven frames of 0.25 at a scale of 0.1 make 0.175 s of game time. A duration counted in game
    // time would still have nearly all of its 2 s left.
    EXPECT_LT(t.engine.clock().gameTime() - gameStart, 0.2) << "game time crawls meanwhile";
    t.frames(1, kFrame); // 2.25: 2 s after the activation
    // The end falls exactly on this frame, 0.25 + 2 = 2.25, so the moment itself counts as over.
    // That is why the frame length has to add up without rounding.
    EXPECT_FALSE(cam->InAction);
}

// A pause in the middle of a slow motion and its take-over: the pause scale holds however
// long it lasts, and after it the slow motion and the take-over run out the real time they
// had left.
TEST_F(ActionCamera, APauseHoldsAndTheSlowMotionGoesOnAfterIt) {
    cam->ActionBullet(2);           // at real time 0.25
    cam->SlowmotionNow(0.1f, 1.6f); // holds through real time 2.0 unpaused
    t.frames(2, kFrame);            // 0.75: 0.5 s of the 1.6 s gone
    // Both calls are needed for a pause: the flag stops the camera from easing the scale and from
    // counting its durations down, and the scale nearly stops game time.
    t.engine.clock().setPaused(true);
    t.engine.clock().setTimeScale(0.0001f);
    // Much longer than both the slow motion and the take-over, so either would have run out if its
    // real time went on counting through the pause.
    t.frames(400, kFrame); // 100 s
    EXPECT_FLOAT_EQ(timeScale(), 0.0001f);
    EXPECT_TRUE(cam->InAction);
    t.engine.clock().setPaused(false);
    // The scale from before the pause is put back by hand, since the camera left the pause scale
    // alone. The values below then start at 0.1 and show the remaining hold.
    t.engine.clock().setTimeScale(0.1f);
    std::vector<float> scales;
    for (int i = 0; i < 7; ++i) {
        t.frames(1, kFrame);
        scales.push_back(timeScale());
    }
    // 1.1 s of slow motion were left: four frames and a bit more, then it eases back.
    const std::vector<float> expected{0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.55f, 0.775f};
    // Four frames use up 1.0 of the 1.1 s left, and the fifth passes the end while still showing
    // 0.1. The sixth is the first to ease, to 0.55, and the seventh reaches 0.775.
    EXPECT_THAT(scales, Pointwise(FloatNear(1e-6f), expected));
    // The take-over had 2 - 0.5 = 1.5 s left at the pause, which six of these seven frames use up.
    EXPECT_FALSE(cam->InAction) << "the take-over's 2 s of play are over";
}

// --- Taking over the screen ------------------------------------------------------------------

TEST_F(ActionCamera, TakeOverSwitchesEveryOtherCameraOffAndRestoresEachOne) {
    struct State {
        Camera* camera;
        bool on;
        // Empty means that the camera has no listener, so nothing is checked for it during the
        // take-over.
        std::optional<bool> listener;
    };
    // These rows repeat what the fixture sets up; a change to its cameras has to be made here too.
    const std::vector<State> before{
        {main, true, true}, {side, false, true}, {map, true, std::nullopt}, {own, false, false}};
    cam->ActionBullet(1);
    // No frame runs between the activation and this loop, so cameras and listeners must already
    // have been switched when ActionBullet returns.
    for (const State& s : before) {
        const bool isOwn = s.camera == own;
        EXPECT_EQ(s.camera->enabled(), isOwn) << s.camera->entity().name();
        // Listeners follow the same rule as cameras: just the action camera's own may be on, so
        // sound is heard from where the picture is taken.
        if (s.listener) {
            EXPECT_EQ(listenerOn(*s.camera), isOwn) << s.camera->entity().name();
        }
    }
    // The light is checked after a frame has run, not straight after the call as the cameras are.
    t.frames(1, kFrame);
    EXPECT_TRUE(spot->enabled()) << "the spot light shines with the action camera";

    // This also guards the hand-back: the last loop expects the side camera off, its state at the
    // activation, and not the state set here in the middle of the action.
    side->setEnabled(true); // another script wants its camera back
    t.frames(1, kFrame);
    EXPECT_FALSE(side->enabled());
    EXPECT_TRUE(own->enabled());

    // With the two single frames above this makes four frames of 0.25 s, exactly the 1 s asked
    // for.
    t.frames(2, kFrame); // 1 real second after the activation
    EXPECT_FALSE(cam->InAction);
    for (const State& s : before) {
        EXPECT_EQ(s.camera->enabled(), s.on) << s.camera->entity().name();
        // Comparing the optionals themselves also proves that a camera without a listener has not
        // been given one.
        EXPECT_EQ(listenerOn(*s.camera), s.listener) << s.camera->entity().name();
    }
    EXPECT_FALSE(spot->enabled());
}

// The two ways in which the number of cameras can change during a take-over: the fixture's four
// become five or three.
struct CountChangeCase {
    const char* name;
    bool addCamera; // else one is destroyed
};

// A separate fixture class is needed because TEST_P wants a parameter, while the plain tests share
// the same setup without one.
class ActionCameraCount : public ActionCamera,
                          public ::testing::WithParamInterface<CountChangeCase> {};

// The saved states are put back only while the number of cameras is the same as at the activation.
// After a change the action still ends, but the screen stays as the take-over left it.
TEST_P(ActionCameraCount, NothingIsRestoredWhenTheCameraCountChanged) {
    cam->ActionBullet(1);
    t.frames(1, kFrame);
    if (GetParam().addCamera)
        camera("Late", true, true);
    else
        scenes::destroy(side->entity());
    // Five frames since the activation make 1.25 s, past the 1 s asked for, so the hand-back has
    // had its chance to run.
    t.frames(4, kFrame);
    EXPECT_FALSE(cam->InAction);
    // Main and map were on before the shot, so finding them off here means that their saved states
    // were not used.
    EXPECT_FALSE(main->enabled());
    EXPECT_FALSE(map->enabled());
    // The action camera keeps both picture and sound, so the scene is left with a working view.
    EXPECT_TRUE(own->enabled());
    EXPECT_EQ(listenerOn(*main), false);
    EXPECT_EQ(ownListener->enabled(), true);
}

INSTANTIATE_TEST_SUITE_P(ActionCamera, ActionCameraCount,
                         ::testing::Values(CountChangeCase{"camera_added", true},
                                           CountChangeCase{"camera_destroyed", false}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Walls -----------------------------------------------------------------------------------

struct WallCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and may hold
    // only letters, digits and underscores.
    const char* name;
    int layer;
    // Gives the slab a Hit_Normal component, which makes it a target that the camera looks past.
    bool hitZone;
    bool wallBehind; // a plain wall further back on the camera's side
    float cameraZ;   // where the camera ends
};

class ActionCameraWall : public ActionCamera, public ::testing::WithParamInterface<WallCase> {};

// The camera watches a point 10 units ahead; a slab stands between them, 3.9 units from the
// point (and a wall 5.9 from it, if asked). The step that finds what blocks the view is
// followed by one that puts the camera at its face; what does not block it is looked past.
TEST_P(ActionCameraWall, AWallPullsTheCameraInWithinOneStep) {
    // Returns the slab before it comes to life, so the caller can still set its layer and add a
    // hit zone that are there when it starts.
    const auto slabAt = [this](const char* name, float z) -> Entity& {
        Entity& slab = world().createEntity(name, nullptr, 0, false);
        slab.setPosition({0, 1, z});
        // Centred at height 1 and 4 units wide and high, so the level line from the camera to its
        // point passes through the middle and cannot slip past an edge.
        slab.addComponent<BoxCollider>().size = {4, 4, 0.2f};
        return slab;
    };
    Entity& slab = slabAt("Slab", -4);
    slab.setLayer(GetParam().layer);
    if (GetParam().hitZone)
        slab.addComponent<game::Hit_Normal>();
    world().bringToLife(slab);
    if (GetParam().wallBehind)
        world().bringToLife(slabAt("Wall", -6));

    // The action lasts far longer than the two short frames below, so it cannot end and hand the
    // screen back before the position is read.
    cam->ActionBullet(100);
    // Point and camera share x and y, so the line of sight runs along z and the outcome can be
    // read from one coordinate.
    cam->SetLookAtPosition({0, 1, 0});
    cam->SetPosition({0, 1, -10}, false);
    t.frames(2, 0.02); // one physics step each
    // The slab is centred at -4 and 0.2 thick, so its face towards the watched point lies at -3.9;
    // the wall at -6 has its face at -5.9 in the same way.
    EXPECT_NEAR(cam->entity().position().z, GetParam().cameraZ, 1e-3f);
    // A case that leaves the camera at -10 is one in which nothing blocks, so the expected
    // position also gives the expected flag. The exact comparison works because the table holds
    // the same literal.
    EXPECT_EQ(cam->onWallCollision, GetParam().cameraZ != -10);
}

// The last two cases show that ignoring the slab does not end the search: the wall behind it still
// stops the camera at -5.9. With two plain walls the one nearer the watched point decides, giving
// -3.9.
INSTANTIATE_TEST_SUITE_P(
    ActionCamera, ActionCameraWall,
    ::testing::Values(WallCase{"wall", 0, false, false, -3.9f},
                      WallCase{"camera_ignore_layer", 11, false, false, -10},
                      WallCase{"hit_zone", 0, true, false, -10},
                      WallCase{"wall_before_a_wall", 0, false, true, -3.9f},
                      WallCase{"camera_ignore_layer_before_a_wall", 11, false, true, -5.9f},
                      WallCase{"hit_zone_before_a_wall", 0, true, true, -5.9f}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The ground test's table: lifted tells whether the camera, asked to stand at 0.5, must end at 1.
struct GroundCase {
    const char* name;
    int layer;
    bool lifted;
    bool ignoredLedge; // a thin ledge on the camera's ignored layer between it and the ground
};

class ActionCameraGround : public ActionCamera, public ::testing::WithParamInterface<GroundCase> {};

// The camera is asked to stand half a unit above the ground and must be raised to one unit, unless
// the ground is on the ignored layer.
TEST_P(ActionCameraGround, TheCameraKeepsAUnitAboveTheGround) {
    Entity& ground = world().createEntity("Ground", nullptr, 0, false);
    ground.setPosition({0, -0.5f, 0}); // top at y = 0
    ground.setLayer(GetParam().layer);
    ground.addComponent<BoxCollider>().size = {40, 1, 40};
    world().bringToLife(ground);
    if (GetParam().ignoredLedge) {
        Entity& ledge = world().createEntity("Ledge", nullptr, 0, false);
        // The ledge fills heights 0.2 to 0.3, below the camera at 0.5. If it counted as ground the
        // camera would end near 1.3 and not at 1.
        ledge.setPosition({0, 0.25f, 0});
        ledge.setLayer(11);
        ledge.addComponent<BoxCollider>().size = {40, 0.1f, 40};
        world().bringToLife(ledge);
    }

    cam->ActionBullet(100);
    // The watched point is as high as the camera, so the line of sight stays at 0.5, above ground
    // and ledge alike. The pull-in from walls then cannot disturb the height.
    cam->SetLookAtPosition({0, 0.5f, 10});
    cam->SetPosition({0, 0.5f, 0}, false);
    t.frames(2, 0.02); // the step that finds the ground, then the one that moves
    // Looking past the ledge still has to find the ground under it, so that case expects the same
    // 1.0 as bare ground.
    EXPECT_NEAR(cam->entity().position().y, GetParam().lifted ? 1.0f : 0.5f, 1e-3f);
}

// Ground on layer 11 leaves the camera at 0.5, which shows that the lift honours the same ignored
// layer as the search for walls.
INSTANTIATE_TEST_SUITE_P(ActionCamera, ActionCameraGround,
                         ::testing::Values(GroundCase{"ground", 0, true, false},
                                           GroundCase{"camera_ignore_layer", 11, false, false},
                                           GroundCase{"ground_below_an_ignored_ledge", 0, true,
                                                      true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Choosing a preset -----------------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    bool randomIndex;
    int presetIndex;
    // Has to be listed in ascending order, because the set it is compared with iterates that way
    // and ElementsAreArray checks the order.
    std::vector<int> chosen; // the indices seen over many bullets
};

class ActionCameraChoice : public ActionCamera, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ActionCameraChoice, EachBulletGetsTheFixedPresetOrARandomOne) {
    Entity& e = t.entity("Presets");
    // Three presets of one kind on one entity: nothing but their addresses tells them apart, so
    // the test compares pointers.
    std::vector<AS_ActionPreset*> presets{&e.addComponent<game::AP_Slowmotion>(),
                                          &e.addComponent<game::AP_Slowmotion>(),
                                          &e.addComponent<game::AP_Slowmotion>()};
    cam->ActionPresets.assign(presets.begin(), presets.end());
    cam->RandomIndex = GetParam().randomIndex;
    cam->PresetIndex = GetParam().presetIndex;
    std::set<int> seen;
    // With three presets drawn evenly, the chance that 200 draws miss one of them is far too small
    // to make the test fail by luck.
    for (int i = 0; i < 200; ++i) {
        const AS_ActionPreset* p = cam->GetPresets();
        // A null or unknown preset is not found and turns into index 3, one past the end, which no
        // case lists. A wrong return value therefore fails the comparison.
        seen.insert(
            static_cast<int>(std::find(presets.begin(), presets.end(), p) - presets.begin()));
    }
    EXPECT_THAT(seen, ElementsAreArray(GetParam().chosen));
}

// Three presets have the indices 0 to 2, so a fixed index of 3 is out of range and falls back to a
// random choice instead of failing.
INSTANTIATE_TEST_SUITE_P(ActionCamera, ActionCameraChoice,
                         ::testing::Values(ChoiceCase{"fixed_index", false, 1, {1}},
                                           ChoiceCase{
                                               "fixed_index_out_of_range", false, 3, {0, 1, 2}},
                                           ChoiceCase{"random", true, 1, {0, 1, 2}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ActionCamera, WithoutPresetsBulletsGetNone) {
    // An empty list gives null, so whoever asks for a preset has to be ready for none.
    EXPECT_EQ(cam->GetPresets(), nullptr);
}

// --- What the presets do ---------------------------------------------------------------------

enum class Report { Shoot, FirstDetected, TargetDetected, TargetHited, OnBulletDestroy };
// None expects the camera to look at no object. That differs from leaving lookAt unset in a case,
// where the object is not checked at all.
enum class Look { Main, Bullet, Zone, None };

// The camera's state before the report. The look-at object starts at the main camera's
// entity, so that "none" is a change.
struct Before {
    // Everything defaults to false, so a case names just the flags it turns on. Designated
    // initialisers must follow the order of declaration, here and in After, so reordering the
    // fields breaks the table.
    bool inAction = false;
    bool detected = false;
    bool hitTarget = false;
    bool follow = false;
};

// What the report leaves; unset items are not checked.
struct After {
    std::optional<bool> inAction = std::nullopt;
    std::optional<bool> follow = std::nullopt;
    std::optional<Look> lookAt = std::nullopt;
    std::optional<float> timeScale = std::nullopt; // the global one
    // Equals timeScale when a report sets the speed at once, as 0.5 and 0.5 in
    // follow_first_detected. The two differ when time is left to ease: follow_target_detected
    // expects a scale still at 1 with a target of 0.015.
    std::optional<float> target = std::nullopt;
    std::optional<float> slowFor = std::nullopt;
    std::optional<float> actionFor = std::nullopt;
    std::optional<float> lengthMult = std::nullopt;
    std::optional<Vec3> cameraPosition = std::nullopt;
    // False expects the camera still at its starting place with cameraPosition merely as its goal,
    // as in follow_target_hited, where the goal is (10, 1.5, 26.5).
    std::optional<bool> placedAtOnce =
        std::nullopt; // moved to cameraPosition, or left where it was
    std::optional<Vec3> cameraOffset = std::nullopt;
    std::optional<Vec3> lookAtPoint = std::nullopt;
    std::optional<bool> detected = std::nullopt;
    std::optional<bool> hitTarget = std::nullopt;
    std::optional<bool> tookOver = std::nullopt; // the main camera is off
    // The complete text of a trace entry, not a part of one, since the check puts quotes around
    // it.
    std::optional<std::string> log = std::nullopt;
};

struct PresetCase {
    const char* name;
    // A plain function pointer lets one table hold cases for different preset classes, each adding
    // its own kind of component.
    AS_ActionPreset& (*add)(Entity&);
    Report report;
    Before before;
    After after;
};

// Returns the base type, so each instance has the same signature and its address fits
// PresetCase::add.
template <class Kind> AS_ActionPreset& kind(Entity& e) {
    return e.addComponent<Kind>();
}

// The camera at (0, 5, -20) looks along +z with Length 15 and LengthMult 0.2 (3 units). The
// bullet at (1, 2, 3) flies along +x (its right is -z); the zone at (10, 1, 30) faces -x (its
// right is +z); the report point is (10, 1.5, 29.5); ZoomMulti is 2.
class ActionCameraPreset : public ActionCamera, public ::testing::WithParamInterface<PresetCase> {
  protected:
    // Used both as the camera's place before a report and as the place where it must still be when
    // a case expects no immediate move.
    static constexpr Vec3 kCameraAt{0, 5, -20};
    static constexpr Vec3 kPoint{10, 1.5f, 29.5f};
};

// Puts the camera into a known state, sends one report and compares what is left. No frame runs
// after the report, so easing and gliding cannot blur what the preset itself did.
TEST_P(ActionCameraPreset, ReactsToEachReport) {
    const PresetCase& c = GetParam();
    std::ostringstream traced;
    // Set before the preset is added, so whatever the report traces ends up in this stream.
    trace::setSink(&traced);

    Entity& bulletEntity = world().createEntity("Bullet", nullptr, 0, false); // never flies
    bulletEntity.setPosition({1, 2, 3});
    // A yaw of 90 degrees turns forward from +z to +x and right from +x to -z. The place beside
    // the bullet, (-1, 2, 1), is thus 2 back and 2 to the right of (1, 2, 3).
    bulletEntity.setEulerAngles({0, 90, 0});
    auto& bullet = bulletEntity.addComponent<game::AS_Bullet>();
    Entity& zoneEntity = world().createEntity("Zone", nullptr, 0, false);
    zoneEntity.setPosition({10, 1, 30});
    // Facing -x with its right at +z, the zone puts the place for hitslow_target_hited at 4 back
    // and 2 to the right of the report point: (10 + 4, 1.5, 29.5 + 2) = (14, 1.5, 31.5).
    zoneEntity.setEulerAngles({0, -90, 0});
    zoneEntity.addComponent<BoxCollider>();
    auto& zone = zoneEntity.addComponent<game::Hit_Normal>();
    world().bringToLife(zoneEntity);
    Entity& presetEntity = t.entity("Preset");
    AS_ActionPreset& preset = c.add(presetEntity);
    // Stretches the distance back but not the one to the side: doubled, the place beside the
    // bullet moves from (-1, 2, 1) to (-3, 2, 1).
    preset.ZoomMulti = 2;
    t.frames(1, kFrame); // the preset finds the camera
    // An assertion and not an expectation, because without its camera the preset would ignore the
    // report and each check below would mislead.
    ASSERT_EQ(preset.ActionCam.get(), cam);

    // Written after the frame above, since the action camera's own frame could change these
    // values; from here to the report nothing else runs.
    cam->InAction = c.before.inAction;
    cam->Detected = c.before.detected;
    cam->HitTarget = c.before.hitTarget;
    cam->Follow = c.before.follow;
    cam->ObjectLookAt = &main->entity();
    cam->LengthMult = 0.2f;
    // No case expects 50, so a duration that the report failed to set cannot pass for one that it
    // did set.
    cam->TimeDuration = 50;
    cam->SlowTimeDuration = 50;
    cam->timeScaleTarget = 1;
    // The goal and the actual position start out equal, so any difference between them afterwards
    // comes from the report.
    cam->cameraPosition = kCameraAt;
    cam->entity().setPosition(kCameraAt);
    cam->entity().setRotation(Quat(1, 0, 0, 0)); // the steps turned it towards its look-at point
    switch (c.report) {
    case Report::Shoot:
        preset.Shoot(bulletEntity);
        break;
    case Report::FirstDetected:
        preset.FirstDetected(bullet, zone, kPoint);
        break;
    case Report::TargetDetected:
        preset.TargetDetected(bullet, zone, kPoint);
        break;
    case Report::TargetHited:
        preset.TargetHited(bullet, zone, kPoint);
        break;
    case Report::OnBulletDestroy:
        preset.OnBulletDestroy();
        break;
    }

    // Just the items a case names are compared. A new case should therefore list each value that
    // matters to it, since a forgotten one passes unnoticed.
    const After& a = c.after;
    if (a.inAction) {
        EXPECT_EQ(cam->InAction, *a.inAction) << "InAction";
    }
    if (a.follow) {
        EXPECT_EQ(cam->Follow, *a.follow) << "Follow";
    }
    if (a.lookAt) {
        // Turns the enum into the entity created in this run; the table is built before any entity
        // exists and cannot hold pointers to them.
        const Entity* expected = *a.lookAt == Look::Main     ? &main->entity()
                                 : *a.lookAt == Look::Bullet ? &bulletEntity
                                 : *a.lookAt == Look::Zone   ? &zoneEntity
                                                             : nullptr;
        EXPECT_EQ(cam->ObjectLookAt.get(), expected) << "ObjectLookAt";
    }
    if (a.timeScale) {
        // Reads the engine's clock, not a field of the camera, so it shows the speed the world
        // actually runs at when the report returns.
        EXPECT_FLOAT_EQ(timeScale(), *a.timeScale) << "time scale";
    }
    if (a.target) {
        EXPECT_FLOAT_EQ(cam->timeScaleTarget, *a.target) << "timeScaleTarget";
    }
    if (a.slowFor) {
        EXPECT_FLOAT_EQ(cam->SlowTimeDuration, *a.slowFor) << "SlowTimeDuration";
    }
    if (a.actionFor) {
        EXPECT_FLOAT_EQ(cam->TimeDuration, *a.actionFor) << "TimeDuration";
    }
    if (a.lengthMult) {
        EXPECT_FLOAT_EQ(cam->LengthMult, *a.lengthMult) << "LengthMult";
    }
    if (a.cameraPosition) {
        // Back along the view means 15 * 0.2 = 3 units against +z: the report point's 29.5 becomes
        // 26.5 and the zone's 30 becomes 27.
        EXPECT_TRUE(near(cam->cameraPosition, *a.cameraPosition))
            << "cameraPosition " << cam->cameraPosition.x << ", " << cam->cameraPosition.y << ", "
            << cam->cameraPosition.z;
    }
    if (a.placedAtOnce) {
        // Compares with the camera's own goal and not the expected one, so a wrong goal is
        // reported once, by the check above, and not twice.
        EXPECT_TRUE(
            near(cam->entity().position(), *a.placedAtOnce ? cam->cameraPosition : kCameraAt))
            << "placed at once: " << *a.placedAtOnce;
    }
    if (a.cameraOffset) {
        EXPECT_TRUE(near(cam->CameraOffset, *a.cameraOffset)) << "CameraOffset";
    }
    if (a.lookAtPoint) {
        EXPECT_TRUE(near(cam->lookAtPosition, *a.lookAtPoint)) << "lookAtPosition";
    }
    if (a.detected) {
        EXPECT_EQ(cam->Detected, *a.detected) << "Detected";
    }
    if (a.hitTarget) {
        EXPECT_EQ(cam->HitTarget, *a.hitTarget) << "HitTarget";
    }
    if (a.tookOver) {
        // Judged by the main camera because InAction alone proves nothing: a case can set that
        // flag beforehand without a take-over, and then main is still on, as
        // follow_first_detected_in_action expects.
        EXPECT_EQ(main->enabled(), !*a.tookOver) << "main camera";
    }
    if (a.log) {
        // The raw strings add the key and the quotes around the text, so the fast preset's entry
        // is searched for as "text":">>>Zone" and a longer text would not match.
        EXPECT_THAT(traced.str(), HasSubstr(R"("text":")" + *a.log + R"(")"));
    }
}

using Follow = game::AP_BulletFollowPreset;
using Fast = game::AP_FastHit;
using HitSlow = game::AP_HitSlowPreset;
using SlowHit = game::AP_SlowHitPreset;
using Slow = game::AP_Slowmotion;

// Positions: beside the bullet (-1, 2, 1), beside x2 (-3, 2, 1); the report point 3 units
// back along the camera's view (10, 1.5, 26.5); the zone's position likewise (10, 1, 27).
INSTANTIATE_TEST_SUITE_P(
    ActionCamera, ActionCameraPreset,
    ::testing::Values(
        PresetCase{"follow_shoot",
                   &kind<Follow>,
                   Report::Shoot,
                   {.inAction = true},
                   {.inAction = false,
                    .lookAt = Look::Bullet,
                    .cameraPosition = Vec3(1, 2, 3),
                    .placedAtOnce = true}},
        PresetCase{"follow_first_detected",
                   &kind<Follow>,
                   Report::FirstDetected,
                   {},
                   {.inAction = true,
                    .follow = true,
                    .lookAt = Look::Bullet,
                    .timeScale = 0.5f,
                    .target = 0.5f,
                    .slowFor = 3,
                    .actionFor = 10,
                    .lengthMult = 0.2f,
                    .cameraPosition = Vec3(-1, 2, 1),
                    .placedAtOnce = true,
                    .cameraOffset = Vec3(-1, 0, 0),
                    .detected = true,
                    .tookOver = true}},
        PresetCase{"follow_first_detected_glides_once_detected",
                   &kind<Follow>,
                   Report::FirstDetected,
                   {.detected = true},
                   {.inAction = true, .cameraPosition = Vec3(-1, 2, 1), .placedAtOnce = false}},
        PresetCase{"follow_first_detected_in_action",
                   &kind<Follow>,
                   Report::FirstDetected,
                   {.inAction = true},
                   {.follow = false,
                    .lookAt = Look::Main,
                    .timeScale = 1,
                    .target = 1,
                    .cameraPosition = Vec3(0, 5, -20),
                    .detected = true,
                    .tookOver = false}},
        PresetCase{"follow_target_detected",
                   &kind<Follow>,
                   Report::TargetDetected,
                   {},
                   {.inAction = true,
                    .follow = true,
                    .timeScale = 1,
                    .target = 0.015f,
                    .slowFor = 10,
                    .actionFor = 10,
                    .lengthMult = 0.2f,
                    .cameraPosition = Vec3(-1, 2, 1),
                    .placedAtOnce = true,
                    .cameraOffset = Vec3(1, 0, 0),
                    .detected = true}},
        PresetCase{"follow_target_detected_after_hit",
                   &kind<Follow>,
                   Report::TargetDetected,
                   {.hitTarget = true},
                   {.inAction = false, .follow = false, .target = 1, .detected = true}},
        PresetCase{"follow_target_hited",
                   &kind<Follow>,
                   Report::TargetHited,
                   {},
                   {.inAction = true,
                    .follow = true,
                    .lookAt = Look::None,
                    .timeScale = 0.1f,
                    .target = 0.1f,
                    .slowFor = 1.6f,
                    .actionFor = 2,
                    .cameraPosition = Vec3(10, 1.5f, 26.5f),
                    .placedAtOnce = false,
                    .lookAtPoint = Vec3(10, 1.5f, 29.5f),
                    .hitTarget = true}},
        PresetCase{"fast_shoot",
                   &kind<Fast>,
                   Report::Shoot,
                   {.inAction = true},
                   {.inAction = true,
                    .lookAt = Look::Main,
                    .cameraPosition = Vec3(1, 2, 3),
                    .placedAtOnce = true}},
        PresetCase{
            "fast_first_detected",
            &kind<Fast>,
            Report::FirstDetected,
            {},
            {.inAction = false, .timeScale = 1, .target = 0.5f, .slowFor = 0.3f, .detected = true}},
        PresetCase{"fast_first_detected_in_action",
                   &kind<Fast>,
                   Report::FirstDetected,
                   {.inAction = true},
                   {.target = 1, .detected = true}},
        PresetCase{"fast_target_detected",
                   &kind<Fast>,
                   Report::TargetDetected,
                   {.follow = true},
                   {.inAction = true,
                    .follow = false,
                    .lookAt = Look::Zone,
                    .timeScale = 1,
                    .target = 0.2f,
                    .slowFor = 0.2f,
                    .actionFor = 2,
                    .cameraPosition = Vec3(10, 1, 27),
                    .placedAtOnce = true,
                    .detected = true,
                    .tookOver = true,
                    .log = ">>>Zone"}},
        PresetCase{"fast_target_hited",
                   &kind<Fast>,
                   Report::TargetHited,
                   {.follow = true},
                   {.follow = false,
                    .lookAt = Look::None,
                    .cameraPosition = Vec3(10, 1, 27),
                    .placedAtOnce = true,
                    .hitTarget = true}},
        PresetCase{"fast_target_hited_after_detection",
                   &kind<Fast>,
                   Report::TargetHited,
                   {.detected = true, .follow = true},
                   {.follow = false,
                    .lookAt = Look::None,
                    .cameraPosition = Vec3(0, 5, -20),
                    .placedAtOnce = false,
                    .hitTarget = true}},
        PresetCase{"hitslow_shoot",
                   &kind<HitSlow>,
                   Report::Shoot,
                   {.inAction = true, .follow = true},
                   {.inAction = false,
                    .follow = false,
                    .lookAt = Look::None,
                    .cameraPosition = Vec3(1, 2, 3),
                    .placedAtOnce = true}},
        PresetCase{"hitslow_first_detected",
                   &kind<HitSlow>,
                   Report::FirstDetected,
                   {},
                   {.inAction = false,
                    .follow = true,
                    .timeScale = 1,
                    .target = 1,
                    .cameraPosition = Vec3(-3, 2, 1),
                    .placedAtOnce = true,
                    .detected = true}},
        PresetCase{"hitslow_target_detected",
                   &kind<HitSlow>,
                   Report::TargetDetected,
                   {},
                   {.inAction = false,
                    .follow = false,
                    .lookAt = Look::Main,
                    .target = 1,
                    .cameraPosition = Vec3(0, 5, -20),
                    .detected = true}},
        PresetCase{"hitslow_target_hited",
                   &kind<HitSlow>,
                   Report::TargetHited,
                   {},
                   {.inAction = true,
                    .follow = true,
                    .lookAt = Look::None,
                    .timeScale = 0.02f,
                    .target = 0.02f,
                    .slowFor = 1,
                    .actionFor = 3,
                    .lengthMult = 0.5f,
                    .cameraPosition = Vec3(14, 1.5f, 31.5f),
                    .placedAtOnce = false,
                    .lookAtPoint = Vec3(10, 1.5f, 29.5f),
                    .hitTarget = true}},
        PresetCase{"slowhit_first_detected",
                   &kind<SlowHit>,
                   Report::FirstDetected,
                   {},
                   {.inAction = false,
                    .follow = true,
                    .timeScale = 1,
                    .target = 0.1f,
                    .slowFor = 0.5f,
                    .detected = true}},
        PresetCase{"slowhit_target_detected",
                   &kind<SlowHit>,
                   Report::TargetDetected,
                   {},
                   {.inAction = true,
                    .follow = true,
                    .lookAt = Look::Bullet,
                    .timeScale = 0.02f,
                    .target = 0.02f,
                    .slowFor = 3,
                    .actionFor = 10,
                    .cameraPosition = Vec3(10, 1.5f, 44.5f),
                    .placedAtOnce = true,
                    .detected = true}},
        PresetCase{"slowhit_target_detected_after_hit",
                   &kind<SlowHit>,
                   Report::TargetDetected,
                   {.hitTarget = true},
                   {.inAction = false, .lookAt = Look::Main, .timeScale = 1, .target = 1}},
        PresetCase{"slowhit_target_hited_after_detection",
                   &kind<SlowHit>,
                   Report::TargetHited,
                   {.detected = true, .follow = true},
                   {.inAction = true,
                    .follow = false,
                    .lookAt = Look::None,
                    .timeScale = 1,
                    .actionFor = 3,
                    .cameraPosition = Vec3(0, 5, -20),
                    .hitTarget = true}},
        PresetCase{"slowhit_target_hited",
                   &kind<SlowHit>,
                   Report::TargetHited,
                   {.follow = true},
                   {.inAction = true,
                    .follow = false,
                    .lookAt = Look::None,
                    .timeScale = 0.1f,
                    .target = 0.1f,
                    .slowFor = 1.6f,
                    .actionFor = 2,
                    .cameraPosition = Vec3(10, 1.5f, 26.5f),
                    .placedAtOnce = false,
                    .lookAtPoint = Vec3(10, 1.5f, 29.5f),
                    .hitTarget = true}},
        PresetCase{"slowmotion_shoot",
                   &kind<Slow>,
                   Report::Shoot,
                   {.inAction = true, .follow = true},
                   {.inAction = false,
                    .follow = false,
                    .lookAt = Look::None,
                    .cameraPosition = Vec3(0, 5, -20),
                    .placedAtOnce = false}},
        PresetCase{"slowmotion_first_detected",
                   &kind<Slow>,
                   Report::FirstDetected,
                   {},
                   {.inAction = false,
                    .follow = true,
                    .timeScale = 1,
                    .target = 0.1f,
                    .slowFor = 1,
                    .cameraPosition = Vec3(-3, 2, 1),
                    .placedAtOnce = true,
                    .detected = true,
                    .tookOver = false}},
        PresetCase{"slowmotion_target_hited",
                   &kind<Slow>,
                   Report::TargetHited,
                   {.inAction = true, .detected = true, .follow = true},
                   {.inAction = false,
                    .follow = false,
                    .lookAt = Look::None,
                    .lengthMult = 1,
                    .detected = false,
                    .hitTarget = true}},
        PresetCase{"bullet_destroyed_without_hit",
                   &kind<Follow>,
                   Report::OnBulletDestroy,
                   {.inAction = true, .detected = true, .follow = true},
                   {.inAction = false,
                    .follow = false,
                    .lookAt = Look::None,
                    .target = 1,
                    .lengthMult = 1,
                    .detected = false}},
        PresetCase{"bullet_destroyed_after_hit",
                   &kind<Follow>,
                   Report::OnBulletDestroy,
                   {.inAction = true, .hitTarget = true, .follow = true},
                   {.inAction = true,
                    .follow = true,
                    .lookAt = Look::Main,
                    .lengthMult = 0.2f,
                    .hitTarget = true}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A working action camera stands in the scene all the while, so this also shows that a preset does
// not go looking for one when a report arrives.
TEST_F(ActionCamera, APresetWithoutACameraIgnoresEveryReport) {
    Entity& e = world().createEntity("Loose", nullptr, 0, false); // never starts: no camera
    auto& preset = e.addComponent<game::AP_BulletFollowPreset>();
    Entity& zoneEntity = t.entity("Zone");
    zoneEntity.addComponent<BoxCollider>();
    auto& zone = zoneEntity.addComponent<game::Hit_Normal>();
    Entity& bulletEntity = world().createEntity("Bullet", nullptr, 0, false);
    auto& bullet = bulletEntity.addComponent<game::AS_Bullet>();
    // The reports are sent in the order of a real shot; reaching the checks at all shows that none
    // of them uses the absent camera.
    preset.Shoot(bulletEntity);
    preset.FirstDetected(bullet, zone, {0, 0, 0});
    preset.TargetDetected(bullet, zone, {0, 0, 0});
    preset.TargetHited(bullet, zone, {0, 0, 0});
    preset.OnBulletDestroy();
    // The flags are what FirstDetected, TargetHited and the take-over would have changed; the main
    // camera and the time scale cover the effects outside the action camera.
    EXPECT_FALSE(cam->InAction);
    EXPECT_FALSE(cam->Detected);
    EXPECT_FALSE(cam->HitTarget);
    EXPECT_TRUE(main->enabled());
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

// --- One whole shot --------------------------------------------------------------------------

// The follow preset rides with a bullet to a person 60 units away: the camera takes over at
// the launch, time drops to 10 % at the hit, the camera watches the hit point, and 2 real
// seconds later every camera is back as it was.
TEST_F(ActionCamera, AFollowedShotTakesOverWatchesTheHitAndHandsBack) {
    Entity& followEntity = t.entity("Presets");
    auto& follow = followEntity.addComponent<game::AP_BulletFollowPreset>();
    // With a single preset in the list, the fixed and the random choice both have to pick it.
    cam->ActionPresets = {&follow};
    Entity& personRoot = world().createEntity("Person", nullptr, 0, false);
    personRoot.setPosition({0, 1, 60});
    // Damage is kept on the root while the collider and the hit zone sit on the child, so the hit
    // has to find its way from the torso up to the person.
    auto& damage = personRoot.addComponent<game::DamageManager>();
    Entity& torso = world().createEntity("Torso", &personRoot, 0, false);
    // Placed at the root's (0, 1, 60), the box spans heights 0 to 2, with its near face at z =
    // 59.5.
    torso.addComponent<BoxCollider>().size = {1, 2, 1};
    torso.addComponent<game::Hit_Body>();
    world().bringToLife(personRoot);
    // Lets the preset find its camera and the person start before there is a bullet; a preset
    // without its camera would ignore the launch.
    t.frames(1, 0.02);

    Entity& shot = world().createEntity("Bullet", nullptr, 0, false);
    shot.setPosition({0, 1, 0});
    shot.setTag("bullet");
    // Without gravity the bullet stays at height 1, the middle of the torso, however long slow
    // motion stretches the flight.
    shot.addComponent<Rigidbody>().useGravity = false;
    shot.addComponent<game::AS_Bullet>();
    // Bringing the bullet to life launches it, so the person and the preset must be ready by now.
    world().bringToLife(shot);
    t.frames(1, 0.02);
    EXPECT_TRUE(cam->InAction) << "the launch look-ahead saw the person";
    EXPECT_FALSE(main->enabled());
    EXPECT_TRUE(own->enabled());
    // The 0.5 that the follow preset sets at once on a first detection; the deeper slow motion for
    // a close target has not begun.
    EXPECT_FLOAT_EQ(timeScale(), 0.5f);

    t.frames(10, 0.02); // the person is now within the flight look-ahead: time sinks
    // The target is 0.015. With the gap halving each frame, 0.485 shrinks to about 0.004 after
    // seven frames, which brings the scale below 0.02 within these ten.
    EXPECT_LT(timeScale(), 0.02f);
    EXPECT_EQ(cam->ObjectLookAt.get(), &shot);
    // The look-at point and the camera may trail the moving bullet a little, so they are held to a
    // distance and not to an exact place.
    EXPECT_LT(glm::distance(cam->lookAtPosition, shot.position()), 1.0f);
    EXPECT_LT(glm::distance(cam->entity().position(), shot.position()), 5.0f) << "rides along";

    // Negative means not hit yet; real time is never below zero, so the value cannot be mistaken
    // for a moment.
    double hitAt = -1;
    // The limit of 500 frames, 10 real seconds, makes a bullet that misses fail the test and not
    // hang it.
    for (int i = 0; i < 500 && hitAt < 0; ++i) {
        t.frames(1, 0.02);
        if (cam->HitTarget) {
            // Taken from the real clock because the take-over and the slow motion are timed by it;
            // game time is running at a small fraction here.
            hitAt = t.engine.clock().realTime();
            // Checked in the very frame of the hit: the scale goes up from about 0.015 to 0.1 at
            // once, without easing.
            EXPECT_FLOAT_EQ(timeScale(), 0.1f);
        }
    }
    // The waiting below counts from hitAt, so going on without a hit would test nothing.
    ASSERT_GE(hitAt, 0) << "the bullet reached the person";
    EXPECT_EQ(damage.hp, 90);
    // The near face of the torso, 60 - 0.5: the camera watches the point of impact and not the
    // middle of the person.
    EXPECT_NEAR(cam->lookAtPosition.z, 59.5f, 1e-3f);

    // Stops 1.9 s after the hit, between the end of the slow motion at 1.6 s and the end of the
    // take-over at 2 s, so the two can be told apart.
    while (t.engine.clock().realTime() < hitAt + 1.9)
        t.frames(1, 0.02);
    EXPECT_TRUE(cam->InAction);
    EXPECT_GT(timeScale(), 0.1f) << "the slow motion of the hit lasts 1.6 s";
    // Another 0.2 s carries the clock past 2 s after the hit, when the screen has to be handed
    // back.
    t.frames(10, 0.02);
    EXPECT_FALSE(cam->InAction);
    // Picture and sound both return to the main camera; its listener is checked on its own because
    // it is switched separately from the camera.
    EXPECT_TRUE(main->enabled());
    EXPECT_FALSE(own->enabled());
    EXPECT_EQ(listenerOn(*main), true);
}

} // namespace
