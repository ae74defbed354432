#pragma once
// The outcome of the current or last rewarded video, as the ad handler records it and the
// mission skip reads it.

#include <string_view>

namespace game {

enum class RewardVideoStatus {
    none = 0,            // a video has just opened, or none has run yet
    completeWatched = 1, // the open video has granted its reward
    inCompleteWatched = 2,
    giveReward = 3,     // closed after granting its reward: the player earns the skip
    dontGiveReward = 4, // closed without granting it
};

// The status's name as the log lines write it ("giveReward").
constexpr std::string_view statusName(RewardVideoStatus status) {
    switch (status) {
    case RewardVideoStatus::none:
        return "none";
    case RewardVideoStatus::completeWatched:
        return "completeWatched";
    case RewardVideoStatus::inCompleteWatched:
        return "inCompleteWatched";
    case RewardVideoStatus::giveReward:
        return "giveReward";
    case RewardVideoStatus::dontGiveReward:
        return "dontGiveReward";
    }
    return "none";
}

} // namespace game
