// Mission 5 played end to end by the headless binary: every way it can end (the shared
// sniper-mission checks, tests/e2e_sniper_mission_test.cpp), the pause on the way, and the
// whole loop from the briefing of mission 5 to the briefing of mission 6, each under three
// seeds (the sway of the scope and the passers-by's walks are drawn from them).

#include "localisation/LanguageTable.h"
#include "platform/prefs.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

namespace {
using enum testing_support::SniperEnding;
using testing_support::freshFolder;
using testing_support::GameRun;
using testing_support::inOrder;
using testing_support::kPlaythroughSeeds;
using testing_support::logLines;
using testing_support::playLevel;
using testing_support::playthrough;
using testing_support::runGame;
using testing_support::sceneLoads;
using testing_support::shown;
using testing_support::SniperMission;
using testing_support::storedWrites;
using testing_support::text;

INSTANTIATE_TEST_SUITE_P(Mission05, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission05-win", 5, Win, 3.6},
                             // Through the scope's second zoom level; the head alone kills
                             // him, and it is his.
                             {"mission05-headshot", 5, Win, 3.6},
                             {"mission05-innocent", 5, Innocent, 3.6},
                             {"mission05-timeup", 5, TimeUp, 45},
                         })),
                         testing_support::SeededName{});

// Paused with the pause button before the shot and with Escape while the bullet camera
// follows it, and still won, under three seeds.
class Mission05Pause : public ::testing::TestWithParam<int> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const GameRun& run() { return playLevel(runs_, 5, "mission05-pause", GetParam()); }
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

INSTANTIATE_TEST_SUITE_P(Seeds, Mission05Loop, ::testing::ValuesIn(kPlaythroughSeeds),
                         [](const auto& caseInfo) {
                             return "seed" + std::to_string(caseInfo.param);
                         });

} // namespace
