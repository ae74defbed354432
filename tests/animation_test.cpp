// Animation: clips sampled under each wrap mode, cross-fades and stop modes, layers, the
// rifle's bolt cycle, clip files with faults, and the culling of models nobody saw.

#include "platform/animation/animation.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/trace.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <tuple>

namespace {

using namespace platform;
using testing_support::fixture;
using testing_support::TestEngine;

constexpr float kEps = 1e-4f;

// Runs a test's code in "every frame", as a game script would.
class Driver : public Component {
  public:
    std::function<void()> each;
    void onFrame() override {
        if (each)
            each();
    }
};

// An engine over the animation fixture with one test model (prefabs/model.yaml) in it.
struct ModelScene {
    TestEngine t{960, 640, fixture("anim")};
    Entity& model = scenes::instantiate({"prefabs/model.yaml"}, {0, 0, 0});
    Animation& anim = *model.getComponent<Animation>();
    Entity& body = *model.find("Body");
    Entity& arm = *model.find("Body/Arm");
    Entity& head = *model.find("Head");

    float armX() const { return arm.localPosition().x; }
    AnimationState& state(const std::string& name) {
        AnimationState* s = anim.state(name);
        if (!s)
            throw std::logic_error("no clip " + name);
        return *s;
    }
};

bool sameRotation(Quat a, Quat b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

// --- Sampling ---------------------------------------------------------------------------------

struct SampleCase {
    const char* clip;
    float seconds;    // played in one step
    const char* part; // path below the model, "" the model itself
    Vec3 position, euler, scale;
    bool playing;
    float normalized;
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.clip << " at " << c.seconds << " s";
}

class AnimationSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(AnimationSampling, WritesTheKeyedChannelsAtTheWrappedTime) {
    const SampleCase& c = GetParam();
    ModelScene s;
    Entity& part = *s.model.find(c.part);
    ASSERT_TRUE(s.anim.Play(c.clip));
    s.anim.advance(c.seconds);

    EXPECT_NEAR(glm::distance(part.localPosition(), c.position), 0, kEps)
        << "position " << part.localPosition().x << ", " << part.localPosition().y << ", "
        << part.localPosition().z;
    EXPECT_TRUE(sameRotation(part.localRotation(), fromEuler(c.euler)))
        << "euler " << part.localEulerAngles().x << ", " << part.localEulerAngles().y << ", "
        << part.localEulerAngles().z;
    EXPECT_NEAR(glm::distance(part.localScale(), c.scale), 0, kEps);
    EXPECT_EQ(s.anim.IsPlaying(c.clip), c.playing);
    EXPECT_EQ(s.anim.isPlaying(), c.playing);
    EXPECT_NEAR(s.state(c.clip).normalizedTime(), c.normalized, kEps);
}

constexpr Vec3 kArmRestEuler{30, 0, 0};
INSTANTIATE_TEST_SUITE_P(
    AnimationWrapModes, AnimationSampling,
    ::testing::Values(
        SampleCase{"Slide", 0.25f, "Body/Arm", {0.25f, 1, 0}, kArmRestEuler, Vec3(1), true, 0.25f},
        // once: stops on the last key; it reads as played to its end
        SampleCase{"Slide", 1.5f, "Body/Arm", {1, 1, 0}, kArmRestEuler, Vec3(1), false, 1},
        SampleCase{
            "SlideLoop", 1.25f, "Body/Arm", {0.25f, 1, 0}, kArmRestEuler, Vec3(1), true, 1.25f},
        SampleCase{
            "SlidePingPong", 1.25f, "Body/Arm", {0.75f, 1, 0}, kArmRestEuler, Vec3(1), true, 1.25f},
        SampleCase{
            "SlidePingPong", 2.5f, "Body/Arm", {0.5f, 1, 0}, kArmRestEuler, Vec3(1), true, 2.5f},
        SampleCase{"SlideClamp", 3, "Body/Arm", {1, 1, 0}, kArmRestEuler, Vec3(1), true, 3},
        SampleCase{"Late", 0.25f, "Body/Arm", {1, 1, 0}, kArmRestEuler, Vec3(1), true, 0.25f},
        SampleCase{"Late", 0.75f, "Body/Arm", {2, 1, 0}, kArmRestEuler, Vec3(1), true, 0.75f},
        SampleCase{"Turn", 0.5f, "Body/Arm", {0, 1, 0}, {0, 315, 0}, Vec3(1), true, 0.5f},
        SampleCase{"Grow", 0.5f, "Head", {0, 2, 0}, Vec3(0), {2, 1, 1}, true, 0.5f},
        SampleCase{"Bob", 0.5f, "", {0, 0.5f, 0}, Vec3(0), Vec3(1), true, 0.5f}));

TEST(AnimationComponent, SceneFieldsBindTheClipsAndPlayTheDefaultClip) {
    ModelScene s;
    EXPECT_EQ(s.anim.clips, "clips/model.yaml");
    EXPECT_EQ(s.anim.cullingType, AnimationCulling::AlwaysAnimate);
    EXPECT_TRUE(s.anim.IsPlaying("Walk")) << "play_automatically plays the default clip";
    EXPECT_THAT(s.anim.clipNames(), ::testing::Contains("Bolt"));
    EXPECT_EQ(s.anim.state("Nope"), nullptr);
    EXPECT_FALSE(s.anim.Play("Nope"));
    s.anim.CrossFade("Nope");
    EXPECT_TRUE(s.anim.IsPlaying("Walk")) << "an unknown clip changes nothing";

    s.t.frames(2);
    EXPECT_NEAR(s.armX(), 2, kEps);
    s.anim.Stop();
    EXPECT_FALSE(s.anim.isPlaying());
    EXPECT_EQ(s.state("Walk").time, 0);
    s.t.frames(2);
    EXPECT_NEAR(s.armX(), 2, kEps) << "a stopped model keeps its last pose";
}

// Models of one kind share their clips' samples: each still takes the pose of its own time,
// and models in step take exactly the pose one alone would.
TEST(AnimationComponent, ModelsPlayingOneClipAtDifferentTimesKeepTheirOwnPoses) {
    ModelScene s;
    Entity& other = scenes::instantiate({"prefabs/model.yaml"}, {3, 0, 0});
    Animation& otherAnim = *other.getComponent<Animation>();
    const Entity& otherArm = *other.find("Body/Arm");
    ASSERT_TRUE(s.anim.Play("Turn"));
    ASSERT_TRUE(otherAnim.Play("Turn"));
    s.anim.advance(0.5f);
    otherAnim.advance(0.25f);
    s.anim.Sample();
    EXPECT_TRUE(sameRotation(s.arm.localRotation(), fromEuler({0, 315, 0})));
    EXPECT_FALSE(sameRotation(otherArm.localRotation(), s.arm.localRotation()));

    otherAnim.advance(0.25f);
    EXPECT_EQ(otherArm.localRotation(), s.arm.localRotation()) << "in step again";
}

// --- Cross-fades ------------------------------------------------------------------------------

TEST(AnimationCrossFade, WeightsRampOverTheFadeAndTheFadedClipStopsAtZero) {
    ModelScene s;
    s.anim.advance(0.2f); // Walk plays from the start
    s.anim.CrossFade("Run", 0.5f);
    AnimationState& walk = s.state("Walk");
    AnimationState& run = s.state("Run");
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        s.anim.advance(0.1f);
        const float w = 0.2f * static_cast<float>(step);
        EXPECT_NEAR(run.weight, w, kEps);
        EXPECT_NEAR(run.time, 0.1f * static_cast<float>(step), kEps);
        if (step < 5) {
            EXPECT_NEAR(walk.weight, 1 - w, kEps);
            EXPECT_NEAR(walk.time, 0.2f + 0.1f * static_cast<float>(step), kEps)
                << "a fading clip still advances";
            EXPECT_NEAR(s.armX(), 2 * (1 - w) + 4 * w, kEps);
        }
    }
    EXPECT_FALSE(walk.enabled);
    EXPECT_EQ(walk.time, 0);
    EXPECT_TRUE(s.anim.IsPlaying("Run"));
    EXPECT_NEAR(s.armX(), 4, kEps);
}

TEST(AnimationCrossFade, FadingInFromNothingBlendsWithTheRestPose) {
    ModelScene s;
    s.anim.Stop();
    s.anim.CrossFade("Run", 0.4f);
    s.anim.advance(0.1f);
    EXPECT_NEAR(s.armX(), 4 * 0.25f, kEps) << "the rest of the weight keeps the rest pose";
}

struct StopCase {
    const char* what;
    float fade; // below 0: Play
    PlayMode mode;
    bool walkAtOnce, waveAtOnce;       // still playing right after the call
    bool walkAfterFade, waveAfterFade; // 0.6 s later
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimationStopModes : public ::testing::TestWithParam<StopCase> {};

TEST_P(AnimationStopModes, StopTheSameLayerOrAll) {
    const StopCase& c = GetParam();
    ModelScene s;
    s.state("Wave").layer = 1;
    ASSERT_TRUE(s.anim.Play("Wave"));
    ASSERT_TRUE(s.anim.IsPlaying("Walk")) << "another layer";
    if (c.fade < 0)
        s.anim.Play("Run", c.mode);
    else
        s.anim.CrossFade("Run", c.fade, c.mode);
    EXPECT_EQ(s.anim.IsPlaying("Walk"), c.walkAtOnce);
    EXPECT_EQ(s.anim.IsPlaying("Wave"), c.waveAtOnce);
    for (int i = 0; i < 6; ++i)
        s.anim.advance(0.1f);
    EXPECT_EQ(s.anim.IsPlaying("Walk"), c.walkAfterFade);
    EXPECT_EQ(s.anim.IsPlaying("Wave"), c.waveAfterFade);
    EXPECT_TRUE(s.anim.IsPlaying("Run"));
    EXPECT_NEAR(s.state("Run").weight, 1, kEps);
}

INSTANTIATE_TEST_SUITE_P(
    AnimationModes, AnimationStopModes,
    ::testing::Values(
        StopCase{"cross-fade, same layer", 0.5f, PlayMode::StopSameLayer, true, true, false, true},
        StopCase{"cross-fade, all", 0.5f, PlayMode::StopAll, true, true, false, false},
        StopCase{"play, same layer", -1, PlayMode::StopSameLayer, false, true, false, true},
        StopCase{"play, all", -1, PlayMode::StopAll, false, false, false, false},
        StopCase{"cross-fade of length 0", 0, PlayMode::StopSameLayer, false, true, false, true}),
    [](const auto& caseInfo) {
        std::string name = caseInfo.param.what;
        std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
        return name;
    });

// Scripts cross-fade to the clip they want in every frame; that must not restart it.
TEST(AnimationCrossFade, AskingEveryFrameForTheSameClipNeitherRestartsNorSlowsIt) {
    ModelScene s;
    constexpr double dt = 1.0 / 60;
    s.model.addComponent<Driver>().each = [&s] { s.anim.CrossFade("Run", 0.3f); };
    std::vector<float> times, weights;
    bool walkStopped = false;
    for (int frame = 1; frame <= 48; ++frame) {
        s.t.frames(1, dt);
        times.push_back(s.state("Run").time);
        weights.push_back(s.state("Run").weight);
        if (frame == 17) {
            EXPECT_TRUE(s.anim.IsPlaying("Walk")) << "still fading out";
        }
        if (frame == 19)
            walkStopped = !s.anim.IsPlaying("Walk");
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(times[i], static_cast<float>(static_cast<double>(i + 1) * dt), 1e-4);
        EXPECT_NEAR(weights[i],
                    std::min(1.0f, static_cast<float>(static_cast<double>(i + 1) * dt / 0.3)),
                    1e-3);
    }
    EXPECT_TRUE(walkStopped) << "the fade ends after its 0.3 s";
    EXPECT_NEAR(s.armX(), 4, kEps);
}

// The rifle's bolt: the default clip becomes "Bolt", a cross-fade starts it, every frame plays
// the default clip and reads its play fraction; past 0.9 the rifle is ready and fades to Idle.
class AnimationBoltCycle : public ::testing::TestWithParam<double> {};

TEST_P(AnimationBoltCycle, PlayFractionGrowsPastNineTenthsThenIdleTakesOver) {
    const double dt = GetParam();
    ModelScene s;
    s.anim.Play("Idle");
    s.t.frames(3, dt);
    s.anim.clip = "Bolt";
    s.anim.CrossFade("Bolt", 0.5f, PlayMode::StopAll);
    std::vector<float> seen;
    bool bolting = true;
    s.model.addComponent<Driver>().each = [&] {
        if (!bolting)
            return;
        s.anim.Play();
        const float fraction = s.anim.state("Bolt")->normalizedTime();
        seen.push_back(fraction);
        if (fraction > 0.9f) {
            bolting = false;
            s.anim.CrossFade("Idle", 0.3f);
        }
    };
    s.t.frames(static_cast<int>(1.0 / dt), dt);

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0) << "the cross-fade starts the clip from its beginning";
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i] - seen[i - 1], dt / 0.5, 1e-4) << "a frame's share of the clip";
    EXPECT_GT(seen.back(), 0.9f);
    EXPECT_LE(seen.back(), 1.0f);
    EXPECT_FALSE(s.anim.IsPlaying("Bolt")) << "faded out and stopped";
    EXPECT_TRUE(s.anim.IsPlaying("Idle"));
    EXPECT_NEAR(s.body.localPosition().y, 0.5f, kEps);
    EXPECT_NEAR(s.body.localPosition().z, 0, kEps);
}

