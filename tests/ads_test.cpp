// The desktop advertising provider: a load takes a moment of real time; each viewer
// behaviour (watched to the end, closed early, never loaded, the player at the close button)
// gives its callbacks in order; the video screen covers the game and keeps its pointer.

#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/gui/canvas.h"
#include "platform/scene/content.h"
#include "platform/scene/entity.h"
#include "support/named_cases.h"
#include "support/test_engine.h"
#include "support/trace_capture.h"

#include <gtest/gtest.h>

namespace {
using namespace platform;

constexpr Vec2 kScreen{960, 640};
constexpr double kFrame = 1.0 / 60.0;

// The callbacks of one video channel, as words in the order they came.
struct Recorder {
    explicit Recorder(RewardedVideo& v) {
        v.onAdLoaded.subscribe([this] { heard.push_back("loaded"); });
        v.onAdFailedToLoad.subscribe([this](const std::string& m) {
            heard.push_back("failed");
            message = m;
        });
        v.onAdOpening.subscribe([this] { heard.push_back("opening"); });
        v.onAdStarted.subscribe([this] { heard.push_back("started"); });
        v.onAdRewarded.subscribe([this](const std::string& type, double amount) {
            heard.push_back("rewarded " + type + " " + std::to_string(static_cast<int>(amount)));
        });
        v.onAdClosed.subscribe([this] { heard.push_back("closed"); });
    }
    std::vector<std::string> heard;
    std::string message;
};

// Runs the provider alone for `seconds` of real time in frames of kFrame, with `input`.
void play(Ads& ads, Input& input, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
        input.sample(static_cast<int>(kScreen.y));
        ads.advance(kFrame, input, kScreen);
    }
}

struct Behaviour {
    std::string name;
    AdsBehaviour behaviour;
    std::vector<std::string> heard; // from the load to the end of the video
    double closedAfter;             // real seconds of play before "closed"; 0 when never shown
};

class DesktopProvider : public ::testing::TestWithParam<Behaviour> {};

TEST_P(DesktopProvider, LoadsAfterAMomentAndPlaysTheVideoAsTheViewerBehaves) {
    const Behaviour& c = GetParam();
    Ads ads({.behaviour = c.behaviour});
    ads.initialize("app");
    Input input;
    Recorder heard(ads.rewardBasedVideo());
    ads.rewardBasedVideo().loadAd({}, "unit");
    play(ads, input, 1.4);
    EXPECT_TRUE(heard.heard.empty()) << "a load takes its moment";
    play(ads, input, 0.2);
    ads.rewardBasedVideo().show();
    EXPECT_EQ(ads.coversScreen(), c.closedAfter > 0);
    play(ads, input, c.closedAfter > 0 ? c.closedAfter - 0.05 : 10);
    EXPECT_EQ(ads.coversScreen(), c.closedAfter > 0) << "still playing just before it closes";
    play(ads, input, 0.1);
    EXPECT_FALSE(ads.coversScreen());
    EXPECT_EQ(heard.heard, c.heard);
    EXPECT_FALSE(ads.rewardBasedVideo().isLoaded()) << "a video is shown once";
}

INSTANTIATE_TEST_SUITE_P(
    Behaviours, DesktopProvider,
    ::testing::Values(Behaviour{"watch",
                                AdsBehaviour::Watch,
                                {"loaded", "opening", "started", "rewarded skip 1", "closed"},
                                5.0 + kFrame},
                      Behaviour{"close",
                                AdsBehaviour::Close,
                                {"loaded", "opening", "started", "closed"},
                                2.0 + kFrame},
                      Behaviour{"fail", AdsBehaviour::Fail, {"failed"}, 0},
                      Behaviour{"player_waits",
                                AdsBehaviour::Player,
                                {"loaded", "opening", "started", "rewarded skip 1", "closed"},
                                5.0 + kFrame}),
    [](const auto& caseInfo) { return caseInfo.param.name; });

