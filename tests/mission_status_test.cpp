// The sniper levels' mission status: the clock and its text, the three outcomes with their
// timings in game time, the stored progress of a win, the progression events, and the edge
// cases where outcomes meet. Levels are built in code over the minimal content.

#include "core/NewUIManager.h"
#include "core/missionStatusCheck.h"
#include "missions/MissionStringSelection.h"
#include "platform/audio.h"
#include "platform/gui/canvas.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "services/MobileAdsHandler.h"
#include "sniper/Gun.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using game::missionStatusCheck;

// At time scale 1 a wait of 0.1 s is exactly five frames, which lets some tests compare times to
// 1e-6. At scale 0.3 a frame is 0.006 s of game time and the same wait ends late, at 0.102 s after
// 17 frames.
constexpr double kDt = 0.02; // real seconds per frame
// Away from the origin on both axes, so a panel put back at zero instead of its own place would
// fail the checks.
constexpr Vec2 kPanelRest{12, 34};
constexpr Vec2 kMissionTextAt{-40, 15};

enum class Outcome { TimeUp, Failed, Accomplished };

// The length of the word sets how long an outcome takes, at 0.1 s a character with the space
// counted: 7 characters for time up, 14 for a failure, 20 for a win.
const char* wordOf(Outcome o) {
    switch (o) {
    case Outcome::TimeUp:
        return "Time Up";
    case Outcome::Failed:
        return "Mission Failed";
    case Outcome::Accomplished:
        return "Mission Accomplished";
    }
    // Reached only by a value outside the enumerators; it gives the function a result on that path
    // too.
    return "";
}

// Keeps the clip ids in the order they were played and ignores the two float arguments, so a test
// can compare the whole sequence of sounds.
struct CountingAudio final : AudioDevice {
    std::vector<std::string> played;
    void playOneShot(const SoundClip& clip, float, float) override { played.push_back(clip.id); }
    bool silent() const override { return false; }
};

// One raise of OnCompleted, with the game time read inside the callback, so durations are measured
// to the raise itself and not to a later check.
struct Completion {
    bool accomplished;
    double gameTime;
};

// One level with a mission status script, its result canvas and a rifle, in a fresh engine
// and with the shared statics as at start-up.
struct LevelRun {
    // Builds the scene but not the script, which waits for start(), so a test can set preferences,
    // statics and the time scale in between. The statics are shared by the whole process and would
    // otherwise carry over from the previous run.
    explicit LevelRun(int enemyCount, int timer, int screenHeight = 640) : t(960, screenHeight) {
        missionStatusCheck::thisInstance = nullptr;
        missionStatusCheck::EnemyDeadCount = 0;
        missionStatusCheck::gameOver = true; // as a previous level leaves it
        game::NewUIManager::instance = nullptr;
        game::NewUIManager::deadCount = 0;
        game::MobileAdsHandler::instance = nullptr;
        game::MissionStringSelection::LevelSelection = 1;
        t.engine.setAudio(&audio);
        trace::setSink(&traceOut);
        // The callback holds `this`, so a LevelRun has to stay where it was built, and the
        // destructor must take the subscription back.
        token = missionStatusCheck::OnCompleted.subscribe([this](bool ok) {
            completions.push_back({ok, time::gameTime()});
        });

        Entity& canvas = t.entity("ResultCanvas");
        canvas.addComponent<Canvas>();
        Entity& panelEntity = t.entity("Panel", &canvas);
        panel = &panelEntity.addComponent<CanvasRect>();
        // Set before the script exists, so this is the position it finds and has to bring the
        // panel back to.
        panel->anchoredPosition = kPanelRest;
        Entity& mission = t.entity("MissionText", &panelEntity);
        missionRect = &mission.addComponent<CanvasRect>();
        missionRect->anchoredPosition = kMissionTextAt;
        missionText = &mission.addComponent<CanvasText>();
        Entity& time = t.entity("TimeText", &canvas);
        time.addComponent<CanvasRect>();
        timeText = &time.addComponent<CanvasText>();

        // A rifle that never runs: only its flag is read and written here.
        Entity& rifle = t.entity("Rifle");
        // Switched off before the Gun is added, so the component is not attached to an active
        // entity even for a moment.
        rifle.setActive(false);
        gun = &rifle.addComponent<game::Gun>();
        game::Gun::thisInstance = gun;

        // Only kept here; start() copies both numbers into the script's fields.
        enemyCount_ = enemyCount;
        timer_ = timer;
    }
    // The event and the trace sink outlive this object, so both must let go of it here. The body
    // runs before the members are destroyed, so the engine is still there to be given a null audio
    // device.
    ~LevelRun() {
        missionStatusCheck::OnCompleted.unsubscribe(token);
        trace::setSink(nullptr);
        t.engine.setAudio(nullptr);
    }