INSTANTIATE_TEST_SUITE_P(AnimationFrameRates, AnimationBoltCycle,
                         ::testing::Values(1.0 / 60, 1.0 / 30));

// --- Layers and weights -----------------------------------------------------------------------

struct BlendCase {
    float walkWeight;
    int walkLayer;
    float runWeight;
    int runLayer;
    float armX; // Walk holds x = 2, Run x = 4, the rest pose x = 0
};

void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << "Walk " << c.walkWeight << " on " << c.walkLayer << ", Run " << c.runWeight << " on "
        << c.runLayer;
}

class AnimationLayers : public ::testing::TestWithParam<BlendCase> {};

TEST_P(AnimationLayers, MixByWeightWithinALayerAndOverrideByLayer) {
    const BlendCase& c = GetParam();
    ModelScene s;
    for (auto [name, weight, layer] : {std::tuple{"Walk", c.walkWeight, c.walkLayer},
                                       std::tuple{"Run", c.runWeight, c.runLayer}}) {
        AnimationState& st = s.state(name);
        st.enabled = true;
        st.weight = weight;
        st.layer = layer;
    }
    s.anim.Sample();
    EXPECT_NEAR(s.armX(), c.armX, kEps);
    EXPECT_NEAR(s.arm.localPosition().y, 1, kEps);
}