TEST(DesktopProviderFailures, AFailedLoadSaysWhyAndTheNextRequestTriesAgain) {
    Ads ads({.behaviour = AdsBehaviour::Fail});
    Input input;
    Recorder heard(ads.rewardBasedVideo());
    ads.rewardBasedVideo().loadAd({}, "unit");
    play(ads, input, 2);
    EXPECT_EQ(heard.message, "the advertising service is not initialised");
    ads.initialize("app");
    ads.rewardBasedVideo().loadAd({}, "");
    play(ads, input, 2);
    EXPECT_EQ(heard.message, "no rewarded-video unit identifier was given");
    ads.rewardBasedVideo().loadAd({}, "unit");
    play(ads, input, 2);
    EXPECT_EQ(heard.message, "No fill: the desktop provider has no video to offer");
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"failed", "failed", "failed"}));
}

TEST(DesktopProviderShow, ShowWithNothingLoadedDoesNothingAndASecondLoadWaitsForTheFirst) {
    Ads ads({.behaviour = AdsBehaviour::Watch});
    ads.initialize("app");
    Input input;
    Recorder heard(ads.rewardBasedVideo());
    ads.rewardBasedVideo().show();
    play(ads, input, 1);
    EXPECT_FALSE(ads.coversScreen());
    ads.rewardBasedVideo().loadAd({}, "unit");
    play(ads, input, 1);
    ads.rewardBasedVideo().loadAd({}, "unit"); // already loading: no second video
    play(ads, input, 2);
    EXPECT_EQ(heard.heard, (std::vector<std::string>{"loaded"}));
}

// The player at the screen (no --ads): a press and release on the close button ends the
// video without the reward; one elsewhere, or in a behaviour the command line chose, does not.
class PlayerAtTheCloseButton : public ::testing::Test {
  protected:
    void start(AdsBehaviour behaviour) {
        ads = std::make_unique<Ads>(DesktopAdsSettings{.behaviour = behaviour});
        ads->initialize("app");
        heard.emplace(ads->rewardBasedVideo());
        ads->rewardBasedVideo().loadAd({}, "unit");
        play(*ads, input, 1.6);
        ads->rewardBasedVideo().show();
        play(*ads, input, 1);
    }
    void tapAt(Vec2 yDown) {
        using T = InputEvent::Type;
        input.queue({T::Move, 0, yDown, {}, false});
        input.queue({T::Down, 0, yDown, {}, false});
        input.queue({T::Up, 0, yDown, {}, false});
        play(*ads, input, 2 * kFrame);
    }
    std::unique_ptr<Ads> ads;
    Input input;
    std::optional<Recorder> heard;
};

TEST_F(PlayerAtTheCloseButton, ClosesEarlyWithoutTheReward) {
    start(AdsBehaviour::Player);
    tapAt({kScreen.x / 2, kScreen.y / 2}); // on the clip: nothing
    EXPECT_TRUE(ads->coversScreen());
    tapAt(Ads::closeButtonRect(kScreen).centre());
    EXPECT_FALSE(ads->coversScreen());
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"loaded", "opening", "started", "closed"}));
}

TEST_F(PlayerAtTheCloseButton, IsNotThePlayersWhenTheCommandLineChose) {
    start(AdsBehaviour::Watch);
    tapAt(Ads::closeButtonRect(kScreen).centre());
    EXPECT_TRUE(ads->coversScreen());
}