    // Brings the level's script to life; stored settings and statics are read from now on.
    missionStatusCheck& start() {
        // The fields are filled in after addComponent and before the caller runs a frame, so the
        // first frame already sees the enemy count, the limit and the texts.
        Entity& e = t.entity("MissionStatus");
        e.addComponent<AudioSource>();
        status = &e.addComponent<missionStatusCheck>();
        status->EnemyCount = enemyCount_;
        status->timer = timer_;
        status->missionAccomplished = &panel->entity();
        status->MissionText = missionText;
        status->TimeText = timeText;
        status->TypingText = {"sound.typing"};
        return *status;
    }
    // Sets the shared instance by hand as well as adding the component, so the handler counts as
    // present from this call on, whether that is before start() or in a running level.
    void withAdsHandler() {
        Entity& e = t.entity("MobileAdsHandler");
        game::MobileAdsHandler::instance = &e.addComponent<game::MobileAdsHandler>();
    }

    // The step is in real seconds; game time moves on by the step times the time scale.
    void frame() { t.engine.runFrame(kDt); }
    // Runs frames until `done` holds (checked after each); false when `maxFrames` ran out.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 5000) {
        // At least one frame runs, even when the condition already holds. A condition that is
        // always false turns this into a plain run of `maxFrames` frames. The default of 5000
        // frames is 100 real seconds.
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (done())
                return true;
        }
        return false;
    }
    // Runs frames until an outcome has begun; returns the game time of that late frame.
    double untilOutcome() {
        // A time-up raises `flag01` and an emptied enemy counter raises `flag`, so a change in
        // their sum catches either one. Comparing with the sum at entry keeps an outcome that
        // began earlier from ending the wait at once.
        const int before = status->flag01 + status->flag;
        EXPECT_TRUE(runUntil([&] { return status->flag01 + status->flag != before; }));
        return time::gameTime();
    }
    // A killing hit, as the rifle's bullets report it.
    void kill(bool onTarget) {
        // The tag and the counter change together between two frames, so the next late frame sees
        // both. In a level with one enemy the counter goes from 1 to 0, which starts the outcome,
        // and the tag decides between win and failure.
        status->EnemyIdentification = onTarget;
        --missionStatusCheck::EnemyDeadCount;
    }
    void hitInnocent() {
        // Empties the counter in one step however many targets are left, and so ends the level as
        // a failure unless a later hit changes the tag.
        status->EnemyIdentification = false;
        missionStatusCheck::EnemyDeadCount = 0;
    }

    std::vector<std::string> tracedLines(const std::string& ev) const {
        // Reads the trace from the beginning on each call, so the result covers the run so far and
        // not just what is new since the last call.
        std::vector<std::string> out;
        std::istringstream in(traceOut.str());
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos)
                out.push_back(line);
        return out;
    }
    bool logged(const std::string& text) const {
        // The closing quote is part of the search, so a text has to end where the logged one does:
        // "startLevel_ 5" does not match "startLevel_ 50".
        for (const std::string& line : tracedLines("log"))
            if (line.find("\"text\":\"" + text + "\"") != std::string::npos)
                return true;
        return false;
    }
    // The progression events as "status:name".
    std::vector<std::string> progression() const {
        std::vector<std::string> out;
        for (const std::string& line : tracedLines("analytics")) {
            const auto field = [&](const std::string& key) {
                // The offset skips the key and the four characters around it: for `status` the
                // pattern is ten characters, six plus four, and the value starts right after. The
                // key has to be present in the line as a string.
                const auto at = line.find("\"" + key + "\":\"") + key.size() + 4;
                return line.substr(at, line.find('"', at) - at);
            };
            out.push_back(field("status") + ":" + field("name"));
        }
        return out;
    }

    // Before the engine: they outlive it.
    CountingAudio audio;
    std::ostringstream traceOut;
    testing_support::TestEngine t;
    StaticEvent<bool>::Token token = 0;
    std::vector<Completion> completions;
    // The pointers from here on lead to components owned by the engine's entities, so they are
    // good only while `t` lives; `status` stays null until start().
    CanvasRect* panel = nullptr;
    CanvasRect* missionRect = nullptr;
    CanvasText* missionText = nullptr;
    CanvasText* timeText = nullptr;
    game::Gun* gun = nullptr;
    missionStatusCheck* status = nullptr;

  private:
    int enemyCount_;
    int timer_;
};

