/*
 * Keeps one handler alive across scenes and links the ad service's rewarded video to the bridge.
 * The first frame initializes the service, requests a video and subscribes to its callbacks and to
 * the bridge's launch event. From then on a timer requests a video whenever none is loaded, and a
 * launch shows the loaded one. The callbacks carry the bridge's status from opened, through
 * rewarded, to closed, where the final outcome is set and announced.
 */
#include "services/MobileAdsHandler.h"

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "services/JCBridge.h"

#include <sstream>
#include <utility>

#ifndef SNIPER_AD_APP_ID
#error "the build supplies SNIPER_AD_APP_ID, the application identifier of the ad service"
#endif
#ifndef SNIPER_AD_REWARDED_VIDEO_ID
#error "the build supplies SNIPER_AD_REWARDED_VIDEO_ID, the rewarded-video unit identifier"
#endif

namespace game {
namespace {

// An amount as the service gives it: 1, or 2.5.
std::string amountText(double amount) {
    // Default stream formatting drops trailing zeros, which std::to_string would keep as 1.000000.
    std::ostringstream out;
    out << amount;
    return out.str();
}

} // namespace

std::string MobileAdsHandler::configuredAppId() {
    return SNIPER_AD_APP_ID;
}

std::string MobileAdsHandler::configuredRewardVideoId() {
    return SNIPER_AD_REWARDED_VIDEO_ID;
}

void MobileAdsHandler::describe(platform::Fields<MobileAdsHandler>& f) {
    f.field("adId", &MobileAdsHandler::adId)
        .field("rewardVideoId", &MobileAdsHandler::rewardVideoId)
        .field("INVOKE_REWARD_AD_TIME", &MobileAdsHandler::INVOKE_REWARD_AD_TIME)
        .atLeast(0)
        .field("_time", &MobileAdsHandler::_time)
        .field("deletePrefs", &MobileAdsHandler::deletePrefs);
}

void MobileAdsHandler::onCreated() {
    // Even a copy that is about to remove itself erases them: the switch is per scene.
    if (deletePrefs)
        platform::prefs::deleteAll();
    // The first handler keeps its place; a later one destroys its own entity and never becomes the
    // instance.
    if (instance) {
        platform::scenes::destroy(entity());
        return;
    }
    instance = this;
    platform::scenes::dontDestroyOnLoad(entity());
}

void MobileAdsHandler::onFirstFrame() {
    // Without this check a duplicate would initialize the service again and subscribe a second set
    // of callbacks.
    if (!(instance == this))
        return; // a second copy on its way out
    auto& service = platform::ads::service();
    service.initialize(adId);
    // The load and show methods do nothing until this pointer is set, so it must come before the
    // first load.
    rewardBasedVideo = &service.rewardBasedVideo();
    LoadRewardVideoAd();
    subscribeCallbacks();
    launchToken_ = JCBridge::OnLaunchRewardVideoAd.subscribe([this] { ShowRewardVideoAd(); });
}

void MobileAdsHandler::subscribeCallbacks() {
    platform::RewardedVideo& v = *rewardBasedVideo;
    // The order here must match the indexes used in onDestroyed(), since each token belongs to the
    // event that issued it.
    callbackTokens_ = {
        v.onAdLoaded.subscribe([this] { HandleRewardBasedVideoLoaded(); }),
        v.onAdFailedToLoad.subscribe(
            [this](const std::string& message) { HandleRewardBasedVideoFailedToLoad(message); }),
        v.onAdOpening.subscribe([this] { HandleRewardBasedVideoOpened(); }),
        v.onAdStarted.subscribe([this] { HandleRewardBasedVideoStarted(); }),
        v.onAdRewarded.subscribe([this](const std::string& type, double amount) {
            HandleRewardBasedVideoRewarded(type, amount);
        }),
        v.onAdClosed.subscribe([this] { HandleRewardBasedVideoClosed(); }),
        v.onAdLeavingApplication.subscribe([this] { HandleRewardBasedVideoLeftApplication(); }),
    };
}

// The handler lives for the whole run; this matters when the engine itself goes (and in
// tests, which start several engines in one process).
void MobileAdsHandler::onDestroyed() {
    // The launch event is static and outlives this object, while its callback captures `this`;
    // left subscribed, it would call into a destroyed handler. The exchange zeroes the token so it
    // is released only once.
    if (launchToken_ != 0)
        JCBridge::OnLaunchRewardVideoAd.unsubscribe(std::exchange(launchToken_, 0));
    // A duplicate that never reached its subscriptions leaves here, with a null channel and zero
    // tokens.
    if (!rewardBasedVideo || callbackTokens_[0] == 0)
        return;
    platform::RewardedVideo& v = *rewardBasedVideo;
    v.onAdLoaded.unsubscribe(callbackTokens_[0]);
    v.onAdFailedToLoad.unsubscribe(callbackTokens_[1]);
    v.onAdOpening.unsubscribe(callbackTokens_[2]);
    v.onAdStarted.unsubscribe(callbackTokens_[3]);
    v.onAdRewarded.unsubscribe(callbackTokens_[4]);
    v.onAdClosed.unsubscribe(callbackTokens_[5]);
    v.onAdLeavingApplication.unsubscribe(callbackTokens_[6]);
    callbackTokens_ = {};
}

// Scaled time: while the game is paused the check rests.
void MobileAdsHandler::onFrame() {
    _time += platform::time::deltaTime();
    // The comparison is strict: with the default of 5, a sum of exactly 5 waits one more frame.
    // The timer restarts at 0, whether or not a load turns out to be needed.
    if (_time > static_cast<float>(INVOKE_REWARD_AD_TIME)) {
        _time = 0;
        LoadRewardVideoAd();
    }
}

// Before its first frame the handler has no channel to load on.
void MobileAdsHandler::LoadRewardVideoAd() {
    // An already loaded video is kept, so the periodic check costs no new request.
    if (!rewardBasedVideo || rewardBasedVideo->isLoaded())
        return;
    rewardBasedVideo->loadAd(platform::AdRequest{}, rewardVideoId);
}

void MobileAdsHandler::ShowRewardVideoAd() {
    // A launch with no video loaded is dropped, not queued: no status changes and no close event
    // follows from it.
    if (rewardBasedVideo && rewardBasedVideo->isLoaded())
        rewardBasedVideo->show();
}

void MobileAdsHandler::HandleRewardBasedVideoLoaded() {
    platform::log::dev("HandleRewardBasedVideoLoaded event received");
}

void MobileAdsHandler::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    platform::log::dev("HandleRewardBasedVideoFailedToLoad event received with message: " +
                       message);
}

