// The skip by rewarded video, played end to end by the headless binary from the launch
// scene: mission 5 failed twice in a row on time, then the skip button, under each --ads
// behaviour. Checked by the trace: the "ad" callbacks, the progression events, the stored
// writes and the screen.

#include "platform/prefs.h"
#include "support/named_cases.h"
#include "support/run_binary.h"

#include <gtest/gtest.h>

namespace {
using testing_support::GameRun;
using testing_support::playthrough;
using testing_support::shown;
using testing_support::storedWrites;
using testing_support::text;

struct AdsCase {
    std::string name;                              // the --ads behaviour
    std::vector<std::string> adsAfterSecondResult; // "ad" events from the skip button's click on
    bool skipInteractive;
    std::vector<std::string> writes; // after the second level began
    std::string lastScene;
};

std::vector<std::string> adEvents(const GameRun& run, double from) {
    std::vector<std::string> out;
    for (const auto& e : run.of("ad"))
        if (e["t"].get<double>() >= from)
            out.push_back(e["what"].get<std::string>());
    return out;
}

class MissionSkip : public ::testing::TestWithParam<AdsCase> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    // Each behaviour's game runs once, from a data folder with mission 5 stored after four
    // wins.
    static const GameRun& run() {
        const std::string& ads = GetParam().name;
        return runs_.get(ads,
                         {"--data-dir", "DATA", "--device-lang", "en", "--ads", ads, "--input",
                          playthrough("mission05-skip")},
                         [](const std::filesystem::path& data) {
                             const auto store = platform::PrefsStore::open(data);
                             store->setInt("LevelSelectionValue", 5);
                             store->setInt("countLevelNum", 5);
                         });
    }
    static inline testing_support::RunCache runs_{"sniper-mission-skip"};
};

TEST_P(MissionSkip, EndsNormallyWithEveryTimelineCommandTaken) {
    EXPECT_EQ(run().status, 0) << run().errors;
    for (const auto& e : run().of("log"))
        EXPECT_NE(e.value("level", ""), "error") << e["text"];
    EXPECT_EQ(run().of("ui").size(), 3u);
}

// The level number counts wins ("countLevelNum" 5), whatever the mission played.
TEST_P(MissionSkip, EachAttemptSendsItsStartAndTimeOverEvents) {
    std::vector<std::string> events;
    for (const auto& e : run().of("analytics"))
        events.push_back(e["status"].get<std::string>() + ":" + e["name"].get<std::string>());
    EXPECT_EQ(events, (std::vector<std::string>{"Start:Start_Level_5", "Fail:TimeOver_Level_5",
                                                "Start:Start_Level_5", "Fail:TimeOver_Level_5"}));
}

TEST_P(MissionSkip, TheSecondFailureOffersTheSkipBesideRestart) {
    EXPECT_EQ(text(run(), 0, "MissionText"), "Time Up");
    EXPECT_TRUE(shown(run(), 0, "RestartButton"));
    const auto skip = run().element(0, "SkipButton");
    ASSERT_FALSE(skip.is_null());
    EXPECT_EQ(skip["interactive"].get<bool>(), GetParam().skipInteractive);
}

TEST_P(MissionSkip, TheVideoGoesAsTheCommandLineSaysAndOnlyAWatchedOneSkips) {
    const auto results = run().of("ui");
    ASSERT_EQ(results.size(), 3u);
    const double clicked = results[0]["t"].get<double>();
    EXPECT_EQ(adEvents(run(), clicked), GetParam().adsAfterSecondResult);
    // While it plays the video covers the screen.
    EXPECT_EQ(shown(run(), 1, "RewardVideo.CloseButton"), GetParam().name != "fail");
    std::vector<std::string> laterWrites;
    for (const auto& e : run().of("pref"))
        if (e["t"].get<double>() >= clicked)
            laterWrites.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
    EXPECT_EQ(laterWrites, GetParam().writes);
    EXPECT_EQ(run().of("scene").back()["name"], GetParam().lastScene);
    if (GetParam().lastScene == "Story_Target") {
        EXPECT_EQ(text(run(), 2, "MissionCount"), "6 / 25");
    } else {
        EXPECT_TRUE(shown(run(), 2, "RestartButton")) << "the result screen stays";
        EXPECT_TRUE(shown(run(), 2, "SkipButton"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ads, MissionSkip,
    ::testing::Values(
        AdsCase{"watch",
                {"opening", "started", "rewarded", "closed"},
                true,
                {"LevelSelectionValue=6"},
                "Story_Target"},
        AdsCase{"close", {"opening", "started", "closed"}, true, {}, "Mission05"},
        // No video ever loads: the button cannot be pressed and the reload check goes on.
        AdsCase{"fail", {"failed"}, false, {}, "Mission05"}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

} // namespace