// Starts `outcome` in a running level: the limit passes, or the one target dies.
double bringAbout(LevelRun& run, Outcome outcome) {
    // Two frames pass before the kill so that the script has set up its counter. A time-up needs
    // no action, only a short limit, and untilOutcome() waits for it.
    if (outcome != Outcome::TimeUp) {
        run.frame();
        run.frame();
        run.kill(outcome == Outcome::Accomplished);
    }
    return run.untilOutcome();
}

// --- Outcomes --------------------------------------------------------------------------------

TEST(MissionStatus, EachOutcomeTypesItsWordAndRaisesOnCompletedOnTimeInGameTime) {
    struct Case {
        Outcome outcome;
        float timeScale;
        double seconds; // from the late frame that started the outcome
        int waits;      // each may end up to one frame late when frames do not divide it
    };
    // The seconds are a fixed part plus 0.1 s a character: 0.5 + 0.7 = 1.2 for time up, 1.5 + 1.4
    // = 2.9 for a failure, 1.5 + 2.0 = 3.5 for a win. They are the same at both time scales
    // because they count game time.
    const Case cases[] = {
        {Outcome::TimeUp, 1, 1.2, 8},        {Outcome::Failed, 1, 2.9, 16},
        {Outcome::Accomplished, 1, 3.5, 22}, {Outcome::TimeUp, 0.3f, 1.2, 8},
        {Outcome::Failed, 0.3f, 2.9, 16},    {Outcome::Accomplished, 0.3f, 3.5, 22},
    };
    for (const Case& c : cases) {
        const std::string word = wordOf(c.outcome);
        SCOPED_TRACE(word + " at time scale " + std::to_string(c.timeScale));
        // Keeps the other outcome out of the way: a time-up level has three living enemies and a
        // limit of 1 s, the others have one enemy and 60 s.
        LevelRun run(c.outcome == Outcome::TimeUp ? 3 : 1, c.outcome == Outcome::TimeUp ? 1 : 60);
        time::setTimeScale(c.timeScale);
        run.start();
        const double began = bringAbout(run, c.outcome);
        EXPECT_TRUE(run.logged(c.outcome == Outcome::TimeUp ? "yes u did" : "u not"));
        // The constructor left this true, so false here shows that the level itself cleared it.
        EXPECT_FALSE(missionStatusCheck::gameOver);
        if (c.outcome != Outcome::TimeUp) {
            // Dividing by the time scale keeps the wait at 0.9 s of game time: about 45 frames at
            // scale 1 and 150 at 0.3.
            run.runUntil([] { return false; }, static_cast<int>(0.9 / kDt / c.timeScale));
            EXPECT_TRUE(run.gun->Active) << "the rifle works until the panel shows";
        }

        // The game is over once the panel is down, while the word is still being typed.
        const double frameGameTime = kDt * c.timeScale;
        ASSERT_TRUE(run.runUntil([] { return missionStatusCheck::gameOver; }));
        const double typing = 0.1 * static_cast<double>(word.size());
        // Taking the typing time off leaves the fixed part, 0.5 s for time up and 1.5 s for the
        // other two. The 1e-6 absorbs rounding in the summed frame times.
        EXPECT_GE(time::gameTime() - began, c.seconds - typing - 1e-6);
        // Each wait may overrun by up to a frame, so the allowance grows with the number of waits:
        // 8 x 0.02 = 0.16 s for time up at scale 1, 0.048 s at 0.3.
        EXPECT_LE(time::gameTime() - began, c.seconds - typing + c.waits * frameGameTime + 1e-6);
        EXPECT_TRUE(run.completions.empty());

        ASSERT_TRUE(run.runUntil([&] { return !run.completions.empty(); }));
        const double took = run.completions[0].gameTime - began;
        EXPECT_GE(took, c.seconds - 1e-6);
        EXPECT_LE(took, c.seconds + c.waits * frameGameTime + 1e-6);
        EXPECT_EQ(run.completions[0].accomplished, c.outcome == Outcome::Accomplished);

        EXPECT_EQ(run.missionText->text, word);
        // Compares the whole list, so a missing, extra or different sound fails; the space in the
        // word has its sound too.
        EXPECT_EQ(run.audio.played, std::vector<std::string>(word.size(), "sound.typing"))
            << "one typing sound per letter";
        EXPECT_TRUE(run.logged(std::string("continue_buttonEnabled_ ") +
                               (c.outcome == Outcome::Accomplished ? "True" : "False")));
        EXPECT_FALSE(run.gun->Active);
        EXPECT_TRUE(run.logged("gunFalse"));
        EXPECT_TRUE(missionStatusCheck::gameOver);
        EXPECT_EQ(run.panel->anchoredPosition, kPanelRest);
        EXPECT_EQ(run.tracedLines("pref").empty(), c.outcome != Outcome::Accomplished)
            << "only a win stores progress";
        // Six more real seconds, to show that the event is not raised a second time.
        run.runUntil([] { return false; }, 300);
        EXPECT_EQ(run.completions.size(), 1u);
    }
}