INSTANTIATE_TEST_SUITE_P(AnimationBlends, AnimationLayers,
                         ::testing::Values(BlendCase{1, 0, 0, 0, 2},
                                           BlendCase{0.5f, 0, 0, 0, 1},       // half rest pose
                                           BlendCase{1.5f, 0, 0, 0, 2},       // normalised
                                           BlendCase{0.3f, 0, 0.3f, 0, 1.8f}, // 0.4 rest pose
                                           BlendCase{1, 0, 1, 0, 3},          // normalised
                                           BlendCase{1, 0, 1, 1, 4},          // overridden
                                           BlendCase{1, 0, 0.25f, 1, 2.5f},   // a quarter of it
                                           BlendCase{1, 1, 0.25f, 0, 2}));

// --- Content faults ---------------------------------------------------------------------------

struct FaultCase {
    const char* what;
    const char* text;
    int line;
    const char* field;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimationClipFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(AnimationClipFaults, NameTheFileTheLineAndTheField) {
    const FaultCase& c = GetParam();
    const Value doc = parseYaml(c.text, "clips/bad.yaml");
    try {
        parseClips(doc, "clips/bad.yaml");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "clips/bad.yaml");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.field(), c.field) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    AnimationFaults, AnimationClipFaults,
    ::testing::Values(
        FaultCase{"unknown wrap", "clips:\n  - name: Walk\n    wrap: bounce\n", 3,
                  "clips.Walk.wrap"},
        FaultCase{"unsorted keys",
                  "clips:\n  - name: Walk\n    tracks:\n      - path: Body\n        position:\n"
                  "          - [0.5, [0, 0, 0]]\n          - [0.2, [0, 1, 0]]\n",
                  7, "clips.Walk.tracks[0].position[1]"},
        FaultCase{"two numbers",
                  "clips:\n  - name: Walk\n    tracks:\n      - path: Body\n"
                  "        rotation: [[0, [0, 0]]]\n",
                  5, "clips.Walk.tracks[0].rotation[0]"},
        FaultCase{"zero length", "clips:\n  - name: Walk\n    length: 0\n", 3, "clips.Walk.length"},
        FaultCase{"no name", "clips:\n  - name: Walk\n  - length: 2\n", 3, "clips[1].name"},
        FaultCase{"name twice", "clips:\n  - name: Walk\n  - name: Walk\n", 3, "clips.Walk.name"},
        FaultCase{"misspelt channel",
                  "clips:\n  - name: Walk\n    tracks:\n      - path: Body\n"
                  "        postion: [[0, [0, 0, 0]]]\n",
                  5, "clips.Walk.tracks[0].postion"},
        FaultCase{"no clips list", "clip: []\n", 1, "clip"}),
    [](const auto& caseInfo) {
        std::string name = caseInfo.param.what;
        std::erase(name, ' ');
        return name;
    });

