// Mission 5 played end to end by the headless binary: every way it can end, each from its
// playthrough under three seeds (the sway of the scope and the passers-by's walks are drawn
// from them; an ending that needs a lucky seed proves nothing), checked by the trace (scene
// loads, log lines, stored writes, the screen), and the whole loop from the briefing of
// mission 5 to the briefing of mission 6.

#include "localisation/LanguageTable.h"
#include "platform/prefs.h"
#include "support/run_binary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using testing_support::freshFolder;
using testing_support::GameRun;
using testing_support::playthrough;
using testing_support::runGame;
using testing_support::sceneLoads;
using testing_support::shown;
using testing_support::storedWrites;
using testing_support::text;

std::vector<std::string> logLines(const GameRun& run) {
    std::vector<std::string> lines;
    for (const auto& e : run.of("log"))
        if (e.value("level", "") != "error")
            lines.push_back(e["text"]);
    return lines;
}

// Whether `expected` occurs in `lines` in this order (other lines may come between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    std::size_t next = 0;
    for (const auto& line : lines)
        if (next < expected.size() && line == expected[next])
            ++next;
    return next == expected.size();
}

struct Outcome {
    std::string name; // the playthrough's outcome word
    std::vector<std::string> logs;
    std::string word;
    std::string button;      // shown when the word is typed
    std::string otherButton; // not shown
    std::vector<std::string> writes;
    std::string nextBriefing; // the mission count of the briefing the button leads to
};

struct Play {
    Outcome outcome;
    int seed;
};

void PrintTo(const Play& p, std::ostream* os) {
    *os << p.outcome.name << "/seed" << p.seed;
}

const std::vector<int> kSeeds{1, 2, 3};

Outcome won(std::string name) {
    return {std::move(name),
            {"startLevel_ 1", "CheckAnimationFlag== True", "u not", "gunFalse",
             "MissionStringSelection.LevelSelection = 2", "continue_buttonEnabled_ True"},
            "Mission Accomplished",
            "ContinueButton",
            "RestartButton",
            // Started straight in the level, the current mission is the default 1.
            {"language=\"en\"", "LevelSelectionValue=2", "countLevelNum=2"},
            "2 / 25"};
}

const std::vector<Outcome>& outcomes() {
    static const std::vector<Outcome> all{
        won("win"),
        // Through the scope's second zoom level; the head alone kills him, and it is his.
        won("headshot"),
        {"innocent",
         {"startLevel_ 1", "CheckAnimationFlag== True", "hittedTag= Innocent", "u not", "gunFalse",
          "continue_buttonEnabled_ False"},
         "Mission Failed",
         "RestartButton",
         "ContinueButton",
         {"language=\"en\""},
         "1 / 25"},
        {"timeup",
         {"startLevel_ 1", "CheckAnimationFlag== True", "yes u did", "gunFalse",
          "continue_buttonEnabled_ False"},
         "Time Up",
         "RestartButton",
         "ContinueButton",
         {"language=\"en\""},
         "1 / 25"},
    };
    return all;
}

std::vector<Play> plays() {
    std::vector<Play> out;
    for (const Outcome& o : outcomes())
        for (const int seed : kSeeds)
            out.push_back({o, seed});
    return out;
}

// The n-th "ui" dump's element names, in drawing order.
std::vector<std::string> drawOrder(const GameRun& run, std::size_t dump) {
    std::vector<std::string> names;
    const auto dumps = run.of("ui");
    if (dump < dumps.size())
        for (const auto& e : dumps[dump]["elements"])
            names.push_back(e.value("name", ""));
    return names;
}

// Each outcome's game runs once, when a test first asks for it (ctest runs every test in a
// process of its own, so a process plays only the outcome it checks).
class Mission05 : public ::testing::TestWithParam<Play> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const Outcome& outcome() { return GetParam().outcome; }
    static const GameRun& run() {
        const std::string& name = outcome().name;
        const std::string seed = std::to_string(GetParam().seed);
        return runs_.get(name + "-" + seed,
                         {"--scene", "5", "--seed", seed, "--data-dir", "DATA", "--device-lang",
                          "en", "--input", playthrough("mission05-" + name)});
    }

    static inline testing_support::RunCache runs_{"sniper-mission05"};
};

TEST_P(Mission05, EndsNormallyWithEveryTimelineCommandTaken) {
    EXPECT_EQ(run().status, 0) << run().errors;
    for (const auto& e : run().of("log"))
        EXPECT_NE(e.value("level", ""), "error") << e["text"];
    EXPECT_EQ(run().of("ui").size(), 3u);
}

TEST_P(Mission05, LogsTellTheOutcome) {
    const auto lines = logLines(run());
    EXPECT_TRUE(inOrder(lines, outcome().logs)) << testing::PrintToString(lines);
    // One outcome only: the other paths never start.
    const int outcomesStarted =
        static_cast<int>(std::count(lines.begin(), lines.end(), "u not") +
                         std::count(lines.begin(), lines.end(), "yes u did"));
    EXPECT_EQ(outcomesStarted, 1);
}

