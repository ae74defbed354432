// The frame order and the lifecycle around it: what runs when within one frame, scene loads,
// fixed steps, destruction, activation and scripts that throw.

#include "platform/animation/animation.h"
#include "platform/engine.h"
#include "platform/gui/legacy.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/scene/world.h"
#include "platform/tasks.h"
#include "platform/trace.h"
#include "support/named_cases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Component;
using platform::Engine;
using platform::Entity;
using platform::InputEvent;
using platform::Ref;
using platform::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every moment every recorder lived through, in order: "Label moment".
std::vector<std::string> journal;

// Writes down its lifecycle moments; a test may hang an action on any moment.
class Recorder : public Component {
  public:
    std::string label; // the entity's name when empty
    bool keep = false; // survives scene loads
    // Keyed by the exact words passed to note, such as "late frame"; an action under any other key
    // is not run.
    std::map<std::string, std::function<void(Recorder&)>, std::less<>> actions;

    // actions is left out: it can be set from code alone, while label and keep can come from a
    // scene or prefab.
    static void describe(platform::Fields<Recorder>& f) {
        f.field("label", &Recorder::label).field("keep", &Recorder::keep);
    }

    void onCreated() override {
        if (keep)
            platform::scenes::dontDestroyOnLoad(entity());
        note("created");
    }
    void onActivated() override { note("activated"); }
    void onDeactivated() override { note("deactivated"); }
    void onFirstFrame() override { note("first frame"); }
    void onPhysicsStep() override { note("physics step"); }
    void onPointerPress() override { note("pointer press"); }
    void onPointerRelease() override { note("pointer release"); }
    void onPointerReleaseOver() override { note("pointer release over"); }
    void onPointerEnter() override { note("pointer enter"); }
    void onPointerLeave() override { note("pointer leave"); }
    void onFrame() override { note("every frame"); }
    void onLateFrame() override { note("late frame"); }
    void onGui() override { note("gui"); }
    void onSceneLoaded() override { note("scene loaded"); }
    void onParticleHit(Entity&) override { note("particle hit"); }
    void onVisible() override { note("visible"); }
    void onInvisible() override { note("invisible"); }
    void onDestroyed() override { note("destroyed"); }

    // Waits before its first note, so starting it writes nothing and the first "sequence" belongs
    // to a later resume. It has no end of its own.
    platform::Task tick() {
        for (;;) {
            co_await platform::nextFrame();
            note("sequence");
        }
    }

  private:
    // Writes the entry before running the action, so what the action causes is listed after the
    // moment that set it off, and an action that destroys or throws still leaves the entry.
    void note(const std::string& moment) {
        journal.push_back((label.empty() ? entity().name() : label) + " " + moment);
        if (const auto it = actions.find(moment); it != actions.end())
            it->second(*this);
    }
};

// Fails in the moments a script most often fails in.
class Thrower : public Component {
  public:
    // Each throw is left for the engine to catch and log against this script and the moment it was
    // in.
    void onCreated() override { throw std::runtime_error("boom"); }
    void onFirstFrame() override { throw std::runtime_error("boom"); }
    void onFrame() override { throw std::runtime_error("boom"); }
};

// Uses a reference every frame.
class Dangler : public Component {
  public:
    Ref<Entity> target;
    // Following a dead reference throws while the text is being put together, so the journal gets
    // no entry for that frame.
    void onFrame() override { journal.push_back("Dangler sees " + target->name()); }
};

// Hears only the late frame.
class LateOnly : public Component {
  public:
    void onLateFrame() override { journal.push_back(entity().name() + " late frame"); }
};

// Hears every frame through a base of its own.
class FrameHearer : public Component {
  public:
    void onFrame() override { journal.push_back(entity().name() + " every frame"); }
};
// Overrides nothing itself, to check that registration also finds a moment inherited from a base.
class InheritedHearer : public FrameHearer {};

// Never registered: nothing is known of what it hears.
class Unlisted : public Component {
  public:
    void onGui() override { journal.push_back(entity().name() + " gui"); }
};

// Unlisted and the FrameHearer base are left out; the first is how a test gets a kind the engine
// knows nothing about.
void registerTestScripts(platform::ComponentRegistry& r) {
    r.add<Recorder>("Recorder");
    r.add<Thrower>("Thrower");
    r.add<Dangler>("Dangler");
    r.add<LateOnly>("LateOnly");
    r.add<InheritedHearer>("InheritedHearer");
}

