// Timed sequences: when waits end (game time, time scale, float sums), the order sequences
// resume in, awaiting child sequences, and how sequences end with their entity or a fault.

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene/world.h"
#include "platform/tasks.h"
#include "platform/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::Component;
using platform::Engine;
using platform::Entity;
using platform::Task;
using ::testing::ElementsAre;

// What the sequences did, in order: "Entity what @frame".
std::vector<std::string> journal;

// Gives the tests something to time. Its frame callbacks and its coroutines all write to the
// journal through note(), so one list shows both which step ran and in which frame. A test starts
// the coroutines with startSequence, runs frames, then compares the stamps.
class Sequencer : public Component {
  public:
    // Runs in this script's "every frame", after it is written down.
    std::function<void(Sequencer&)> everyFrame;

    // The entry is written before the hook runs, so whatever the hook starts and notes at once
    // comes after "every frame" in the journal.
    void onFrame() override {
        note("every frame");
        if (everyFrame)
            everyFrame(*this);
    }
    void onLateFrame() override { note("late frame"); }

    // The text is taken by value, so the coroutine keeps its own copy across the suspension. A
    // reference would dangle once the caller's temporary string is gone.
    Task waitThenNote(double seconds, std::string what) {
        co_await platform::wait(seconds);
        note(what);
    }
    Task nextFrameThenNote(std::string what) {
        co_await platform::nextFrame();
        note(what);
    }
    Task ticks(std::string what, int count) {
        // Waits before each note, so a sequence started at frame 0 with a count of 2 writes at
        // frames 1 and 2, not at 0.
        for (int i = 0; i < count; ++i) {
            co_await platform::nextFrame();
            note(what);
        }
    }
    // Starts two more sequences from inside a sequence.
    Task starter() {
        // This wait moves the two starts below into the pass that resumes sequences. Started from
        // onFrame in frame 3, it wakes in frame 4 and the inner pair is due in frame 5.
        co_await platform::nextFrame();
        note("starter");
        startSequence(nextFrameThenNote("inner next frame"));
        startSequence(waitThenNote(0, "inner wait 0"));
    }
    Task parent() {
        note("parent starts");
        // The child runs as part of this sequence: its first note comes in the same frame as the
        // parent's, and the line below runs in the frame the child ends.
        co_await child(2);
        note("parent goes on");
    }
    Task child(int frames) {
        note("child starts");
        for (int i = 0; i < frames; ++i)
            co_await platform::nextFrame();
        note("child ends");
    }
    Task failing(std::string message) {
        // Suspends first, so the exception is thrown on a later resume and not while the sequence
        // is being started.
        co_await platform::nextFrame();
        throw std::runtime_error(message);
    }
    Task catching() {
        try {
            // The child's exception comes out of this co_await one frame later, so an ordinary try
            // block around the await can handle it.
            co_await failing("child broke");
        } catch (const std::exception& e) {
            note(std::string("caught ") + e.what());
        }
    }
    // Finishes without ever suspending. The counter is a reference into the awaiting coroutine's
    // frame, which lives on until the child is done.
    static Task instant(int& counter) {
        ++counter;
        co_return;
    }
    Task manyChildren(int count) {
        int counter = 0;
        for (int i = 0; i < count; ++i)
            co_await instant(counter);
        note("children done " + std::to_string(counter));
    }
    // The step runs on to the next co_await after destroy(), and that await is where the sequence
    // must end. The last note would appear only if it were resumed after its entity was destroyed.
    Task selfDestruct() {
        co_await platform::nextFrame();
        note("destroying");
        platform::scenes::destroy(entity());
        co_await platform::nextFrame();
        note("after destroy");
    }

  private:
    // The stamp after the last '@' is read back as a number by frameOf and by the tests, so the
    // format must stay in step with them.
    void note(const std::string& what) {
        journal.push_back(entity().name() + " " + what + " @" +
                          std::to_string(platform::time::frameCount()));
    }
};

void registerTestScripts(platform::ComponentRegistry& r) {
    r.add<Sequencer>("Sequencer");
}

