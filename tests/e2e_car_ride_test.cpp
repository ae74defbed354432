// The car-ride missions 1 to 4 played end to end by the headless binary: every way each can
// end, from its playthrough, under three seeds (a win that needs a lucky seed proves nothing),
// checked by the trace; and the loop from the briefing through a win to the next briefing,
// retry and home.

#include "localisation/LanguageTable.h"
#include "platform/prefs.h"
#include "support/playthroughs.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {
using testing_support::freshFolder;
using testing_support::GameRun;
using testing_support::playLevel;
using testing_support::playthrough;
using testing_support::runGame;
using testing_support::sceneLoads;
using testing_support::shown;
using testing_support::storedWrites;
using testing_support::text;

int count(const GameRun& run, int soundKey) {
    int n = 0;
    for (const auto& e : run.of("sound"))
        n += e["key"] == soundKey ? 1 : 0;
    return n;
}

const game::LanguageTable& english() {
    static const auto table =
        game::LanguageTable::load(std::string(SNIPER_CONTENT_DIR) + "/lang/english.yaml");
    return table;
}

enum class Ending { Win, Innocent, Escaped };

struct Case {
    std::string name; // "mission01-win": the playthrough, and the case's name
    int mission;
    Ending ending;
    int deaths; // man-die sounds: the people the player shot
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"mission01-win", 1, Ending::Win, 1},
        {"mission01-escaped", 1, Ending::Escaped, 0},
        {"mission02-win", 2, Ending::Win, 1},
        {"mission02-innocent", 2, Ending::Innocent, 1},
        {"mission02-escaped", 2, Ending::Escaped, 0},
        {"mission03-win", 3, Ending::Win, 2},
        {"mission03-escaped", 3, Ending::Escaped, 1},
        {"mission04-win", 4, Ending::Win, 4},
        {"mission04-escaped", 4, Ending::Escaped, 2},
    };
    return all;
}

using Played = testing_support::Seeded<Case>;

// Each playthrough runs once per seed, when a test first asks for it.
class CarRidePlaythrough : public ::testing::TestWithParam<Played> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const GameRun& run() {
        return playLevel(runs_, which().mission, which().name, GetParam().seed);
    }
    static const Case& which() { return GetParam().playthrough; }
    static std::size_t lastDump() { return run().of("ui").size() - 1; }

    static inline testing_support::RunCache runs_{"sniper-car-ride"};
};

TEST_P(CarRidePlaythrough, EndsNormallyWithoutAnError) {
    EXPECT_EQ(run().status, 0) << run().errors;
    for (const auto& e : run().of("log"))
        EXPECT_NE(e.value("level", ""), "error") << e["text"];
    ASSERT_FALSE(run().of("ui").empty());
}

TEST_P(CarRidePlaythrough, TheResultTellsTheEnding) {
    const std::size_t last = lastDump();
    const Ending ending = which().ending;
    const bool won = ending == Ending::Win;
    EXPECT_EQ(text(run(), last, "Headline"), won ? "Mission Accomplished" : "Mission Failed");
    EXPECT_EQ(shown(run(), last, "Success"), won);
    EXPECT_EQ(shown(run(), last, "Failure"), !won);
    // Started straight in the level, the reasons are those of no briefing: empty. An escape
    // says so instead; the start texts call it a missed target.
    EXPECT_EQ(text(run(), last, "Reason"), ending == Ending::Escaped ? "Target Missed..." : "");
    // The buttons: home, next and restart after a win; home and retry after a failure.
    EXPECT_TRUE(shown(run(), last, "HomeGUI"));
    EXPECT_EQ(shown(run(), last, "NextGUI"), won);
    EXPECT_EQ(shown(run(), last, "RestartGUI"), won);
    EXPECT_EQ(shown(run(), last, "RetryGUI"), !won);
    EXPECT_FALSE(shown(run(), last, "PauseButton")) << "the game is not paused over a result";
    // The accomplished jingle for a win (each required death that finds the count done
    // shows the success once more), never for a failure.
    EXPECT_EQ(count(run(), 5) > 0, won);
    EXPECT_EQ(count(run(), 1), which().deaths);
}

TEST_P(CarRidePlaythrough, OnlyAWinStoresProgress) {
    // Started straight in the level, the current mission is the default 1.
    // (Each success shown writes them once more, with the same values.)
    const std::set<std::string> win{"language=\"en\"", "LevelSelectionValue=2", "Mission-2=0"};
    const std::set<std::string> loss{"language=\"en\""};
    const auto writes = storedWrites(run());
    EXPECT_EQ(std::set<std::string>(writes.begin(), writes.end()),
              which().ending == Ending::Win ? win : loss);
}

