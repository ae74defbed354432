#pragma once
// The static bridge between the game's scripts and the platform services. The skip button
// asks it to launch a rewarded video without knowing the ad handler; the handler listens
// and records the video's outcome here, where the mission skip reads it. It also keeps the
// requests of a leaderboard and achievement service, which nothing consumes yet.

#include "platform/events.h"
#include "platform/scene/registry.h"
#include "services/RewardVideoStatus.h"

namespace game {

class JCBridge : public platform::Component {
  public:
    static inline RewardVideoStatus rewardVideoStatus = RewardVideoStatus::none;
    static inline platform::StaticEvent<> OnLaunchRewardVideoAd;
    static inline int lbNumber = 0;
    static inline int lbScore = 0;
    static inline bool lbLaunch = false;
    static inline bool achLaunch = false;

    // A bridge placed in a scene starts the leaderboard requests afresh; the video's status
    // is left as it is.
    void onCreated() override;

    static void LaunchRewardVideoAd() { OnLaunchRewardVideoAd.raise(); }
    static void SubmitScore(int leaderboard, int score) {
        lbNumber = leaderboard;
        lbScore = score;
    }
    static void LaunchLeaderboards() { lbLaunch = true; }
    static void LaunchAchievements() { achLaunch = true; }
};

} // namespace game