// Owns an engine on the minimal fixture content and captures the trace. The journal is shared by
// the whole test program, so each test starts by clearing it. trace_ is declared after the engine
// and therefore destroyed before it, which is why the destructor first takes the sink away.
class Sequences : public ::testing::Test {
  protected:
    Sequences() : engine(options(), registerTestScripts) {
        journal.clear();
        platform::trace::setSink(&trace_);
        platform::log::setQuiet(true);
    }
    ~Sequences() override {
        platform::trace::setSink(nullptr);
        platform::log::setQuiet(false);
    }

    Sequencer& sequencer(const std::string& name, Entity* parent = nullptr) {
        return engine.world().createEntity(name, parent).addComponent<Sequencer>();
    }
    // One call to runFrame advances the frame count by one, so after frames(n) on a new engine the
    // count is n.
    void frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i)
            engine.runFrame(dt);
    }
    long long frame() { return engine.clock().frameCount(); }
    // The frame of the first entry that starts with `what`, if any.
    static std::optional<long long> frameOf(const std::string& what) {
        // Matching the text together with " @" compares the whole entry: "S wait" does not find "S
        // wait 0 @4". The first match wins, so later repeats are not seen.
        for (const auto& e : journal)
            if (e.starts_with(what + " @"))
                return std::stoll(e.substr(e.rfind('@') + 1));
        return std::nullopt;
    }
    // Passing "frame" drops the "every frame" and "late frame" entries, and would also drop a
    // sequence note that contains that word.
    static std::vector<std::string> entriesWithout(const std::string& word) {
        std::vector<std::string> out;
        for (const auto& e : journal)
            if (e.find(word) == std::string::npos)
                out.push_back(e);
        return out;
    }
    bool logged(const std::string& text) const {
        return trace_.str().find(text) != std::string::npos;
    }

    Engine engine;

  private:
    // Static because it is called while the engine member is being built, before the rest of the
    // fixture exists.
    static platform::EngineOptions options() {
        platform::EngineOptions o;
        o.contentDir = std::filesystem::path(SNIPER_TEST_FIXTURES) / "minimal";
        return o;
    }
    std::ostringstream trace_;
};

// --- When waits end ---------------------------------------------------------------------------

struct WaitCase {
    double dt;
    float timeScale;
    double seconds;
    int frames; // after the frame the wait began in
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter, in place
// of a dump of the struct's bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.seconds << " s at " << c.dt << " s a frame, scale " << c.timeScale;
}

class Waits : public Sequences, public ::testing::WithParamInterface<WaitCase> {};

// The expected count is the wait divided by the scaled frame time: 0.5 s at 1/60 s is 30 frames,
// so a wait begun in frame 8 ends in frame 38. At scale 0.3 one second takes 200 frames.
TEST_P(Waits, EndAtTheFirstFrameWhoseGameTimeReachesTheTarget) {
    const WaitCase c = GetParam();
    engine.clock().setTimeScale(c.timeScale);
    Sequencer& s = sequencer("S");
    constexpr long long startFrame = 8; // not at time zero, so the sums are not trivial
    s.everyFrame = [&c](Sequencer& self) {
        if (platform::time::frameCount() == startFrame)
            self.startSequence(self.waitThenNote(c.seconds, "woke"));
    };
    // Runs five frames beyond the expected end, so a wait that ends slightly late fails with its
    // wrong count and not merely as missing.
    frames(static_cast<int>(startFrame) + c.frames + 5, c.dt);
    const auto woke = frameOf("S woke");
    ASSERT_TRUE(woke.has_value());
    EXPECT_EQ(*woke - startFrame, c.frames);
}

