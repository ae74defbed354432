// Mission 9 (the racketeer couple at their street cafe) played end to end by the headless
// binary: every way it can end, each from its playthrough under three seeds (the scope's
// sway, the bullet camera's preset and the passers-by's walks are drawn from them), checked
// by the trace: scene loads, log lines, stored writes, the screen.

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

// The time of the first log line `text`, or -1.
double loggedAt(const GameRun& run, const std::string& line) {
    for (const auto& e : run.of("log"))
        if (e["text"] == line)
            return e["t"];
    return -1;
}

struct Outcome {
    std::string name; // the playthrough's outcome word
    std::vector<std::string> logs;
    std::string word;
    std::string button;      // shown when the word is typed
    std::string otherButton; // not shown
    std::vector<std::string> writes;
    std::string nextBriefing; // the mission count of the briefing the button leads to
    double decidedAfter;      // the outcome starts after this time (the deciding act)
};

struct Play {
    Outcome outcome;
    int seed;
};

void PrintTo(const Play& p, std::ostream* os) {
    *os << p.outcome.name << "/seed" << p.seed;
}

const std::vector<int> kSeeds{1, 2, 3};

const std::vector<Outcome>& outcomes() {
    static const std::vector<Outcome> all{
        // Two shots, 6.6 s apart: the first kill alone does not end the mission.
        {"win",
         {"startLevel_ 1", "CheckAnimationFlag== True", "u not", "gunFalse",
          "MissionStringSelection.LevelSelection = 2", "continue_buttonEnabled_ True"},
         "Mission Accomplished",
         "ContinueButton",
         "RestartButton",
         // Started straight in the level, the current mission is the default 1.
         {"language=\"en\"", "LevelSelectionValue=2", "countLevelNum=2"},
         "2 / 25",
         10.2},
        {"innocent",
         {"startLevel_ 1", "CheckAnimationFlag== True", "hittedTag= Innocent", "u not", "gunFalse",
          "continue_buttonEnabled_ False"},
         "Mission Failed",
         "RestartButton",
         "ContinueButton",
         {"language=\"en\""},
         "1 / 25",
         3.6},
        {"timeup",
         {"startLevel_ 1", "CheckAnimationFlag== True", "yes u did", "gunFalse",
          "continue_buttonEnabled_ False"},
         "Time Up",
         "RestartButton",
         "ContinueButton",
         {"language=\"en\""},
         "1 / 25",
         39.9},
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

// Each play's game runs once, when a test first asks for it.
class Mission09 : public ::testing::TestWithParam<Play> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const Outcome& outcome() { return GetParam().outcome; }
    static const GameRun& run() {
        const std::string& name = outcome().name;
        const std::string seed = std::to_string(GetParam().seed);
        return runs_.get(name + "-" + seed,
                         {"--scene", "9", "--seed", seed, "--data-dir", "DATA", "--device-lang",
                          "en", "--input", playthrough("mission09-" + name)});
    }

    static inline testing_support::RunCache runs_{"sniper-mission09"};
};

TEST_P(Mission09, EndsNormallyWithEveryTimelineCommandTaken) {
    EXPECT_EQ(run().status, 0) << run().errors;
    for (const auto& e : run().of("log"))
        EXPECT_NE(e.value("level", ""), "error") << e["text"];
    EXPECT_EQ(run().of("ui").size(), 3u);
}

TEST_P(Mission09, LogsTellTheOutcomeOnceAndOnlyAfterItsDecidingAct) {
    const auto lines = logLines(run());
    EXPECT_TRUE(inOrder(lines, outcome().logs)) << testing::PrintToString(lines);
    const int outcomesStarted =
        static_cast<int>(std::count(lines.begin(), lines.end(), "u not") +
                         std::count(lines.begin(), lines.end(), "yes u did"));
    EXPECT_EQ(outcomesStarted, 1);
    const double started = std::max(loggedAt(run(), "u not"), loggedAt(run(), "yes u did"));
    EXPECT_GT(started, outcome().decidedAfter);
}

TEST_P(Mission09, TheLevelAddsTheResultManagerAndItsButtonLeadsToTheBriefing) {
    EXPECT_EQ(sceneLoads(run()),
              (std::vector<std::string>{"Mission09", "Essential+", "Story_Target"}));
}

TEST_P(Mission09, ResultIsTypedAndTheFittingButtonShown) {
    // Before the outcome: the scope is up, the touch widgets drawn, the panel still empty.
    EXPECT_TRUE(shown(run(), 0, "Gun.CrosshairZoom"));
    for (const char* widget : {"touchAim", "touchShoot", "touchZoom", "touchHoldBreath"})
        EXPECT_TRUE(shown(run(), 0, widget)) << widget;
    EXPECT_EQ(text(run(), 0, "MissionText"), "");
    EXPECT_EQ(text(run(), 1, "MissionText"), outcome().word);
    EXPECT_TRUE(shown(run(), 1, outcome().button));
    EXPECT_FALSE(shown(run(), 1, outcome().otherButton));
    for (const char* gone : {"touchAim", "touchShoot", "touchZoom", "Gun.CrosshairZoom"})
        EXPECT_FALSE(shown(run(), 1, gone)) << gone;
    const auto panel = run().element(1, "ResultPanel");
    ASSERT_FALSE(panel.is_null());
    EXPECT_GE(panel["rect"][1].get<double>(), 0.0);
}

TEST_P(Mission09, OnlyAWinStoresProgress) {
    EXPECT_EQ(storedWrites(run()), outcome().writes);
    EXPECT_EQ(text(run(), 2, "MissionCount"), outcome().nextBriefing);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, Mission09, ::testing::ValuesIn(plays()),
                         [](const auto& caseInfo) {
                             return caseInfo.param.outcome.name + "_seed" +
                                    std::to_string(caseInfo.param.seed);
                         });

TEST(Mission09Timing, TimeUpStartsAtTheFortySecondLimit) {
    const auto work = freshFolder("sniper-mission09-timing");
    const GameRun run = runGame({"--scene", "9", "--data-dir", (work / "data").string(), "--input",
                                 playthrough("mission09-timeup")},
                                work);
    std::filesystem::remove_all(work);
    EXPECT_NEAR(loggedAt(run, "yes u did"), 40.0, 1.5 / 60.0);
    EXPECT_EQ(text(run, 0, "TimeText"), "Time: 31");
}

} // namespace