void MobileAdsHandler::HandleRewardBasedVideoOpened() {
    // Clears the previous video's outcome, so an old giveReward is not read while this one is
    // open.
    JCBridge::rewardVideoStatus = RewardVideoStatus::none;
    platform::log::dev("HandleRewardBasedVideoOpened event received");
}

void MobileAdsHandler::HandleRewardBasedVideoStarted() {
    platform::log::dev("HandleRewardBasedVideoStarted event received");
}

void MobileAdsHandler::HandleRewardBasedVideoRewarded(const std::string& type, double amount) {
    // Only an intermediate state: the close handler turns it into giveReward, so the reward
    // callback has to arrive before the close.
    JCBridge::rewardVideoStatus = RewardVideoStatus::completeWatched;
    platform::log::dev("HandleRewardBasedVideoRewarded event received for " + amountText(amount) +
                       " " + type);
}

void MobileAdsHandler::HandleRewardBasedVideoClosed() {
    _time = 0; // the next reload check comes a full interval later
    // Anything but completeWatched counts as unrewarded. Opened, rewarded, closed ends in
    // giveReward; opened, closed goes from none to dontGiveReward.
    JCBridge::rewardVideoStatus = JCBridge::rewardVideoStatus == RewardVideoStatus::completeWatched
                                      ? RewardVideoStatus::giveReward
                                      : RewardVideoStatus::dontGiveReward;
    // Taken before the event is raised, so both log lines show this outcome even if a listener
    // changes the status.
    const std::string name(statusName(JCBridge::rewardVideoStatus));
    platform::log::dev("OnRewardVideoClosed " + name);
    OnRewardVideoClosed.raise();
    platform::log::dev("HandleRewardBasedVideoClosed event received " + name);
}

} // namespace game