// The trace of the test, with the log lines in it; quiet on standard error.
class TraceCapture {
  public:
    // The sink and the quiet flag are global to the process, so two captures at once would take
    // them from each other.
    TraceCapture() {
        platform::trace::setSink(&out_);
        platform::log::setQuiet(true);
    }
    ~TraceCapture() {
        // out_ is about to go, so the trace must stop pointing at it.
        platform::trace::setSink(nullptr);
        platform::log::setQuiet(false);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> events(const std::string& ev) const {
        std::vector<std::string> found;
        std::istringstream in(out_.str());
        // Matches the raw text of a line, for example "ev":"scene", so it relies on the trace
        // writing no space after the colon.
        const std::string tag = "\"ev\":\"" + ev + "\"";
        for (std::string line; std::getline(in, line);)
            if (line.find(tag) != std::string::npos)
                found.push_back(line);
        return found;
    }
    bool logged(const std::string& text) const {
        for (const auto& line : events("log"))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

  private:
    std::ostringstream out_;
};

platform::EngineOptions framesContent() {
    platform::EngineOptions o;
    o.contentDir = std::filesystem::path(SNIPER_TEST_FIXTURES) / "content" / "frames";
    return o;
}

// The moments of one label, in order, from a list of journal entries.
std::vector<std::string> of(const std::vector<std::string>& entries, const std::string& label) {
    // The space after the label keeps A from also taking the entries of AChild or A1, and it is
    // cut off with the label: "Probe gui" becomes "gui".
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (e.starts_with(label + " "))
            out.push_back(e.substr(label.size() + 1));
    return out;
}

// Only the entries naming one of `moments`.
std::vector<std::string> only(const std::vector<std::string>& entries,
                              const std::vector<std::string>& moments) {
    // The space before the moment matters here: "E deactivated" ends with "activated" but not with
    // " activated". The result keeps the order of the entries, not of the moments asked for.
    std::vector<std::string> out;
    for (const auto& e : entries)
        for (const auto& m : moments)
            if (e.ends_with(" " + m))
                out.push_back(e);
    return out;
}

class FrameOrder : public ::testing::Test {
  protected:
    // The journal is global, so entries of an earlier test, and of anything the engine ran while
    // being built, are dropped.
    FrameOrder() : engine(framesContent(), registerTestScripts) { journal.clear(); }

    // Runs one frame and returns what was written down during it.
    std::vector<std::string> frame(double dt = 0.02) {
        // Clears first, so moments from setup between frames are lost; tests that need them read
        // the journal or use engine.runFrame directly.
        journal.clear();
        engine.runFrame(dt);
        return journal;
    }
    // Leaves the journal alone, so entries of the frames add up until the test clears it.
    void frames(int count, double dt = 0.02) {
        for (int i = 0; i < count; ++i)
            engine.runFrame(dt);
    }
    Entity& entity(const std::string& name, Entity* parent = nullptr) {
        return engine.world().createEntity(name, parent);
    }
    // The entity is active by then unless its parent is not, so "created" and "activated" are
    // written inside this call, not in the next frame.
    Recorder& recorded(const std::string& name, Entity* parent = nullptr) {
        return entity(name, parent).addComponent<Recorder>();
    }
    void load(const std::string& scene) {
        // A request waits for the start of a frame, so one frame is run; the scene's own first
        // frames pass in it and are then cleared away.
        engine.scenes().requestLoad(scene);
        frame();
        journal.clear();
    }
    Entity* find(const std::string& name) { return engine.world().findByName(name); }
    void pointer(InputEvent::Type type, Vec2 at) { engine.input().queue({type, 0, at, {}, false}); }

    // Declared before the engine so that it hears the engine's start and is still there when the
    // engine is torn down.
    TraceCapture trace;
    Engine engine;
};

TEST_F(FrameOrder, OneFrameRunsItsMomentsInTheDocumentedOrder) {
    Entity& probe = entity("Probe");
    probe.setLocalPosition({0.5f, 0.5f, 0});
    // An inset of minus half its 100 by 40 size centres the texture on its anchor, the middle of
    // the screen, where the pointer events at 480, 320 land.
    probe.addComponent<platform::GUITexture>().pixelInset = {-50, -20, 100, 40};
    // The sequence starts in the first frame and waits for the next one, which is how a single
    // "Probe sequence" comes to stand in the frame under test.
    probe.addComponent<Recorder>().actions["first frame"] = [](Recorder& r) {
        r.startSequence(r.tick());
    };
    recorded("Doomed");
    // Uses up the first frames of Probe and Doomed, so that in the next frame Second is the one
    // entity with a "first frame".
    frame();

    // Requested between frames: the load, a press over Probe, Doomed's end.
    engine.scenes().requestLoad("Second", true);
    pointer(InputEvent::Type::Move, {480, 320});
    pointer(InputEvent::Type::Down, {480, 320});
    // Marked before the frame starts, Doomed still takes part in the passes and goes after the GUI
    // pass.
    platform::scenes::destroy(*find("Doomed"));

    // Read as passes: load, first frame, physics, pointer, every frame, sequences, late frame,
    // GUI, destruction. Within a pass the entities come in the order they were made, with the
    // newly loaded Second last.
    EXPECT_THAT(frame(),
                ElementsAre("Second created", "Second activated", "Second first frame",
                            "Probe physics step", "Doomed physics step", "Second physics step",
                            "Probe pointer enter", "Probe pointer press", "Probe every frame",
                            "Doomed every frame", "Second every frame", "Probe sequence",
                            "Probe late frame", "Doomed late frame", "Second late frame",
                            "Probe gui", "Doomed gui", "Second gui", "Doomed deactivated",
                            "Doomed destroyed"));
}

// Particle hits are told once the emitters have moved (step 8), before "late frame"; visible /
// invisible after the cameras' step, before the GUI pass.
TEST_F(FrameOrder, ParticleHitsComeBeforeTheLateFrameAndSightAfterIt) {
    Entity& wall = entity("Wall");
    wall.setPosition({0, 0, 0.15f}); // its face at z = 0.1, within the first frame's move
    wall.addComponent<platform::BoxCollider>().size = {4, 4, 0.1f};
    Entity& eye = entity("Eye");
    eye.setPosition({0, 0, -5});
    eye.addComponent<platform::Camera>();
    Recorder& blast = recorded("Blast");
    blast.entity().addComponent<platform::MeshRenderer>();
    auto& emitter = blast.entity().addComponent<platform::ParticleEmitter>();
    // No steady emission and one Emit(1), so a single particle can hit and "particle hit" appears
    // once.
    emitter.emit = false;
    emitter.collides = true;
    emitter.minEnergy = emitter.maxEnergy = 100;
    // 10 m/s over a 0.02 s frame is 0.2, twice the way to the wall's face at 0.1.
    emitter.worldVelocity = {0, 0, 10};
    emitter.Emit(1);

    EXPECT_THAT(of(frame(), "Blast"), ElementsAre("first frame", "physics step", "every frame",
                                                  "particle hit", "late frame", "visible", "gui"));
}

TEST_F(FrameOrder, LoadedSceneIsCreatedAndActivatedInFileOrderBeforeAnyFirstFrame) {
    engine.scenes().requestLoad("Files");
    const auto entries = only(frame(), {"created", "activated", "first frame"});
    // Created and activated come in pairs, component by component, and the first frames follow
    // once the whole scene is up. Off is disabled, so it is created but neither activated nor
    // given a first frame.
    EXPECT_THAT(entries, ElementsAre("A1 created", "A1 activated", "A2 created", "A2 activated",
                                     "AChild created", "AChild activated", "B created",
                                     "B activated", "Off created", "A1 first frame",
                                     "A2 first frame", "AChild first frame", "B first frame"));
    EXPECT_THAT(of(journal, "Hidden"), IsEmpty()) << "an inactive entity's scripts wait";
    EXPECT_THAT(of(journal, "Off"), ElementsAre("created")) << "switched off in the file";

    // Outside a frame, yet created and activated happen inside the call; just the first frame
    // waits for the next runFrame.
    find("Hidden")->setActive(true);
    EXPECT_THAT(of(journal, "Hidden"), ElementsAre("created", "activated"));
    EXPECT_THAT(of(only(frame(), {"first frame"}), "Hidden"), ElementsAre("first frame"));
}

// How a component comes into being during a frame.
enum class Spawn { ByCode, FromPrefab };

void spawn(Spawn how, Entity& from) {
    if (how == Spawn::ByCode)
        from.world().createEntity("New").addComponent<Recorder>();
    else
        platform::scenes::instantiate({"prefabs/probe.yaml"}, {0, 0, 0}); // its Recorder: New
}

class SpawnedDuringEveryFrame : public FrameOrder, public ::testing::WithParamInterface<Spawn> {};

TEST_P(SpawnedDuringEveryFrame, StartsAtTheNextFrameBeforeItsPhysicsSteps) {
    bool done = false;
    recorded("Spawner").actions["every frame"] = [&done](Recorder& r) {
        // exchange hands back the old value: false the first time, true after that, so one New is
        // made however many frames run.
        if (!std::exchange(done, true))
            spawn(GetParam(), r.entity());
    };
    const auto first = of(frame(), "New");
    // Guards the two indexed reads. Further entries of this frame are left open; the next frame's
    // list is exact.
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "created");
    EXPECT_EQ(first[1], "activated");
    EXPECT_THAT(of(frame(), "New"),
                ElementsAre("first frame", "physics step", "every frame", "late frame", "gui"));
}

INSTANTIATE_TEST_SUITE_P(Ways, SpawnedDuringEveryFrame,
                         ::testing::Values(Spawn::ByCode, Spawn::FromPrefab));

// Made in a pass that comes before "every frame" (another script's "first frame", a physics
// step), a component must still get its "first frame" before its first "every frame" or
// physics step.
class SpawnedEarlierInTheFrame : public FrameOrder,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(SpawnedEarlierInTheFrame, GetsFirstFrameBeforeItsOtherFrameMoments) {
    bool done = false;
    recorded("Spawner").actions[GetParam()] = [&done](Recorder& r) {
        if (!std::exchange(done, true))
            spawn(Spawn::ByCode, r.entity());
    };
    journal.clear();
    // Two frames without clearing in between, because a New made in "every frame" gets its first
    // frame in the second.
    frames(2);
    const auto moments =
        of(only(journal, {"created", "activated", "first frame", "physics step", "every frame"}),
           "New");
    ASSERT_GE(moments.size(), 3u);
    // What follows the three depends on the pass New was made in, so the rest is not compared.
    EXPECT_THAT(std::vector(moments.begin(), moments.begin() + 3),
                ElementsAre("created", "activated", "first frame"))
        << "all of New's moments: " << ::testing::PrintToString(of(journal, "New"));
}

INSTANTIATE_TEST_SUITE_P(Moments, SpawnedEarlierInTheFrame,
                         ::testing::Values("first frame", "physics step", "every frame"),
                         [](const auto& caseInfo) {
                             std::string name = caseInfo.param;
                             // Test names may not hold spaces: "first frame" becomes "firstframe".
                             std::erase(name, ' ');
                             return name;
                         });

// --- Fixed steps ------------------------------------------------------------------------------

struct StepCase {
    double dt;
    float timeScale;
    int frames;
    int steps; // in all those frames
};

// GoogleTest finds this by name and prints a failing case in words instead of its bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.frames << " frames of " << c.dt << " s at scale " << c.timeScale;
}