TEST(AnimationClipFaults, APathThatNamesNoChildFailsWhenTheModelBindsIt) {
    TestEngine t{960, 640, fixture("anim")};
    Entity& model = t.entity("Model");
    t.entity("Body", &model);
    Animation& anim = model.addComponent<Animation>();
    anim.clips = "clips/bad_path.yaml";
    try {
        anim.Play("Walk");
        FAIL() << "bound";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "clips/bad_path.yaml");
        EXPECT_EQ(e.line(), 7) << e.what();
        EXPECT_EQ(e.field(), "clips.Walk.tracks[1].path");
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Body/Leg"));
    }
    EXPECT_FALSE(anim.Play("Walk")) << "a failed bind leaves no clips, and is not retried";

    // From content, the fault stops the copy when the model is created, as any content
    // fault does.
    try {
        scenes::instantiate({"prefabs/bad_path.yaml"}, {0, 0, 0});
        FAIL() << "created";
    } catch (const ContentError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("clips/bad_path.yaml:7"));
    }
}

// --- Culling ----------------------------------------------------------------------------------

// Draws the cameras with the scene renderer, as the window build does.
class SceneDrawer final : public FrameDrawer {
  public:
    void drawCameras(const World& world, const GuiSystem&) override { scene_.draw(world, 64, 64); }
    void drawGui(const GuiSystem&) override {}