TEST_P(Mission05, TheLevelAddsTheResultManagerAndItsButtonLeadsToTheBriefing) {
    EXPECT_EQ(sceneLoads(run()),
              (std::vector<std::string>{"Mission05", "Essential+", "Story_Target"}));
}

TEST_P(Mission05, ResultIsTypedAndTheFittingButtonShown) {
    // Before the outcome: the scope is up, the touch widgets drawn, the panel still empty.
    EXPECT_TRUE(shown(run(), 0, "Gun.CrosshairZoom"));
    for (const char* widget : {"touchAim", "touchShoot", "touchZoom"})
        EXPECT_TRUE(shown(run(), 0, widget)) << widget;
    EXPECT_EQ(text(run(), 0, "MissionText"), "");
    // After it: the word, one button, and no more rifle overlay or widgets.
    EXPECT_EQ(text(run(), 1, "MissionText"), outcome().word);
    EXPECT_TRUE(shown(run(), 1, outcome().button));
    EXPECT_FALSE(shown(run(), 1, outcome().otherButton));
    for (const char* gone : {"touchAim", "touchShoot", "touchZoom", "Gun.CrosshairZoom"})
        EXPECT_FALSE(shown(run(), 1, gone)) << gone;
    // The panel has dropped into view.
    const auto panel = run().element(1, "ResultPanel");
    ASSERT_FALSE(panel.is_null());
    EXPECT_GE(panel["rect"][1].get<double>(), 0.0);
}

// The scope's black is drawn first: the rig's widgets, the clock, the result's text and the
// pause button all stay on top of it.
TEST_P(Mission05, TheScopeMaskLiesUnderTheWidgetsAndTheLevelsTexts) {
    const auto order = drawOrder(run(), 0);
    const auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const auto mask = at("Gun.CrosshairZoom");
    ASSERT_LT(mask, static_cast<long>(order.size())) << testing::PrintToString(order);
    for (const char* over : {"touchAim", "touchShoot", "touchZoom", "touchZoomIn", "touchZoomOut",
                             "touchHoldBreath", "TimeText", "MissionText", "PauseButton"}) {
        EXPECT_LT(at(over), static_cast<long>(order.size())) << over << " not drawn";
        EXPECT_GT(at(over), mask) << over << " under the mask";
    }
}

TEST_P(Mission05, OnlyAWinStoresProgress) {
    EXPECT_EQ(storedWrites(run()), outcome().writes);
    EXPECT_EQ(text(run(), 2, "MissionCount"), outcome().nextBriefing);
}

// The advertising session is not there, so no progression event goes out.
TEST_P(Mission05, NoProgressionEventsWithoutTheRewardedVideoHandler) {
    EXPECT_TRUE(run().of("analytics").empty());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Mission05, ::testing::ValuesIn(plays()),
                         [](const auto& caseInfo) {
                             return caseInfo.param.outcome.name + "_seed" +
                                    std::to_string(caseInfo.param.seed);
                         });

// Paused with the pause button before the shot and with Escape while the bullet camera
// follows it, and still won, under three seeds.
class Mission05Pause : public ::testing::TestWithParam<int> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const GameRun& run() {
        const std::string seed = std::to_string(GetParam());
        return runs_.get("pause-" + seed,
                         {"--scene", "5", "--seed", seed, "--data-dir", "DATA", "--device-lang",
                          "en", "--input", playthrough("mission05-pause")});
    }
    static std::vector<std::pair<double, double>> timeScales() {
        std::vector<std::pair<double, double>> out;
        for (const auto& e : run().of("timescale"))
            out.emplace_back(e["t"].get<double>(), e["value"].get<double>());
        return out;
    }
    static inline testing_support::RunCache runs_{"sniper-mission05-pause"};
};

TEST_P(Mission05Pause, BothPausesHoldAndResumeTheSpeedTheyFound) {
    ASSERT_EQ(run().status, 0) << run().errors;
    const auto scales = timeScales();
    ASSERT_GE(scales.size(), 5u);
    // The button's pause before the shot, and its resume to normal speed.
    EXPECT_EQ(scales[0].second, 0.0001);
    EXPECT_EQ(scales[1].second, 1);
    // The shot's slow motion, paused by Escape for 20 s without a change, and given back.
    std::size_t pause = 2;
    while (pause < scales.size() && scales[pause].second != 0.0001)
        ++pause;
    ASSERT_LT(pause + 1, scales.size());
    const double slow = scales[pause - 1].second;
    EXPECT_LT(slow, 0.1) << "paused in the slow motion";
    EXPECT_GT(scales[pause + 1].first - scales[pause].first, 20.0);
    EXPECT_EQ(scales[pause + 1].second, slow);
    EXPECT_EQ(scales.back().second, 1);
}