TEST(MissionStatus, ResultPanelWaitsAboveTheScreenAndDropsBackInATenthOfASecond) {
    // Two heights show that the offset is the screen's height and not a constant: from y 34 the
    // panel goes up to 674 on the 640 screen and to 514 on the 480 one.
    for (const int height : {640, 480}) {
        SCOPED_TRACE(height);
        LevelRun run(1, 1, height);
        run.start();
        run.frame();
        const Vec2 up = kPanelRest + Vec2(0, static_cast<float>(height));
        EXPECT_EQ(run.panel->anchoredPosition, up);
        EXPECT_EQ(run.status->ActualScreenPosition, Vec3(kPanelRest, 0));
        // Only x is moved, from -40 to 98; y keeps the value the scene gave it.
        EXPECT_EQ(run.missionRect->anchoredPosition, Vec2(98, kMissionTextAt.y));

        run.untilOutcome();
        // The late frame that starts the outcome leaves the panel where it is; the drop begins
        // with the next frame.
        EXPECT_EQ(run.panel->anchoredPosition, up);
        // Ease-out sine over 0.1 s: fast at first, at rest after five frames.
        for (const int frames : {1, 2, 3, 4, 5}) {
            run.frame();
            // Each frame is a fifth of the 0.1 s. After the first, k is sin(0.314) = 0.309, so on
            // the 640 screen y is about 674 - 198 = 476; after the fifth k is 1 and the panel is
            // at 34.
            const float k = std::sin(static_cast<float>(frames) * 0.2f * 3.14159265f * 0.5f);
            SCOPED_TRACE(frames);
            EXPECT_NEAR(run.panel->anchoredPosition.y, up.y + (kPanelRest.y - up.y) * k, 1e-3);
            EXPECT_FLOAT_EQ(run.panel->anchoredPosition.x, kPanelRest.x);
        }
    }
}