class FixedSteps : public FrameOrder, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedSteps, RunAsManyAsTheScaledTimeHolds) {
    const StepCase c = GetParam();
    recorded("Body");
    engine.clock().setTimeScale(c.timeScale);
    journal.clear();
    frames(c.frames, c.dt);
    EXPECT_EQ(only(journal, {"physics step"}).size(), static_cast<std::size_t>(c.steps));
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedSteps,
                         ::testing::Values(StepCase{0.02, 1, 50, 50}, StepCase{1.0 / 60, 1, 60, 50},
                                           StepCase{1.0 / 60, 1, 600, 500},
                                           StepCase{1.0 / 60, 0.3f, 600, 150},
                                           StepCase{1.0 / 60, 0.0001f, 11999, 0},
                                           StepCase{1.0 / 60, 0.0001f, 12000, 1},
                                           StepCase{0.05, 2, 10, 50}, StepCase{1.0 / 60, 0, 100, 0},
                                           // a 1 s frame counts as 1/3 s
                                           StepCase{1.0, 1, 1, 16}, StepCase{1.0, 1, 2, 33}));

TEST_F(FrameOrder, SixtiethFramesStepInThePatternOfTheirSum) {
    recorded("Body");
    std::vector<std::size_t> perFrame;
    // After n frames n/60 s have passed, which hold n * 5 / 6 steps rounded down: 0, 1, 2, 3, 4,
    // 5, 5, 6 and so on. The differences are the pattern below, with a gap at frames 1 and 7.
    // Frame 6 lands on 0.1 s exactly, so a rounding error must not lose its step.
    for (int i = 0; i < 12; ++i)
        perFrame.push_back(only(frame(1.0 / 60), {"physics step"}).size());
    EXPECT_THAT(perFrame, ElementsAre(0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1));
}