INSTANTIATE_TEST_SUITE_P(Playthroughs, CarRidePlaythrough,
                         ::testing::ValuesIn(testing_support::withSeeds(cases())),
                         testing_support::SeededName{});

// Mission 1 paused on the way, restarted from the pause menu and won, under three seeds.
class CarRidePause : public ::testing::TestWithParam<int> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const GameRun& run() { return playLevel(runs_, 1, "mission01-pause", GetParam()); }
    static inline testing_support::RunCache runs_{"sniper-car-ride-pause"};
};

TEST_P(CarRidePause, TheRestartRidesAgainAtNormalSpeedAndWins) {
    const GameRun& r = run();
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(sceneLoads(r), (std::vector<std::string>{"Mission01", "Mission01"}));
    const auto scales = r.of("timescale");
    ASSERT_GE(scales.size(), 2u);
    EXPECT_EQ(scales[0]["value"], 0.0001);
    // Normal speed again as the level starts over.
    EXPECT_EQ(scales[1]["value"], 1);
    EXPECT_EQ(scales[1]["t"], r.of("scene")[1]["t"]);
    // Paused for 10 s, the car never reached the zoom volume; the menu was up.
    for (std::size_t paused : {0u, 1u}) {
        EXPECT_FALSE(shown(r, paused, "ComeOutButton")) << paused;
        EXPECT_FALSE(shown(r, paused, "PauseButton")) << paused;
        EXPECT_TRUE(shown(r, paused, "ResumeButton")) << paused;
        EXPECT_TRUE(shown(r, paused, "PauseRestartButton")) << paused;
        EXPECT_EQ(text(r, paused, "PauseWord"), "Game Paused") << paused;
    }
    // The level afresh: the pause button, no menu.
    EXPECT_TRUE(shown(r, 2, "PauseButton"));
    EXPECT_FALSE(shown(r, 2, "ResumeButton"));
    EXPECT_FALSE(shown(r, 2, "PauseRestartButton"));
    EXPECT_EQ(text(r, 3, "Headline"), "Mission Accomplished");
    EXPECT_GT(count(r, 5), 0) << "the accomplished jingle";
}

INSTANTIATE_TEST_SUITE_P(Seeds, CarRidePause, ::testing::Values(1, 2, 3), [](const auto& caseInfo) {
    return "seed" + std::to_string(caseInfo.param);
});

// From the briefing of mission 1, as a new player goes: launch, the ride, the shot, the
// result, and the next button that briefs mission 2 and remembers it.
TEST(CarRideLoop, AWinBriefsTheNextMissionAndStoresIt) {
    const auto work = freshFolder("sniper-car-ride-loop");
    const GameRun run =
        runGame({"--scene", "Story_Target", "--data-dir", (work / "data").string(), "--device-lang",
                 "en", "--input", playthrough("mission01-continue")},
                work);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(text(run, 0, "MissionCount"), "1 / 25");
    EXPECT_EQ(sceneLoads(run),
              (std::vector<std::string>{"Story_Target", "Mission01", "Story_Target", "FirstScreen",
                                        "Story_Target"}));
    // The result in the active language, with the briefed mission's reason.
    EXPECT_EQ(text(run, 1, "Headline"), "Mission Accomplished");
    EXPECT_EQ(text(run, 1, "Reason"), english().missionText("Mission_Complete_Reason", 1));
    // The next briefing, and again from the home screen's play button after a restart of the
    // game's flow: the stored mission is the next one.
    EXPECT_EQ(text(run, 2, "MissionCount"), "2 / 25");
    EXPECT_EQ(text(run, 2, "Target"), english().missionText("Mission_Target", 2));
    EXPECT_EQ(text(run, 3, "MissionCount"), "2 / 25");
    EXPECT_EQ(storedWrites(run), (std::vector<std::string>{
                                     "language=\"en\"", "LevelSelectionValue=2", "Mission-2=0"}));
    std::filesystem::remove_all(work);
}

// Retry after an escape rides the same level again; home goes to the home screen at normal
// speed.
TEST(CarRideLoop, RetryRidesTheSameLevelAgainAndHomeGoesHome) {
    const auto work = freshFolder("sniper-car-ride-retry");
    const GameRun run = runGame({"--scene", "02", "--data-dir", (work / "data").string(),
                                 "--device-lang", "en", "--input", playthrough("mission02-retry")},
                                work);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(sceneLoads(run), (std::vector<std::string>{"Mission02", "Mission02", "FirstScreen"}));
    EXPECT_EQ(storedWrites(run), (std::vector<std::string>{"language=\"en\""}));
    // The retried level starts afresh: no result, no buttons.
    EXPECT_FALSE(shown(run, 1, "Failure"));
    EXPECT_FALSE(shown(run, 1, "HomeGUI"));
    std::filesystem::remove_all(work);
}

} // namespace