TEST_P(Mission05Pause, TheMenuShowsWhilePausedAndTheClockStandsStill) {
    const GameRun& r = run();
    ASSERT_EQ(r.of("ui").size(), 7u);
    for (std::size_t paused : {0u, 2u, 3u}) {
        EXPECT_FALSE(shown(r, paused, "PauseButton")) << paused;
        for (const char* part : {"ResumeButton", "PauseRestartButton", "PauseHomeButton"})
            EXPECT_TRUE(shown(r, paused, part)) << paused << " " << part;
        EXPECT_EQ(text(r, paused, "PauseWord"), "Game Paused") << paused;
    }
    // The hip crosshair would sit on the resume button.
    EXPECT_FALSE(shown(r, 0, "Gun.CrosshairImg"));
    EXPECT_TRUE(shown(r, 1, "Gun.CrosshairImg"));
    for (std::size_t playing : {1u, 4u}) {
        EXPECT_TRUE(shown(r, playing, "PauseButton")) << playing;
        EXPECT_FALSE(shown(r, playing, "ResumeButton")) << playing;
        EXPECT_EQ(text(r, playing, "PauseWord"), "") << playing;
    }
    EXPECT_EQ(text(r, 0, "TimeText"), "Time: 45") << "the level paused at its start";
    EXPECT_EQ(text(r, 1, "TimeText"), "Time: 45");
    EXPECT_EQ(text(r, 2, "TimeText"), text(r, 3, "TimeText")) << "20 s of pause";
}

TEST_P(Mission05Pause, AndTheMissionIsWon) {
    const GameRun& r = run();
    EXPECT_TRUE(inOrder(logLines(r), {"startLevel_ 1", "u not", "gunFalse",
                                      "MissionStringSelection.LevelSelection = 2",
                                      "continue_buttonEnabled_ True"}))
        << testing::PrintToString(logLines(r));
    EXPECT_EQ(text(r, 5, "MissionText"), "Mission Accomplished");
    EXPECT_FALSE(shown(r, 5, "PauseButton")) << "the game is not paused over the result";
    EXPECT_EQ(storedWrites(r), (std::vector<std::string>{"language=\"en\"", "LevelSelectionValue=2",
                                                         "countLevelNum=2"}));
    EXPECT_EQ(sceneLoads(r), (std::vector<std::string>{"Mission05", "Essential+", "Story_Target"}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission05Pause, ::testing::Values(1, 2, 3),
                         [](const auto& caseInfo) {
                             return "seed" + std::to_string(caseInfo.param);
                         });

TEST(Mission05Timing, TimeUpStartsAtTheLimitAndItsWordIsTypedOutAfterAnother1point2Seconds) {
    const auto work = freshFolder("sniper-mission05-timing");
    const GameRun run = runGame({"--scene", "5", "--data-dir", (work / "data").string(), "--input",
                                 playthrough("mission05-timeup")},
                                work);
    std::filesystem::remove_all(work);
    double started = -1, completed = -1;
    for (const auto& e : run.of("log")) {
        if (e["text"] == "yes u did")
            started = e["t"];
        if (e["text"] == "continue_buttonEnabled_ False")
            completed = e["t"];
    }
    // The level starts in the first frame; its limit is 45 s of game time at full speed.
    EXPECT_NEAR(started, 45.0, 1.5 / 60.0);
    EXPECT_NEAR(completed - started, 1.2, 1.5 / 60.0);
}

// From the briefing of mission 5 to the briefing of mission 6, as a player goes.
class Mission05Loop : public ::testing::TestWithParam<int> {};

TEST_P(Mission05Loop, BriefingLaunchWinContinueBriefsTheNextMission) {
    const auto work = freshFolder("sniper-mission05-loop-" + std::to_string(GetParam()));
    {
        const auto store = platform::PrefsStore::open(work / "data");
        store->setInt("LevelSelectionValue", 5);
        store->setInt("countLevelNum", 5);
    }
    const GameRun run = runGame({"--scene", "Story_Target", "--seed", std::to_string(GetParam()),
                                 "--data-dir", (work / "data").string(), "--device-lang", "en",
                                 "--input", playthrough("mission05-continue")},
                                work);
    EXPECT_EQ(run.status, 0) << run.errors;
    const auto english =
        game::LanguageTable::load(std::string(SNIPER_CONTENT_DIR) + "/lang/english.yaml");
    EXPECT_EQ(text(run, 0, "MissionCount"), "5 / 25");
    EXPECT_EQ(text(run, 0, "Target"), english.missionText("Mission_Target", 5));
    EXPECT_EQ(sceneLoads(run), (std::vector<std::string>{"Story_Target", "Mission05", "Essential+",
                                                         "Story_Target"}));
    EXPECT_TRUE(inOrder(logLines(run),
                        {"startLevel_ 5", "u not", "MissionStringSelection.LevelSelection = 6",
                         "continue_buttonEnabled_ True"}));
    EXPECT_EQ(
        storedWrites(run),
        (std::vector<std::string>{"language=\"en\"", "LevelSelectionValue=6", "countLevelNum=6"}));
    EXPECT_EQ(text(run, 2, "MissionText"), "Mission Accomplished");
    EXPECT_EQ(text(run, 3, "MissionCount"), "6 / 25");
    EXPECT_EQ(text(run, 3, "Target"), english.missionText("Mission_Target", 6));
    std::filesystem::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission05Loop, ::testing::ValuesIn(kSeeds),
                         [](const auto& caseInfo) {
                             return "seed" + std::to_string(caseInfo.param);
                         });

} // namespace