TEST_F(FrameOrder, LongFrameIsCappedAtAThirdOfASecondOfGameTime) {
    engine.runFrame(1.0);
    EXPECT_NEAR(engine.clock().unscaledDeltaTime(), 1.0 / 3, 1e-6);
    EXPECT_NEAR(engine.clock().deltaTime(), 1.0 / 3, 1e-6);
    EXPECT_NEAR(engine.clock().gameTime(), 1.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(engine.clock().realTime(), 1.0);
    engine.clock().setTimeScale(0.5f);
    engine.runFrame(2.0);
    // The cap comes before the scale: 2 s becomes 1/3, times 0.5 is 1/6. Game time is then 1/3 +
    // 1/6 = 0.5, while real time is not capped and reads 1 + 2 = 3.
    EXPECT_NEAR(engine.clock().deltaTime(), 1.0 / 6, 1e-6);
    EXPECT_NEAR(engine.clock().gameTime(), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(engine.clock().realTime(), 3.0);
}

// --- Scene loads ------------------------------------------------------------------------------

TEST_F(FrameOrder, LoadRequestedDuringAFrameTakesEffectAtTheStartOfTheNext) {
    load("First");
    bool asked = false;
    // Hung on a recorder that the scene file made, so the request comes from inside a running
    // pass.
    find("Local")->getComponent<Recorder>()->actions["every frame"] = [&asked](Recorder&) {
        if (!std::exchange(asked, true))
            platform::scenes::load("Second");
    };
    const auto during = frame();
    EXPECT_THAT(of(during, "Local"),
                ElementsAre("physics step", "every frame", "late frame", "gui"));
    EXPECT_THAT(of(during, "Second"), IsEmpty());
    EXPECT_EQ(engine.scenes().currentName(), "First");

    const auto next = frame();
    ASSERT_GE(next.size(), 6u);
    // The old scene is gone before the new one is created, and survivors hear of the load before
    // the new scripts have their first frame.
    EXPECT_THAT(std::vector(next.begin(), next.begin() + 6),
                ElementsAre("Local deactivated", "Local destroyed", "Second created",
                            "Second activated", "Keeper scene loaded", "Second first frame"));
    EXPECT_EQ(engine.scenes().currentName(), "Second");
    EXPECT_EQ(engine.scenes().currentBuildIndex(), 3);
}

TEST_F(FrameOrder, SurvivorsOutliveLoadsAndHearOfThemOthersAreDeactivatedAndDestroyed) {
    load("First");
    Entity* keeper = find("Keeper");
    ASSERT_NE(keeper, nullptr);
    // keep made it call dontDestroyOnLoad when it was created, which put it in the survivors'
    // scene.
    EXPECT_EQ(keeper->sceneHandle(), platform::World::kSurvivorScene);

    engine.scenes().requestLoad("Second");
    const auto loadFrame =
        only(frame(), {"created", "activated", "deactivated", "destroyed", "scene loaded"});
    EXPECT_THAT(loadFrame, ElementsAre("Local deactivated", "Local destroyed", "Second created",
                                       "Second activated", "Keeper scene loaded"));
    EXPECT_EQ(find("Local"), nullptr);
    // The same address, so it is the old object and not a new one of that name.
    EXPECT_EQ(find("Keeper"), keeper);

    engine.scenes().requestLoad("Third");
    // Keeper hears of this second load too, not just the first after its own.
    EXPECT_THAT(only(frame(), {"deactivated", "destroyed", "scene loaded"}),
                ElementsAre("Second deactivated", "Second destroyed", "Keeper scene loaded"));
    EXPECT_EQ(find("Keeper"), keeper);
}

TEST_F(FrameOrder, AdditiveLoadKeepsTheCurrentScene) {
    load("First");
    engine.scenes().requestLoad("Second", true);
    const auto entries = only(frame(), {"created", "activated", "deactivated", "destroyed"});
    EXPECT_THAT(entries, ElementsAre("Second created", "Second activated"));
    EXPECT_NE(find("Local"), nullptr);
    EXPECT_NE(find("Second"), nullptr);
    // The true above makes the load additive, and an additive scene changes neither the current
    // name nor the build index.
    EXPECT_EQ(engine.scenes().currentName(), "First");
    EXPECT_EQ(engine.scenes().currentBuildIndex(), 2);
}

TEST_F(FrameOrder, TwoRequestsInOneFrameApplyInTheOrderTheyCame) {
    load("Start");
    engine.scenes().requestLoad("Second");
    engine.scenes().requestLoad("Third");
    const auto entries =
        only(frame(), {"created", "activated", "deactivated", "destroyed", "first frame"});
    // Both loads happen at the start of the one frame, so Second lives and is destroyed without a
    // first frame.
    EXPECT_THAT(entries, ElementsAre("Second created", "Second activated", "Second deactivated",
                                     "Second destroyed", "Third created", "Third activated",
                                     "Third first frame"));
    EXPECT_EQ(engine.scenes().currentName(), "Third");
    const auto loads = trace.events("scene");
    // The first of the three is Start from the load above, hence the checks on entries 1 and 2.
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_NE(loads[1].find("\"name\":\"Second\""), std::string::npos);
    EXPECT_NE(loads[2].find("\"name\":\"Third\""), std::string::npos);
}

TEST_F(FrameOrder, LoadOfAnUnknownSceneIsLoggedAndChangesNothing) {
    load("First");
    const auto scenesBefore = trace.events("scene").size();
    struct Unknown {
        std::function<void()> request;
        const char* logged;
    };
    const Unknown cases[] = {
        {[] { platform::scenes::load("Nowhere"); }, "Nowhere"},
        {[] { platform::scenes::load(42); }, "build index 42"},
        {[] { platform::scenes::add("Nowhere"); }, "Nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        c.request();
        EXPECT_TRUE(trace.logged(c.logged));
        // Turned down when asked, not when the next frame would have loaded it.
        EXPECT_FALSE(engine.scenes().hasPending());
        EXPECT_THAT(only(frame(), {"created", "deactivated", "destroyed", "scene loaded"}),
                    IsEmpty());
        EXPECT_EQ(engine.scenes().currentName(), "First");
        EXPECT_NE(find("Local"), nullptr);
    }
    EXPECT_EQ(trace.events("scene").size(), scenesBefore);
}

// --- Destruction --------------------------------------------------------------------------------

TEST_F(FrameOrder, DestroyMarksNowAndDestroysAtTheEndOfTheFrameWithTheChildren) {
    // Made before Victim, so it asks for the destruction earlier in the same pass that then still
    // calls Victim.
    Recorder& killer = recorded("Killer");
    Entity& victim = recorded("Victim").entity();
    recorded("Child", &victim);
    bool markedDuringFrame = false;
    killer.actions["every frame"] = [&victim](Recorder&) { platform::scenes::destroy(victim); };
    // The mark is read from inside the frame, because after frame() returns the entity is gone.
    victim.getComponent<Recorder>()->actions["late frame"] = [&markedDuringFrame](Recorder& r) {
        markedDuringFrame = r.entity().markedForDestruction();
    };

    const auto entries = frame();
    EXPECT_TRUE(markedDuringFrame);
    EXPECT_THAT(of(entries, "Victim"),
                ElementsAre("first frame", "physics step", "every frame", "late frame", "gui",
                            "deactivated", "destroyed"));
    // The whole tree is deactivated, parent first, before anything in it is destroyed.
    EXPECT_THAT(only(entries, {"deactivated", "destroyed"}),
                ElementsAre("Victim deactivated", "Child deactivated", "Victim destroyed",
                            "Child destroyed"));
    EXPECT_EQ(find("Victim"), nullptr);
    EXPECT_EQ(find("Child"), nullptr);
    EXPECT_NE(find("Killer"), nullptr);
}

TEST_F(FrameOrder, DestroyWithADelayWaitsThatMuchGameTimeFromTheFrameItIsAskedIn) {
    // Asked during frame 11 at 1/60 s a frame: 0.5 s later is frame 41.
    constexpr double dt = 1.0 / 60;
    Recorder& killer = recorded("Killer");
    Entity& victim = recorded("Victim").entity();
    frames(10, dt);
    killer.actions["every frame"] = [&victim](Recorder&) {
        // The action runs in each frame but asks in one, so the delay is counted from a single
        // request.
        if (platform::time::frameCount() == 11)
            platform::scenes::destroy(victim, 0.5);
    };
    frames(30, dt);
    // Pins the arithmetic: 10 + 30 frames, one short of the 41st in which Victim has to go.
    ASSERT_EQ(engine.clock().frameCount(), 40);
    EXPECT_NE(find("Victim"), nullptr) << "gone before 0.5 s of game time had passed";
    frames(1, dt);
    EXPECT_EQ(find("Victim"), nullptr);
}

TEST_F(FrameOrder, RefsReadNullOnceTheirObjectIsDestroyed) {
    Recorder& recorder = recorded("Target");
    Entity& target = recorder.entity();
    const Ref<Entity> toEntity(target);
    const Ref<Recorder> toScript(recorder);
    Entity& user = entity("User");
    user.addComponent<Dangler>().target = Ref<Entity>(target);
    recorded("After");

    platform::scenes::destroy(target);
    EXPECT_EQ(toEntity.get(), &target) << "still there until the end of the frame";
    frame();
    EXPECT_EQ(toEntity.get(), nullptr);
    EXPECT_FALSE(toEntity);
    // Tells a reference whose object died from one that was never given an object.
    EXPECT_TRUE(toEntity.wasSet());
    EXPECT_THROW((void)toEntity->name(), platform::MissingReference);
    EXPECT_EQ(toScript.get(), nullptr);
    EXPECT_THROW((void)toScript->label, platform::MissingReference);

    // A script using the dead reference is logged against itself; the others go on.
    const auto entries = frame();
    // The line names the kind of script, its entity's path and the moment, and then the message of
    // the exception.
    EXPECT_TRUE(trace.logged("Dangler on /User (every frame): reference to a destroyed object"));
    EXPECT_THAT(of(entries, "After"),
                ElementsAre("physics step", "every frame", "late frame", "gui"));
}

// --- Activation -------------------------------------------------------------------------------

TEST_F(FrameOrder, DeactivatingAndActivatingCallsTheMatchingMoments) {
    Entity& parent = recorded("Parent").entity();
    Entity& child = recorded("Child", &parent).entity();
    EXPECT_THAT(journal, ElementsAre("Parent created", "Parent activated", "Child created",
                                     "Child activated"));

    journal.clear();
    parent.setActive(false);
    EXPECT_THAT(journal, ElementsAre("Parent deactivated", "Child deactivated"));
    EXPECT_THAT(frame(), IsEmpty()) << "an inactive tree gets no frame moments";

    child.setActive(false); // already inactive through its parent: nothing to call
    parent.setActive(true);
    EXPECT_THAT(journal, ElementsAre("Parent activated")) << "created only once";
    // Child was switched off by itself, so the parent's return left it off and it needs its own
    // call.
    child.setActive(true);
    EXPECT_THAT(journal, ElementsAre("Parent activated", "Child activated"));

    journal.clear();
    Recorder& script = *child.getComponent<Recorder>();
    script.setEnabled(false);
    EXPECT_THAT(journal, ElementsAre("Child deactivated"));
    EXPECT_THAT(of(frame(), "Child"), IsEmpty());
    journal.clear();
    script.setEnabled(true);
    EXPECT_THAT(journal, ElementsAre("Child activated"));

    // Created inactive: nothing until it is first activated.
    Entity& late = entity("Late");
    // Before the recorder is added, or it would be created at once.
    late.setActive(false);
    late.addComponent<Recorder>();
    EXPECT_THAT(of(journal, "Late"), IsEmpty());
    late.setActive(true);
    EXPECT_THAT(of(journal, "Late"), ElementsAre("created", "activated"));
    EXPECT_THAT(of(only(frame(), {"first frame"}), "Late"), ElementsAre("first frame"));
}

// One move in a component's life at a time, from a started component on entity E.
struct LifeCase {
    const char* name;
    std::function<void(Recorder&)> act;
    std::vector<std::string> moments; // its lifecycle moments during the act and the next frame
};

class LifeMoves : public FrameOrder, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(LifeMoves, CallTheMomentsTheMoveCallsFor) {
    Recorder& r = recorded("E");
    // Lets E use up its first frame, so a "first frame" in the result would mean it was started
    // twice.
    frame();
    journal.clear();
    GetParam().act(r);
    // Not frame(), which would clear the moments the act has just written.
    engine.runFrame(0.02);
    EXPECT_EQ(
        of(only(journal, {"created", "activated", "deactivated", "first frame", "destroyed"}), "E"),
        GetParam().moments);
}

// Moments follow real changes of state: a component that is already inactive gets no second
// "deactivated" when it is removed or destroyed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LifeMoves,
    ::testing::Values(
        LifeCase{"removed", [](Recorder& r) { r.remove(); }, {"deactivated", "destroyed"}},
        LifeCase{"removed_while_inactive",
                 [](Recorder& r) {
                     r.entity().setActive(false);
                     r.remove();
                     // The entity comes back, but the removed script must not be activated with
                     // it.
                     r.entity().setActive(true);
                 },
                 {"deactivated", "destroyed"}},
        LifeCase{"disabled_then_destroyed",
                 [](Recorder& r) {
                     r.setEnabled(false);
                     platform::scenes::destroy(r.entity());
                 },
                 {"deactivated", "destroyed"}},
        LifeCase{"moved_under_an_inactive_parent_and_back",
                 [](Recorder& r) {
                     Entity& parent = r.entity().world().createEntity("Parent");
                     parent.setActive(false);
                     // Joining an inactive parent deactivates it and leaving that parent activates
                     // it again; neither gives it a new first frame.
                     r.entity().setParent(&parent);
                     r.entity().setParent(nullptr);
                 },
                 {"deactivated", "activated"}},
        LifeCase{"enabled_and_disabled_while_inactive",
                 [](Recorder& r) {
                     r.entity().setActive(false);
                     // No moment for these switches while the entity is inactive. Activation takes
                     // both an active entity and an enabled script, which is the case again after
                     // the last line.
                     r.setEnabled(false);
                     r.setEnabled(true);
                     r.setEnabled(false);
                     r.entity().setActive(true);
                     r.setEnabled(true);
                 },
                 {"deactivated", "activated"}},
        LifeCase{"switched_off_by_its_own_activation",
                 [](Recorder& r) {
                     r.entity().setActive(false);
                     r.actions["activated"] = [](Recorder& self) {
                         self.actions.erase("activated");
                         // Switched off from within its own "activated", which has already been
                         // written and so is followed by the second "deactivated".
                         self.entity().setActive(false);
                     };
                     r.entity().setActive(true);
                 },
                 {"deactivated", "activated", "deactivated"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Who a pass calls -------------------------------------------------------------------------

TEST_F(FrameOrder, PassesGoInTreeOrderAfterMovesAndReactivations) {
    Recorder& a = recorded("A");
    recorded("B");
    Entity& c = recorded("C").entity();
    recorded("D", &c);
    frame();

    a.entity().setParent(&c); // after D, C's first child
    find("B")->setActive(false);
    find("B")->setActive(true); // back at its place, not at the end
    c.addComponent<LateOnly>(); // after C's first component
    // A, made first, now comes last as C's newest child. C is listed twice in the late frame, once
    // for its Recorder and once for LateOnly.
    EXPECT_THAT(only(frame(), {"every frame", "late frame"}),
                ElementsAre("B every frame", "C every frame", "D every frame", "A every frame",
                            "B late frame", "C late frame", "C late frame", "D late frame",
                            "A late frame"));
}

// What an earlier script does to a later one during a pass: the pass goes through the
// components of the entities that were active when it started, each as it is when reached.
struct PassCase {
    const char* name;
    std::function<void(Recorder& later)> before; // between the frames
    std::function<void(Recorder& later)> act;    // by the earlier one, in its every frame
    bool laterCalled;
};

class EarlierScript : public FrameOrder, public ::testing::WithParamInterface<PassCase> {};

TEST_P(EarlierScript, DecidesWhetherTheLaterOneIsCalledInThePass) {
    Recorder& earlier = recorded("Earlier");
    Recorder& later = recorded("Later");
    // Stays off until the "activating_another" case wakes it in mid-pass.
    recorded("Off").entity().setActive(false);
    frame(); // both started
    if (GetParam().before)
        GetParam().before(later);
    earlier.actions["every frame"] = [&later](Recorder&) { GetParam().act(later); };
    const auto entries = only(frame(), {"every frame"});
    // A count, so a later script that is moved behind the others and called twice would fail as
    // well.
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Later every frame"),
              GetParam().laterCalled ? 1 : 0);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "Off every frame"), 0);
}

// The first two rows differ in what was off: a disabled script on an active entity is in the pass
// and is called once enabled, while an inactive entity was not in the pass and wakes too late.
// Going off and on again before it is reached makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierScript,
    ::testing::Values(
        PassCase{"enabling_it", [](Recorder& r) { r.setEnabled(false); },
                 [](Recorder& r) { r.setEnabled(true); }, true},
        PassCase{"activating_it", [](Recorder& r) { r.entity().setActive(false); },
                 [](Recorder& r) { r.entity().setActive(true); }, false},
        PassCase{"disabling_it", {}, [](Recorder& r) { r.setEnabled(false); }, false},
        PassCase{"deactivating_it", {}, [](Recorder& r) { r.entity().setActive(false); }, false},
        PassCase{"switching_it_off_and_on",
                 {},
                 [](Recorder& r) {
                     r.entity().setActive(false);
                     r.entity().setActive(true);
                 },
                 true},
        PassCase{
            "moving_it_to_the_end",
            {},
            [](Recorder& r) { r.entity().setParent(&r.entity().world().createEntity("Holder")); },
            true},
        PassCase{"activating_another",
                 {},
                 [](Recorder& r) { r.entity().world().findByName("Off")->setActive(true); },
                 true},
        PassCase{"removing_it", {}, [](Recorder& r) { r.remove(); }, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A pass calls only the kinds that have the moment, found out when they are registered; a kind
// that was never registered is called in every pass.
TEST_F(FrameOrder, EachKindIsCalledInTheMomentsItHas) {
    // One entity with a kind for each case: a single moment, an inherited one, and a kind that was
    // not registered.
    Entity& e = entity("E");
    e.addComponent<LateOnly>();
    e.addComponent<InheritedHearer>();
    e.addComponent<Unlisted>();
    bool added = false;
    recorded("R").actions["every frame"] = [&added](Recorder& r) {
        if (!std::exchange(added, true))
            r.entity().addComponent<LateOnly>();
    };
    EXPECT_THAT(only(frame(), {"every frame", "late frame", "gui"}),
                ElementsAre("E every frame", "R every frame", "E late frame", "R late frame",
                            "E gui", "R gui"))
        << "R's new LateOnly waits for the next frame's start";
    // R is listed twice now, for its Recorder and for the LateOnly added in the frame before.
    EXPECT_THAT(only(frame(), {"late frame"}),
                ElementsAre("E late frame", "R late frame", "R late frame"));
}

// --- Faulty scripts ---------------------------------------------------------------------------

TEST_F(FrameOrder, ThrowingScriptIsLoggedAndTheOthersStillRun) {
    Entity& faulty = entity("Faulty");
    // Ahead of the Recorder on the same entity, so the list below shows that a throw does not cost
    // its neighbour any moment.
    faulty.addComponent<Thrower>();
    faulty.addComponent<Recorder>();
    recorded("Next");
    EXPECT_TRUE(trace.logged("Thrower on /Faulty (created): boom"));
    EXPECT_THAT(of(journal, "Faulty"), ElementsAre("created", "activated"));

    const auto entries = frame();
    EXPECT_TRUE(trace.logged("Thrower on /Faulty (first frame): boom"));
    // Failing in its first frame does not take the script out of the "every frame" pass.
    EXPECT_TRUE(trace.logged("Thrower on /Faulty (every frame): boom"));
    EXPECT_THAT(of(entries, "Faulty"),
                ElementsAre("first frame", "physics step", "every frame", "late frame", "gui"));
    EXPECT_THAT(of(entries, "Next"),
                ElementsAre("first frame", "physics step", "every frame", "late frame", "gui"));
}

// --- Animation --------------------------------------------------------------------------------

// Clips advance after the tweens and before "late frame": the clip's pose wins over a tween
// that moved the same part in this frame, and a late-frame script sees this frame's pose.
TEST(FrameOrderAnimation, RunsAfterTheTweensAndBeforeTheLateFrame) {
    TraceCapture quiet;
    platform::EngineOptions o;
    o.contentDir = std::filesystem::path(SNIPER_TEST_FIXTURES) / "anim";
    Engine engine(o, registerTestScripts);
    Entity& model = platform::scenes::instantiate({"prefabs/model.yaml"}, {0, 0, 0});
    Entity& arm = *model.find("Body/Arm");
    ASSERT_TRUE(model.getComponent<platform::Animation>()->Play("SlideClamp")); // x = game time
    const auto note = [&arm](const std::string& who) {
        std::ostringstream line;
        line << who << " x " << std::fixed << std::setprecision(2) << arm.localPosition().x;
        journal.push_back(line.str());
    };
    // Ten seconds long, so it is still running in both frames. It ignores its value and throws the
    // arm to x = 100, far from any pose the clip gives here.
    platform::tween::tweens().value(0, 1, 10, platform::Ease::Linear, [&](float) {
        arm.setLocalPosition({100, 1, 0});
        note("tween set");
    });
    Recorder& script = model.addComponent<Recorder>();
    script.actions["every frame"] = [&note](Recorder&) { note("every frame"); };
    script.actions["late frame"] = [&note](Recorder&) { note("late frame"); };

    journal.clear();
    engine.runFrame(0.02);
    engine.runFrame(0.02);
    std::vector<std::string> seen;
    // The Recorder also writes its plain entries to the journal; the lines from the local note are
    // the ones holding " x ".
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(seen),
                 [](const std::string& e) { return e.find(" x ") != std::string::npos; });
    // Each late frame reads the clip at the game time so far, 0.02 and then 0.04, so the tween's
    // 100 was overwritten. "every frame" still sees the pose from before this frame's clip step,
    // 0.00 and then 0.02.
    EXPECT_THAT(seen, ElementsAre("every frame x 0.00", "tween set x 100.00", "late frame x 0.02",
                                  "every frame x 0.02", "tween set x 100.00", "late frame x 0.04"));
}

} // namespace
