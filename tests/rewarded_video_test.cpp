// The rewarded-video handler: the reward-video status it drives, its log lines and the
// closed event between them, the reload check on game time (at rest while paused), and the
// one handler per run.

#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "services/JCBridge.h"
#include "services/MobileAdsHandler.h"
#include "support/named_cases.h"
#include "support/test_engine.h"
#include "support/trace_capture.h"

#include <gtest/gtest.h>

namespace {
using game::JCBridge;
using game::MobileAdsHandler;
using game::RewardVideoStatus;
using platform::AdsBehaviour;

class RewardedVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        MobileAdsHandler::instance = nullptr;
        JCBridge::rewardVideoStatus = RewardVideoStatus::none;
    }
    // A handler in a fresh engine whose viewer behaves as `behaviour`.
    MobileAdsHandler& start(AdsBehaviour behaviour) {
        t.emplace(960, 640, testing_support::fixture("minimal"),
                  platform::DesktopAdsSettings{.behaviour = behaviour});
        MobileAdsHandler& h = t->entity("Ads").addComponent<MobileAdsHandler>();
        closedToken = MobileAdsHandler::OnRewardVideoClosed.subscribe([this] {
            statusWhenClosed = JCBridge::rewardVideoStatus;
            closedAt = trace.devLines().size();
        });
        return h;
    }
    void TearDown() override {
        MobileAdsHandler::OnRewardVideoClosed.unsubscribe(closedToken);
        t.reset();
    }
    // Lines of the handler (they all name an event).
    std::vector<std::string> handlerLines() const {
        std::vector<std::string> out;
        for (const auto& line : trace.devLines())
            if (line.find("event received") != std::string::npos ||
                line.starts_with("OnRewardVideoClosed"))
                out.push_back(line);
        return out;
    }

    testing_support::TraceCapture trace;
    std::optional<testing_support::TestEngine> t;
    int closedToken = 0;
    std::optional<RewardVideoStatus> statusWhenClosed;
    std::size_t closedAt = 0;
};

// Each callback moves the status as the handler's table says, whatever it was before.
struct StatusCase {
    std::string name;
    RewardVideoStatus before;
    void (*callback)(MobileAdsHandler&);
    RewardVideoStatus after;
};

class RewardStatusTable : public RewardedVideo, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RewardStatusTable, CallbackMovesTheStatus) {
    MobileAdsHandler& h = start(AdsBehaviour::Watch);
    JCBridge::rewardVideoStatus = GetParam().before;
    GetParam().callback(h);
    EXPECT_EQ(JCBridge::rewardVideoStatus, GetParam().after);
}

