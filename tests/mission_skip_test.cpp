// The skip by rewarded video: when the result-actions manager shows the skip button and
// whether it can be pressed, and what a closed video does to the mission in a level.

#include "core/NewUIManager.h"
#include "core/missionStatusCheck.h"
#include "missions/MissionStringSelection.h"
#include "platform/gui/canvas.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "services/JCBridge.h"
#include "services/MobileAdsHandler.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

namespace {
using game::JCBridge;
using game::missionStatusCheck;
using game::MobileAdsHandler;
using game::NewUIManager;
using game::RewardVideoStatus;
using platform::AdsBehaviour;

// An engine with "Essential" added and, when asked, a rewarded-video handler whose videos
// go as `behaviour`.
class Skip : public ::testing::Test {
  protected:
    void SetUp() override {
        NewUIManager::instance = nullptr;
        NewUIManager::deadCount = 0;
        MobileAdsHandler::instance = nullptr;
        missionStatusCheck::thisInstance = nullptr;
        JCBridge::rewardVideoStatus = RewardVideoStatus::none;
        game::MissionStringSelection::LevelSelection = 1;
    }
    void start(std::optional<AdsBehaviour> handler) {
        t.emplace(960, 640, testing_support::fixture("minimal"),
                  platform::DesktopAdsSettings{.behaviour = handler.value_or(AdsBehaviour::Watch)});
        if (handler)
            t->entity("Ads").addComponent<MobileAdsHandler>();
        t->engine.scenes().requestLoad("Essential", true);
        t->frames(1);
        ASSERT_TRUE(NewUIManager::instance);
    }
    platform::CanvasButton& skip() { return *NewUIManager::instance->skipbutton; }
    bool skipShown() { return skip().entity().activeSelf(); }

    std::optional<testing_support::TestEngine> t;
};

struct ButtonCase {
    std::string name;
    int failuresBefore;
    bool completed;
    std::optional<AdsBehaviour> handler; // none: no handler in the process
    bool shown, interactive;
};

class SkipButton : public Skip, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SkipButton, ShownFromTheSecondFailureInARowAndPressableOnlyWithAVideoReady) {
    const ButtonCase& c = GetParam();
    start(c.handler);
    t->frames(120); // a video has had time to load, or to fail
    NewUIManager::deadCount = c.failuresBefore;
    missionStatusCheck::OnCompleted.raise(c.completed);
    EXPECT_EQ(skipShown(), c.shown);
    if (c.shown) {
        EXPECT_EQ(skip().interactable, c.interactive);
        EXPECT_TRUE(NewUIManager::instance->restartButton->activeSelf()) << "beside restart";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkipButton,
    ::testing::Values(
        ButtonCase{"FirstFailure", 0, false, AdsBehaviour::Watch, false, false},
        ButtonCase{"SecondFailureWithAVideo", 1, false, AdsBehaviour::Watch, true, true},
        ButtonCase{"ThirdFailureWithAVideo", 2, false, AdsBehaviour::Watch, true, true},
        ButtonCase{"SecondFailureNoVideo", 1, false, AdsBehaviour::Fail, true, false},
        ButtonCase{"SecondFailureNoHandler", 1, false, std::nullopt, true, false},
        ButtonCase{"SuccessAfterTwoFailures", 2, true, AdsBehaviour::Watch, false, false}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

// The button's state is decided once, as it appears; the next scene load hides it.
TEST_F(Skip, AVideoThatLoadsLaterDoesNotEnableTheShownButton) {
    start(AdsBehaviour::Watch);
    NewUIManager::deadCount = 1;
    missionStatusCheck::OnCompleted.raise(false); // before the first load has reported
    ASSERT_TRUE(skipShown());
    EXPECT_FALSE(skip().interactable);
    t->frames(120);
    ASSERT_TRUE(MobileAdsHandler::instance->rewardBasedVideo->isLoaded());
    EXPECT_FALSE(skip().interactable);
    platform::scenes::load("Other");
    t->frames(2);
    EXPECT_FALSE(skipShown());
}

// --- The level's skip handler -----------------------------------------------------------------

struct SkipCase {
    std::string name;
    AdsBehaviour behaviour;
    int mission;
    int stored; // "LevelSelectionValue" afterwards; 0: not written
    bool briefed;
};

class SkipHandler : public Skip, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipHandler, AGrantedVideoStoresAndBriefsTheNextMissionAndOneClosedEarlyChangesNothing) {
    const SkipCase& c = GetParam();
    start(c.behaviour);
    game::MissionStringSelection::LevelSelection = c.mission;
    // Three levels one after another: only the living one's handler listens.
    for (int level = 0; level < 3; ++level) {
        platform::scenes::load("Other");
        t->frames(2);
        // Created, so subscribed, then kept still: it has no result canvas to run with.
        platform::Entity& status = t->entity("MissionStatus");
        status.addComponent<missionStatusCheck>();
        status.setActive(false);
    }
    t->frames(120);
    NewUIManager::deadCount = 2;
    missionStatusCheck::OnCompleted.raise(false);
    ASSERT_TRUE(skip().interactable);
    NewUIManager::instance->SkipLevel(); // the button's click, bound in the scene
    t->frames(7 * 60);
    EXPECT_EQ(platform::prefs::getInt("LevelSelectionValue", 0), c.stored);
    EXPECT_EQ(t->engine.scenes().currentName() == "Story_Target", c.briefed);
    EXPECT_EQ(NewUIManager::deadCount, c.briefed ? 0 : 3);
    if (!c.briefed) {
        EXPECT_TRUE(skipShown()) << "the result buttons stay";
        EXPECT_TRUE(NewUIManager::instance->restartButton->activeSelf());
        EXPECT_EQ(game::MissionStringSelection::LevelSelection, c.mission);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkipHandler,
    ::testing::Values(SkipCase{"Granted", AdsBehaviour::Watch, 5, 6, true},
                      SkipCase{"GrantedOnTheLastMission", AdsBehaviour::Watch, 25, 1, true},
                      SkipCase{"ClosedEarly", AdsBehaviour::Close, 5, 0, false}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

} // namespace