TEST(MissionStatus, TimeTextCountsTheLimitDownAndGoesOnBelowZero) {
    struct Case {
        float timeScale;
        double realSeconds;
        const char* text;
    };
    // The number is the limit of 2 less the whole seconds of game time gone by: 0.98 s still shows
    // 2, 1.0 s shows 1, 4.98 s shows -2. At scale 0.3, 3.0 real seconds are 0.9 s of game time and
    // show 2, while 3.34 are just over 1 s and show 1.
    const Case cases[] = {{1, 0.02, "Time: 2"},   {1, 0.98, "Time: 2"},   {1, 1.0, "Time: 1"},
                          {1, 2.0, "Time: 0"},    {1, 4.0, "Time: -2"},   {1, 4.98, "Time: -2"},
                          {0.3f, 3.0, "Time: 2"}, {0.3f, 3.34, "Time: 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.realSeconds) + " s at " + std::to_string(c.timeScale));
        LevelRun run(1, 2);
        time::setTimeScale(c.timeScale);
        run.start();
        // Stops at the first frame that reaches the wanted time; the small margin keeps rounding
        // in the summed frame times from costing one frame more, which would change the text at a
        // boundary.
        run.runUntil([&] { return time::realTime() >= c.realSeconds - 1e-6; });
        EXPECT_EQ(run.timeText->text, c.text);
    }
}

// --- Stored progress ---------------------------------------------------------------------------

TEST(MissionStatus, WinStoresTheNextMissionAndCountsIt) {
    struct Case {
        int mission;
        int storedCount; // -1: none stored
        int storedMission;
        int missionAfter; // LevelSelection in memory
        int countAfter;
    };
    // The second row has no stored count and ends at 2, so a missing count is taken as 1 before
    // the win is added. In the last row the number in memory is already the largest int and stays
    // there, while the stored choice goes back to 1.
    const Case cases[] = {
        {3, 5, 4, 4, 6},
        {24, -1, 25, 25, 2},
        {25, 9, 1, 26, 10}, // the stored choice wraps; the number in memory runs past the end
        // The largest counts stay where they are instead of overflowing.
        {25, std::numeric_limits<int>::max(), 1, 26, std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max(), 2, 1, std::numeric_limits<int>::max(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        LevelRun run(1, 60);
        // With -1 the key is left out altogether, so the script has to fall back on its own
        // default.
        if (c.storedCount != -1)
            prefs::setInt("countLevelNum", c.storedCount);
        prefs::setInt("LevelSelectionValue", c.mission);
        game::MissionStringSelection::LevelSelection = c.mission;
        run.start();
        bringAbout(run, Outcome::Accomplished);
        ASSERT_TRUE(run.runUntil([&] { return !run.completions.empty(); }));
        // The default of -1 is not an expected value in the table, so a key that was not written
        // fails the comparison.
        EXPECT_EQ(prefs::getInt("LevelSelectionValue", -1), c.storedMission);
        EXPECT_EQ(game::MissionStringSelection::LevelSelection, c.missionAfter);
        EXPECT_EQ(prefs::getInt("countLevelNum", -1), c.countAfter);
        // The new number is logged only while it is at most 25: a win on 24 logs 25, a win on 25
        // logs nothing although memory then holds 26.
        EXPECT_EQ(
            run.logged("MissionStringSelection.LevelSelection = " + std::to_string(c.missionAfter)),
            c.missionAfter <= 25);
    }
}

// --- Progression events ------------------------------------------------------------------------

TEST(MissionStatus, ProgressionEventsAreSentOnlyWhileTheRewardedVideoHandlerExists) {
    // The late handler splits the two moments: the start event belongs to the first frame and is
    // missed, while the event at the end is still sent.
    enum class Handler { None, FromTheStart, AfterTheFirstFrame };
    struct Case {
        Outcome outcome;
        Handler handler;
        std::vector<std::string> events;
    };
    // A win raises the stored count from 5 to 6, yet its event still carries 5, the same number as
    // the start event.
    const std::vector<Case> cases{
        {Outcome::Accomplished,
         Handler::FromTheStart,
         {"Start:Start_Level_5", "Complete:Completed_Level_5"}},
        {Outcome::Failed, Handler::FromTheStart, {"Start:Start_Level_5", "Fail:Failed_Level_5"}},
        {Outcome::TimeUp, Handler::FromTheStart, {"Start:Start_Level_5", "Fail:TimeOver_Level_5"}},
        {Outcome::Accomplished, Handler::AfterTheFirstFrame, {"Complete:Completed_Level_5"}},
        {Outcome::Accomplished, Handler::None, {}},
        {Outcome::TimeUp, Handler::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(wordOf(c.outcome)) + ", handler " +
                     std::to_string(static_cast<int>(c.handler)));
        LevelRun run(1, c.outcome == Outcome::TimeUp ? 1 : 60);
        prefs::setInt("countLevelNum", 5); // the count of wins, not the mission played
        if (c.handler == Handler::FromTheStart)
            run.withAdsHandler();
        run.start();
        // This frame has to come before the late handler is added, or that case would see the
        // start event as well.
        run.frame();
        if (c.handler == Handler::AfterTheFirstFrame)
            run.withAdsHandler();
        bringAbout(run, c.outcome);
        ASSERT_TRUE(run.runUntil([&] { return !run.completions.empty(); }))
            << "everything else runs without the handler";
        // Compares the full list in order, so an event too many fails as well; an empty list means
        // that nothing was sent.
        EXPECT_EQ(run.progression(), c.events);
        EXPECT_TRUE(run.logged("startLevel_ 5"));
    }
}

// --- Where outcomes meet ---------------------------------------------------------------------

TEST(MissionStatus, LastKillInTheFrameTheLimitPassesRunsBothOutcomesTimeUpFirst) {
    LevelRun run(1, 1);
    game::MissionStringSelection::LevelSelection = 4;
    run.start();
    // Stops one frame short of the limit, at 0.98 s, so that the next frame is the one that
    // reaches 1 s.
    ASSERT_TRUE(run.runUntil([] { return time::gameTime() + kDt >= 1 - 1e-9; }));
    run.kill(true); // in the frame whose late frame sees the limit
    run.frame();
    EXPECT_EQ(run.status->flag01, 1);
    EXPECT_EQ(run.status->flag, 0) << "the time test comes first";
    const double timeUpBegan = time::gameTime();
    // One more frame lets the emptied counter be noticed, so the two outcomes start 0.02 s apart
    // and then run side by side.
    run.frame();
    EXPECT_EQ(run.status->flag, 1) << "the kill outcome starts in the next late frame";
    const double killBegan = time::gameTime();

    // The time-up started at 1.0 s ends at about 2.2 s, and the kill outcome started at 1.02 s
    // ends at about 4.52 s, so the completions arrive in that order.
    ASSERT_TRUE(run.runUntil([&] { return run.completions.size() == 2; }));
    EXPECT_FALSE(run.completions[0].accomplished);
    EXPECT_NEAR(run.completions[0].gameTime - timeUpBegan, 1.2, 1e-6);
    EXPECT_TRUE(run.completions[1].accomplished);
    EXPECT_NEAR(run.completions[1].gameTime - killBegan, 3.5, 1e-6);
    // Both outcomes type into the same text, and the one that finishes last leaves its word there.
    EXPECT_EQ(run.missionText->text, "Mission Accomplished");
    EXPECT_EQ(prefs::getInt("LevelSelectionValue", -1), 5) << "the win still stores progress";
    EXPECT_EQ(run.panel->anchoredPosition, kPanelRest);
}

TEST(MissionStatus, LimitPassingAfterTheKillOutcomeBeganStartsNothing) {
    LevelRun run(1, 1);
    run.start();
    run.frame();
    // Neither kill is on a target, so the outcome is a failure. The counter goes from 1 to -1
    // before a late frame looks at it, and still just one outcome starts.
    run.kill(false);
    run.kill(false); // more deaths than counted: the counter just goes below zero
    run.untilOutcome();
    run.runUntil([] { return false; }, 300); // six seconds, well past the limit
    ASSERT_EQ(run.completions.size(), 1u);
    EXPECT_FALSE(run.completions[0].accomplished);
    EXPECT_FALSE(run.logged("yes u did"));
    EXPECT_EQ(run.missionText->text, "Mission Failed");
    // The clock goes on after the level is decided: two frames and then 300 make 6.04 s, and 1
    // less 6 whole seconds is -5.
    EXPECT_EQ(run.timeText->text, "Time: -5");
}

// With a count of 0 the counter is empty from the start, so the outcome needs no kill, and as no
// hit has tagged a target it is a failure.
TEST(MissionStatus, NoEnemiesToCountFailsInTheFirstLateFrame) {
    LevelRun run(0, 60);
    run.start();
    run.frame();
    EXPECT_EQ(run.status->flag, 1);
    const double began = time::gameTime();
    ASSERT_TRUE(run.runUntil([&] { return !run.completions.empty(); }));
    EXPECT_FALSE(run.completions[0].accomplished);
    EXPECT_NEAR(run.completions[0].gameTime - began, 2.9, 1e-6);
    EXPECT_EQ(run.missionText->text, "Mission Failed");
}

// The last tagged hit before the late frame decides; hits after it change nothing.
TEST(MissionStatus, TheLastTaggedHitBeforeTheOutcomeDecidesIt) {
    enum class Hit { Innocent, Target };
    struct Case {
        const char* name;
        std::vector<Hit> hits;
        bool accomplished;
    };
    const std::vector<Case> cases{
        {"innocent", {Hit::Innocent}, false},
        {"innocent then target", {Hit::Innocent, Hit::Target}, true},
        {"target then innocent", {Hit::Target, Hit::Innocent}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelRun run(3, 60); // targets remain: only the innocent hit empties the counter
        run.start();
        run.frame();
        // The hits land between two frames, so one late frame judges them together. A target hit
        // sets only the tag here, which leaves the order of the tags as the one thing that differs
        // between the cases.
        for (const Hit hit : c.hits) {
            if (hit == Hit::Innocent)
                run.hitInnocent();
            else
                run.status->EnemyIdentification = true;
        }
        run.untilOutcome();
        run.frame();
        // Turns the tag round after the outcome has begun. If the script read it again at the end,
        // the result would come out reversed.
        run.status->EnemyIdentification = !c.accomplished; // a hit during the first second
        ASSERT_TRUE(run.runUntil([&] { return !run.completions.empty(); }));
        EXPECT_EQ(run.completions[0].accomplished, c.accomplished);
    }
}

} // namespace