// The video screen: drawn from pictures the game has, with a countdown of whole seconds and
// the close button in the top-right corner, inside the screen at every shape.
TEST(VideoScreen, CountsDownOverTheGamesOwnPicturesAtEveryScreenShape) {
    ContentLibrary library(SNIPER_CONTENT_DIR);
    for (const Vec2 size : {Vec2{1920, 1080}, Vec2{1024, 768}, Vec2{2520, 1080}}) {
        Ads ads({.behaviour = AdsBehaviour::Player});
        ads.initialize("app");
        Input input;
        EXPECT_TRUE(ads.screen(size).empty());
        ads.rewardBasedVideo().loadAd({}, "unit");
        play(ads, input, 1.6);
        ads.rewardBasedVideo().show();
        std::vector<std::string> countdowns;
        // Every tenth of a second until just before the end.
        for (int step = 0; step < 49; ++step) {
            play(ads, input, 0.1);
            const auto elements = ads.screen(size);
            ASSERT_FALSE(elements.empty());
            EXPECT_EQ(elements.front().rect, (Rect{0, 0, size.x, size.y})) << "covers it all";
            const Rect clip = elements[1].rect;
            ASSERT_EQ(elements[1].name, "RewardVideo.Clip");
            for (const GuiElement& e : elements) {
                // The clip's pictures stay inside its frame.
                if (e.name == "RewardVideo.Target" || e.name == "RewardVideo.Scope" ||
                    e.name == "RewardVideo.Title") {
                    EXPECT_GE(e.rect.x, clip.x - 0.5f) << e.name << " at step " << step;
                    EXPECT_GE(e.rect.y, clip.y - 0.5f) << e.name << " at step " << step;
                    EXPECT_LE(e.rect.x + e.rect.width, clip.x + clip.width + 0.5f) << e.name;
                    EXPECT_LE(e.rect.y + e.rect.height, clip.y + clip.height + 0.5f) << e.name;
                }
                if (!e.picture.empty()) {
                    EXPECT_TRUE(library.hasAsset("picture", e.picture)) << e.picture;
                }
                EXPECT_GE(e.rect.x, 0) << e.name;
                EXPECT_LE(e.rect.x + e.rect.width, size.x + 0.5f) << e.name;
                if (e.name == "RewardVideo.Countdown") {
                    if (countdowns.empty() || countdowns.back() != e.text)
                        countdowns.push_back(e.text);
                }
                if (e.name == "RewardVideo.CloseButton") {
                    EXPECT_TRUE(e.interactive);
                    EXPECT_EQ(e.rect, Ads::closeButtonRect(size));
                }
            }
        }
        EXPECT_EQ(countdowns, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    }
}

// The target of the canvas button beneath the video.
class Clicker : public Component {
  public:
    int presses = 0;
    void Press() { ++presses; }
    static void describe(Fields<Clicker>& f) { f.operation("Press", &Clicker::Press); }
};

// In the engine: while the video is up a canvas button beneath it is not clicked, not even
// by the tap that closes the video.
TEST(VideoScreenInTheEngine, KeepsThePointerFromTheGameBeneath) {
    EngineOptions options;
    options.contentDir = testing_support::fixture("minimal");
    options.ads.behaviour = AdsBehaviour::Player;
    Engine engine(options, [](ComponentRegistry& r) { r.add<Clicker>("Clicker"); });
    const auto frames = [&engine](int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(kFrame);
    };
    const auto tap = [&](Vec2 at) {
        using T = InputEvent::Type;
        engine.input().queue({T::Move, 0, at, {}, false});
        engine.input().queue({T::Down, 0, at, {}, false});
        engine.input().queue({T::Up, 0, at, {}, false});
        frames(3);
    };
    Entity& target = engine.world().createEntity("Target");
    Clicker& clicker = target.addComponent<Clicker>();
    Entity& canvas = engine.world().createEntity("Canvas");
    canvas.addComponent<Canvas>();
    Entity& b = engine.world().createEntity("Button", &canvas);
    b.addComponent<CanvasRect>().size = {960, 640}; // the whole screen
    b.addComponent<CanvasButton>().onClick.push_back({Ref<Entity>(target), "Clicker.Press"});
    frames(1);
    tap({480, 320});
    ASSERT_EQ(clicker.presses, 1);

    Ads& ads = engine.ads();
    ads.initialize("app");
    ads.rewardBasedVideo().loadAd({}, "unit");
    frames(100);
    ads.rewardBasedVideo().show();
    frames(2);
    EXPECT_EQ(engine.gui().frame().back().name, "RewardVideo.CloseButton") << "drawn on top";
    tap({480, 320});
    tap(Ads::closeButtonRect(kScreen).centre());
    EXPECT_FALSE(ads.coversScreen());
    EXPECT_EQ(clicker.presses, 1);
    tap({480, 320});
    EXPECT_EQ(clicker.presses, 2) << "the game has its pointer back";
}

} // namespace