// Sixty additions of 1/60 need not give exactly 1.0 in floating point. The long waits check that
// such rounding costs no extra frame: 3.7 s must take 222 frames, not 223.
INSTANTIATE_TEST_SUITE_P(
    Cases, Waits,
    ::testing::Values(WaitCase{1.0 / 60, 1, 1.0, 60}, WaitCase{1.0 / 60, 1, 0.5, 30},
                      WaitCase{1.0 / 60, 1, 0.1, 6}, WaitCase{1.0 / 60, 1, 3.7, 222},
                      WaitCase{1.0 / 60, 1, 10.0, 600}, WaitCase{1.0 / 60, 1, 1.0 / 30, 2},
                      WaitCase{1.0 / 60, 0.5f, 1.0, 120}, WaitCase{1.0 / 60, 0.3f, 1.0, 200},
                      WaitCase{1.0 / 60, 2, 1.0, 30}, WaitCase{0.02, 1, 0.02, 1},
                      WaitCase{0.02, 1, 1.0, 50}, WaitCase{0.1, 1, 2.0, 20},
                      WaitCase{1.0, 1, 1.0, 3}, // frames of 1 s count as 1/3 s
                      // never in the frame it began, however short
                      WaitCase{1.0 / 60, 1, 0.0, 1}, WaitCase{1.0 / 60, 1, 0.001, 1},
                      WaitCase{1.0 / 60, 0, 0.0, 1}));

TEST_F(Sequences, NextFrameAndWaitZeroResumeInTheNextFrameWhereverTheyStart) {
    Sequencer& s = sequencer("S");
    s.everyFrame = [](Sequencer& self) {
        // All three start inside the frame 3 callback, which runs before that frame's sequence
        // pass. They must still wait for frame 4.
        if (platform::time::frameCount() == 3) {
            self.startSequence(self.nextFrameThenNote("next frame"));
            self.startSequence(self.waitThenNote(0, "wait 0"));
            self.startSequence(self.starter());
        }
    };
    frames(8);
    EXPECT_EQ(frameOf("S next frame"), 4);
    EXPECT_EQ(frameOf("S wait 0"), 4);
    EXPECT_EQ(frameOf("S starter"), 4);
    EXPECT_EQ(frameOf("S inner next frame"), 5) << "started during the sequence pass";
    EXPECT_EQ(frameOf("S inner wait 0"), 5);
}

struct ScaleChange {
    // The remaining half second is divided by the new frame time. At scale 0.5 it takes 60 frames,
    // 90 with the first 30; at scale 2 it takes 15, which makes 45.
    float scale; // set after the first half second of a 1 s wait
    int frames;  // from the start of the wait to its end
};

void PrintTo(const ScaleChange& c, std::ostream* os) {
    *os << "scale " << c.scale;
}

class ScaleChanges : public Sequences, public ::testing::WithParamInterface<ScaleChange> {};