  private:
    SceneRenderer scene_;
};

struct CullCase {
    const char* what;
    AnimationCulling culling;
    std::optional<int> cameraMask; // none: no camera drawer (headless)
    bool animates;
};

void PrintTo(const CullCase& c, std::ostream* os) {
    *os << c.what;
}

// A hidden window gives the scene renderer its GL context: no display needed.
class WithWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = Window::open(64, 64, "animation test", windowError_);
    }
    static void TearDownTestSuite() { window_.reset(); }

    static inline std::unique_ptr<Window> window_;
    static inline std::string windowError_;
};

class AnimationCulled : public WithWindow, public ::testing::WithParamInterface<CullCase> {};
class AnimationCulledOnce : public WithWindow {};

TEST_P(AnimationCulled, PoseIsWrittenOnlyForModelsACameraDrewOrWhenNothingWasDrawn) {
    const CullCase& c = GetParam();
    if (c.cameraMask && !window_)
        GTEST_SKIP() << "no OpenGL context: " << windowError_;
    ModelScene s;
    constexpr int kModelLayer = 5;
    s.anim.cullingType = c.culling;
    s.head.setLayer(kModelLayer);
    s.head.addComponent<MeshRenderer>();
    Entity& ground = s.t.entity("Ground");
    ground.addComponent<MeshRenderer>();
    std::optional<SceneDrawer> drawer;
    Camera* camera = nullptr;
    if (c.cameraMask) {
        drawer.emplace();
        s.t.engine.setDrawer(&*drawer);
        camera = &s.t.entity("Camera").addComponent<Camera>();
        camera->cullingMask = *c.cameraMask;
    }
    ASSERT_TRUE(s.anim.Play("SlideLoop"));
    constexpr double dt = 0.05;
    s.t.frames(2, dt); // the first pose is written before anything was drawn
    const float before = s.armX();
    s.t.frames(4, dt);
    const float expected = static_cast<float>(6 * dt);
    EXPECT_NEAR(s.state("SlideLoop").time, expected, kEps) << "hidden clips still advance";
    EXPECT_NEAR(s.armX(), c.animates ? expected : before, kEps);

    // Seen again: the pose catches up at once.
    if (camera) {
        camera->cullingMask = -1;
        s.t.frames(2, dt);
        EXPECT_NEAR(s.armX(), static_cast<float>(8 * dt), kEps);
    }
    s.t.engine.setDrawer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    AnimationCullCases, AnimationCulled,
    ::testing::Values(CullCase{"headless", AnimationCulling::BasedOnRenderers, std::nullopt, true},
                      CullCase{"model drawn", AnimationCulling::BasedOnRenderers, -1, true},
                      CullCase{"only the ground drawn", AnimationCulling::BasedOnRenderers,
                               ~(1 << 5), false},
                      CullCase{"nothing drawn", AnimationCulling::BasedOnRenderers, 0, true},
                      CullCase{"always animate", AnimationCulling::AlwaysAnimate, ~(1 << 5), true}),
    [](const auto& caseInfo) {
        std::string name = caseInfo.param.what;
        std::erase(name, ' ');
        return name;
    });

TEST_F(AnimationCulledOnce, ClipEndingUnseenLeavesItsLastPose) {
    if (!window_)
        GTEST_SKIP() << "no OpenGL context: " << windowError_;
    ModelScene s;
    s.anim.cullingType = AnimationCulling::BasedOnRenderers;
    s.head.setLayer(5);
    s.head.addComponent<MeshRenderer>();
    s.t.entity("Ground").addComponent<MeshRenderer>();
    SceneDrawer drawer;
    s.t.engine.setDrawer(&drawer);
    s.t.entity("Camera").addComponent<Camera>().cullingMask = ~(1 << 5);
    ASSERT_TRUE(s.anim.Play("Slide"));
    s.t.frames(30, 0.05);
    EXPECT_FALSE(s.anim.IsPlaying("Slide"));
    EXPECT_NEAR(s.armX(), 1, kEps);
    s.t.engine.setDrawer(nullptr);
}

} // namespace
