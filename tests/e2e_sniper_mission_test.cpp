// What every sniper mission's playthroughs must show, whatever the level: the ending they
// name and no other, the result screen typed with its one fitting button, progress stored by a
// win only, and the briefing the button leads to. Each mission's test file instantiates these
// with its table (tests/support/sniper_mission.h).

#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
using testing_support::GameRun;
using testing_support::inOrder;
using testing_support::loggedAt;
using testing_support::logLines;
using testing_support::sceneLoads;
using testing_support::shown;
using testing_support::SniperEnding;
using testing_support::SniperMission;
using testing_support::storedWrites;
using testing_support::text;

// What an ending shows. Started straight in the level, the current mission is the default 1,
// so a win stores and briefs mission 2.
struct Expected {
    std::vector<std::string> logs;
    std::string word;
    std::string button;      // shown when the word is typed
    std::string otherButton; // not shown
    std::vector<std::string> writes;
    std::string nextBriefing; // the mission count of the briefing the button leads to
};

Expected expectedOf(SniperEnding ending) {
    switch (ending) {
    case SniperEnding::Win:
        return {{"startLevel_ 1", "CheckAnimationFlag== True", "u not", "gunFalse",
                 "MissionStringSelection.LevelSelection = 2", "continue_buttonEnabled_ True"},
                "Mission Accomplished",
                "ContinueButton",
                "RestartButton",
                {"language=\"en\"", "LevelSelectionValue=2", "countLevelNum=2"},
                "2 / 25"};
    case SniperEnding::Innocent:
        return {{"startLevel_ 1", "CheckAnimationFlag== True", "hittedTag= Innocent", "u not",
                 "gunFalse", "continue_buttonEnabled_ False"},
                "Mission Failed",
                "RestartButton",
                "ContinueButton",
                {"language=\"en\""},
                "1 / 25"};
    case SniperEnding::TimeUp:
        return {{"startLevel_ 1", "CheckAnimationFlag== True", "yes u did", "gunFalse",
                 "continue_buttonEnabled_ False"},
                "Time Up",
                "RestartButton",
                "ContinueButton",
                {"language=\"en\""},
                "1 / 25"};
    }
    return {};
}

const Expected& expected() {
    static std::map<SniperEnding, Expected> all;
    const SniperEnding ending = SniperMission::GetParam().playthrough.ending;
    if (!all.contains(ending))
        all[ending] = expectedOf(ending);
    return all[ending];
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

const double kFrame = 1.0 / 60.0;

} // namespace

namespace testing_support {

TEST_P(SniperMission, EndsNormallyWithEveryTimelineCommandTaken) {
    EXPECT_EQ(run().status, 0) << run().errors;
    for (const auto& e : run().of("log"))
        EXPECT_NE(e.value("level", ""), "error") << e["text"];
    EXPECT_EQ(run().of("ui").size(), 3u);
}

TEST_P(SniperMission, LogsTellTheEndingOnceAndOnlyWhenItIsDecided) {
    const auto lines = logLines(run());
    EXPECT_TRUE(inOrder(lines, expected().logs)) << testing::PrintToString(lines);
    // One ending only: the other paths never start.
    const auto started = std::count(lines.begin(), lines.end(), "u not") +
                         std::count(lines.begin(), lines.end(), "yes u did");
    EXPECT_EQ(started, 1);
    const double at = std::max(loggedAt(run(), "u not"), loggedAt(run(), "yes u did"));
    if (play().ending == SniperEnding::TimeUp) {
        // At the limit of game time, and its word is typed out 1.2 s later.
        EXPECT_NEAR(at, play().decidedAt, 1.5 * kFrame);
        EXPECT_NEAR(loggedAt(run(), "continue_buttonEnabled_ False") - at, 1.2, 1.5 * kFrame);
    } else {
        EXPECT_GT(at, play().decidedAt);
    }
}

TEST_P(SniperMission, TheLevelAddsTheResultManagerAndItsButtonLeadsToTheBriefing) {
    EXPECT_EQ(sceneLoads(run()), (std::vector<std::string>{"Mission" + missionScene(play().mission),
                                                           "Essential+", "Story_Target"}));
}

TEST_P(SniperMission, ResultIsTypedAndTheFittingButtonShown) {
    // Before the ending: the scope is up, the touch widgets drawn, the panel still empty, the
    // clock counting down.
    EXPECT_TRUE(shown(run(), 0, "Gun.CrosshairZoom"));
    for (const char* widget : {"touchAim", "touchShoot", "touchZoom", "touchHoldBreath"})
        EXPECT_TRUE(shown(run(), 0, widget)) << widget;
    EXPECT_EQ(text(run(), 0, "MissionText"), "");
    if (play().ending == SniperEnding::TimeUp) {
        const double dumpedAt = run().of("ui")[0]["t"];
        int secondsLeft = -1;
        ASSERT_EQ(std::sscanf(text(run(), 0, "TimeText").c_str(), "Time: %d", &secondsLeft), 1);
        EXPECT_NEAR(secondsLeft, play().decidedAt - dumpedAt, 1.0);
    }
    // After it: the word, one button, and no more rifle overlay or widgets.
    EXPECT_EQ(text(run(), 1, "MissionText"), expected().word);
    EXPECT_TRUE(shown(run(), 1, expected().button));
    EXPECT_FALSE(shown(run(), 1, expected().otherButton));
    for (const char* gone : {"touchAim", "touchShoot", "touchZoom", "Gun.CrosshairZoom"})
        EXPECT_FALSE(shown(run(), 1, gone)) << gone;
    EXPECT_FALSE(shown(run(), 1, "PauseButton")) << "the game is not paused over the result";
    // The panel has dropped into view.
    const auto panel = run().element(1, "ResultPanel");
    ASSERT_FALSE(panel.is_null());
    EXPECT_GE(panel["rect"][1].get<double>(), 0.0);
}

// The scope's black is drawn first: the rig's widgets, the clock, the result's text and the
// pause button all stay on top of it.
TEST_P(SniperMission, TheScopeMaskLiesUnderTheWidgetsAndTheLevelsTexts) {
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

TEST_P(SniperMission, OnlyAWinStoresProgress) {
    EXPECT_EQ(storedWrites(run()), expected().writes);
    EXPECT_EQ(text(run(), 2, "MissionCount"), expected().nextBriefing);
}

// Started in the level, the advertising session is not there: no progression event goes out.
TEST_P(SniperMission, NoProgressionEventsWithoutTheRewardedVideoHandler) {
    EXPECT_TRUE(run().of("analytics").empty());
}

} // namespace testing_support