TEST_P(ScaleChanges, StretchAWaitAlreadyRunning) {
    Sequencer& s = sequencer("S");
    s.startSequence(s.waitThenNote(1.0, "woke"));
    const long long start = frame();
    frames(30); // half of it at scale 1
    engine.clock().setTimeScale(GetParam().scale);
    // More than the slowest case needs: at scale 0.25 the second half takes 120 frames.
    frames(400);
    const auto woke = frameOf("S woke");
    ASSERT_TRUE(woke.has_value());
    EXPECT_EQ(*woke - start, GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleChanges,
                         ::testing::Values(ScaleChange{0.5f, 90}, ScaleChange{2, 45},
                                           ScaleChange{0.25f, 150}, ScaleChange{1, 60}));

TEST_F(Sequences, WaitStandsStillWhileTimeIsStopped) {
    Sequencer& s = sequencer("S");
    s.startSequence(s.waitThenNote(1.0, "woke"));
    frames(30);
    engine.clock().setTimeScale(0);
    frames(500);
    EXPECT_FALSE(frameOf("S woke").has_value());
    engine.clock().setTimeScale(1);
    frames(40);
    // Frames are still counted while time stands still: 30 before the stop, 500 during it and 30
    // more for the second half make 560.
    EXPECT_EQ(frameOf("S woke"), 560);
}

// --- Order ------------------------------------------------------------------------------------

TEST_F(Sequences, ResumeInStartOrderAfterEveryFrameAndBeforeLateFrame) {
    Sequencer& a = sequencer("A");
    Sequencer& b = sequencer("B");
    b.startSequence(b.ticks("tick", 2)); // B's first, though A is first in the tree
    a.startSequence(a.ticks("tick", 2));
    a.startSequence(a.ticks("tock", 2));
    frames(1);
    // Both kinds of frame callback follow the tree, A then B, while the sequence pass between them
    // follows the order of the startSequence calls, B then A twice.
    EXPECT_THAT(journal,
                ElementsAre("A every frame @1", "B every frame @1", "B tick @1", "A tick @1",
                            "A tock @1", "A late frame @1", "B late frame @1"));
}

// --- Child sequences --------------------------------------------------------------------------

TEST_F(Sequences, AwaitedChildRunsToItsEndBeforeTheParentGoesOn) {
    Sequencer& s = sequencer("S");
    // Starting runs the sequence at once up to its first wait, hence the entries at frame 0
    // although no frame has run.
    s.startSequence(s.parent());
    frames(4);
    EXPECT_THAT(entriesWithout("frame"), ElementsAre("S parent starts @0", "S child starts @0",
                                                     "S child ends @2", "S parent goes on @2"));
}

TEST_F(Sequences, ChildFaultReachesTheAwaitingSequence) {
    Sequencer& s = sequencer("S");
    s.startSequence(s.catching());
    frames(3);
    EXPECT_THAT(entriesWithout("frame"), ElementsAre("S caught child broke @1"));
    // The fault was handled inside the sequence, so it must not also be reported as one that
    // stopped it.
    EXPECT_FALSE(logged("timed sequence stopped"));
}

TEST_F(Sequences, MillionChildrenThatFinishAtOnceDoNotGrowTheStack) {
    Sequencer& s = sequencer("S");
    // No frame is run here: the whole loop completes inside startSequence. If every finished child
    // resumed its parent through a nested call, a million of them would exhaust the stack.
    s.startSequence(s.manyChildren(1'000'000));
    EXPECT_THAT(journal, ElementsAre("S children done 1000000 @0"));
    EXPECT_EQ(engine.world().sequences().running(), 0u);
}

// --- Ending -----------------------------------------------------------------------------------

TEST_F(Sequences, DestroyingTheOwnerEndsItsSequencesAndThoseOfItsChildren) {
    Sequencer& owner = sequencer("Owner");
    Sequencer& below = sequencer("Below", &owner.entity());
    owner.startSequence(owner.waitThenNote(0.5, "late step"));
    below.startSequence(below.ticks("tick", 100));
    frames(5);
    platform::scenes::destroy(owner.entity());
    // Long enough for the owner's wait, due at frame 30, to have ended if it were still running.
    // The 100 ticks below could not have run out either.
    frames(60);
    EXPECT_FALSE(frameOf("Owner late step").has_value());
    EXPECT_EQ(frameOf("Below tick"), 1);
    // frameOf gives only the first match, so the last tick is found by walking the journal to its
    // end.
    long long lastTick = 0;
    for (const auto& e : journal)
        if (e.starts_with("Below tick"))
            lastTick = std::stoll(e.substr(e.rfind('@') + 1));
    EXPECT_EQ(lastTick, 6) << "the pass of the destroying frame still ran, no later one";
    EXPECT_EQ(engine.world().sequences().running(), 0u);
}

TEST_F(Sequences, SequenceThatDestroysItsOwnEntityEndsThere) {
    Sequencer& s = sequencer("S");
    s.startSequence(s.selfDestruct());
    frames(1);
    EXPECT_EQ(frameOf("S destroying"), 1);
    EXPECT_EQ(engine.world().findByName("S"), nullptr);
    frames(5);
    EXPECT_FALSE(frameOf("S after destroy").has_value());
    EXPECT_EQ(engine.world().sequences().running(), 0u);
}

TEST_F(Sequences, FaultInASequenceIsLoggedAndEndsOnlyThatSequence) {
    Sequencer& s = sequencer("S");
    s.startSequence(s.failing("sequence broke"));
    // A second sequence on the same component. It must reach all four ticks although its neighbour
    // breaks at frame 1, and the component's own callback must go on for all five frames.
    s.startSequence(s.ticks("tick", 4));
    frames(5);
    EXPECT_TRUE(logged("a timed sequence stopped: sequence broke"));
    int ticks = 0, everyFrames = 0;
    for (const auto& e : journal) {
        ticks += e.starts_with("S tick") ? 1 : 0;
        everyFrames += e.starts_with("S every frame") ? 1 : 0;
    }
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(everyFrames, 5);
    EXPECT_EQ(engine.world().sequences().running(), 0u);
}

} // namespace
