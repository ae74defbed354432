#pragma once
// The one persistent script that talks to the advertising service: it keeps a rewarded
// video loaded (checking every INVOKE_REWARD_AD_TIME seconds of game time, so the check
// rests while the game is paused), shows it when the service bridge asks, turns the
// service's callbacks into the bridge's reward-video status and announces the end of every
// video through OnRewardVideoClosed. Progression events are sent only while it exists.

#include "platform/ads.h"
#include "platform/events.h"
#include "platform/scene/registry.h"

#include <array>
#include <string>

namespace game {

class MobileAdsHandler : public platform::Component {
  public:
    // The identifiers issued by the ad service come from the build configuration.
    static std::string configuredAppId();
    static std::string configuredRewardVideoId();

    std::string adId = configuredAppId();
    std::string rewardVideoId = configuredRewardVideoId();
    int INVOKE_REWARD_AD_TIME = 5; // seconds between two checks that a video is loaded
    platform::RewardedVideo* rewardBasedVideo =
        nullptr; // the service's; none until the first frame
    float _time = 0;
    bool deletePrefs = false; // development switch: erase the stored settings when created

    static inline platform::Ref<MobileAdsHandler> instance;
    // Raised when a rewarded video has closed, once the bridge's status is final.
    static inline platform::StaticEvent<> OnRewardVideoClosed;

    static void describe(platform::Fields<MobileAdsHandler>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

    void LoadRewardVideoAd();
    void ShowRewardVideoAd();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication() {}

  private:
    void subscribeCallbacks();

    // Subscriptions to the service's seven callbacks and to the bridge; 0 while there are none.
    std::array<int, 7> callbackTokens_{};
    int launchToken_ = 0;
};

} // namespace game