void opened(MobileAdsHandler& h) {
    h.HandleRewardBasedVideoOpened();
}
void rewarded(MobileAdsHandler& h) {
    h.HandleRewardBasedVideoRewarded("skip", 1);
}
void closed(MobileAdsHandler& h) {
    h.HandleRewardBasedVideoClosed();
}
void loaded(MobileAdsHandler& h) {
    h.HandleRewardBasedVideoLoaded();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardStatusTable,
    ::testing::Values(StatusCase{"OpeningFromGiveReward", RewardVideoStatus::giveReward, opened,
                                 RewardVideoStatus::none},
                      StatusCase{"OpeningFromDontGiveReward", RewardVideoStatus::dontGiveReward,
                                 opened, RewardVideoStatus::none},
                      StatusCase{"RewardFromNone", RewardVideoStatus::none, rewarded,
                                 RewardVideoStatus::completeWatched},
                      StatusCase{"ClosedAfterTheReward", RewardVideoStatus::completeWatched, closed,
                                 RewardVideoStatus::giveReward},
                      StatusCase{"ClosedWithoutTheReward", RewardVideoStatus::none, closed,
                                 RewardVideoStatus::dontGiveReward},
                      // A second close (no video opened in between) does not grant a reward again.
                      StatusCase{"ClosedAgainAfterGiveReward", RewardVideoStatus::giveReward,
                                 closed, RewardVideoStatus::dontGiveReward},
                      StatusCase{"LoadedLeavesItAlone", RewardVideoStatus::giveReward, loaded,
                                 RewardVideoStatus::giveReward}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// A whole video, through the desktop provider and the bridge: the lines in order, the closed
// event raised between the two closing lines with the status already final.
struct VideoCase {
    std::string name;
    AdsBehaviour behaviour;
    std::vector<std::string> lines;
    std::optional<RewardVideoStatus> statusWhenClosed;
};

class WholeVideo : public RewardedVideo, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(WholeVideo, LogsEveryCallbackAndRaisesClosedWithTheFinalStatus) {
    start(GetParam().behaviour);
    t->frames(120); // the first load, on the handler's first frame, has reported
    JCBridge::LaunchRewardVideoAd();
    t->frames(8 * 60);
    EXPECT_EQ(handlerLines(), GetParam().lines);
    EXPECT_EQ(statusWhenClosed, GetParam().statusWhenClosed);
    if (statusWhenClosed) {
        const auto lines = trace.devLines();
        ASSERT_GE(closedAt, 1u);
        EXPECT_TRUE(lines[closedAt - 1].starts_with("OnRewardVideoClosed "));
        ASSERT_LT(closedAt, lines.size());
        EXPECT_TRUE(lines[closedAt].starts_with("HandleRewardBasedVideoClosed event received "));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeVideo,
    ::testing::Values(
        VideoCase{"watch",
                  AdsBehaviour::Watch,
                  {"HandleRewardBasedVideoLoaded event received",
                   "HandleRewardBasedVideoOpened event received",
                   "HandleRewardBasedVideoStarted event received",
                   "HandleRewardBasedVideoRewarded event received for 1 skip",
                   "OnRewardVideoClosed giveReward",
                   "HandleRewardBasedVideoClosed event received giveReward"},
                  RewardVideoStatus::giveReward},
        VideoCase{"close",
                  AdsBehaviour::Close,
                  {"HandleRewardBasedVideoLoaded event received",
                   "HandleRewardBasedVideoOpened event received",
                   "HandleRewardBasedVideoStarted event received",
                   "OnRewardVideoClosed dontGiveReward",
                   "HandleRewardBasedVideoClosed event received dontGiveReward"},
                  RewardVideoStatus::dontGiveReward},
        // Nothing loaded: the request is raised, nothing is shown and nothing closes.
        VideoCase{"fail",
                  AdsBehaviour::Fail,
                  {"HandleRewardBasedVideoFailedToLoad event received with message: No fill: "
                   "the desktop provider has no video to offer",
                   "HandleRewardBasedVideoFailedToLoad event received with message: No fill: "
                   "the desktop provider has no video to offer"},
                  std::nullopt}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// The reload check counts game time: at time scale 0 (paused) no new load is asked for.
TEST_F(RewardedVideo, ReloadCheckRestsWhileTimeStands) {
    start(AdsBehaviour::Fail);
    const auto failures = [this] {
        std::size_t n = 0;
        for (const auto& line : handlerLines())
            n += line.starts_with("HandleRewardBasedVideoFailedToLoad") ? 1 : 0;
        return n;
    };
    t->frames(2 * 60);
    ASSERT_EQ(failures(), 1u); // the load of the first frame
    platform::time::setTimeScale(0);
    t->frames(30 * 60);
    EXPECT_EQ(failures(), 1u);
    platform::time::setTimeScale(1);
    t->frames(5 * 60); // _time passes 5 s of game time, then the load takes its moment
    EXPECT_EQ(failures(), 2u);
}

// One handler per run: a second copy removes itself, but erases the stored settings first
// when its scene switches that on.
TEST_F(RewardedVideo, SecondCopyRemovesItselfAfterErasingWhenAsked) {
    MobileAdsHandler& first = start(AdsBehaviour::Watch);
    t->frames(1);
    platform::prefs::setInt("countLevelNum", 4);
    platform::Entity& copy = t->entity("Copy");
    copy.setActive(false); // created when it becomes active, with the field set
    copy.addComponent<MobileAdsHandler>().deletePrefs = true;
    copy.setActive(true);
    t->frames(1);
    EXPECT_EQ(MobileAdsHandler::instance.get(), &first);
    EXPECT_EQ(t->engine.world().find("Copy"), nullptr);
    EXPECT_EQ(platform::prefs::getInt("countLevelNum", 1), 1);
    // It survives scene loads.
    platform::scenes::load("Other");
    t->frames(2);
    EXPECT_EQ(MobileAdsHandler::instance.get(), &first);
}

} // namespace
