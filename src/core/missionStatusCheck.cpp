/*
 * Runs a level from its first frame to its result. Each late frame updates the countdown and tests
 * for time-up or for no enemies left; either one starts an outcome sequence that brings down the
 * result panel, types the verdict and sends a progression event. When the last letter is typed,
 * OnCompleted is raised, and NewUIManager answers it by showing its buttons. Success stores the
 * next mission, while a watched reward video skips ahead through SkipMission. The flags flag and
 * flag01 keep each outcome from starting twice.
 */
#include "core/missionStatusCheck.h"

#include "core/CheckEssential.h"
#include "core/NewUIManager.h"
#include "core/pauseScript.h"
#include "missions/MissionStringSelection.h"
#include "platform/gui/screen.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "services/JCBridge.h"
#include "services/MobileAdsHandler.h"
#include "sniper/Gun.h"

#include <cmath>
#include <utility>

namespace game {
namespace {

// A next number of 26 stores mission 1 instead.
constexpr int kLastMission = 25;
constexpr float kPanelMoveSeconds = 0.1f;
constexpr double kPanelSettleSeconds = 0.5;
constexpr double kKillOutcomeDelay = 1.0;
constexpr double kSecondsPerLetter = 0.1;
// The level clock sums frame times; without a margin a whole second can read as 9.999...
constexpr double kClockEpsilon = 1e-6;

// Result panels and texts are canvas elements: they sit at their CanvasRect.
platform::CanvasRect& rectOf(const platform::Entity& e) {
    auto* rect = e.getComponent<platform::CanvasRect>();
    if (!rect)
        throw platform::MissingReference(e.path() + " has no CanvasRect");
    return *rect;
}

const char* boolText(bool value) {
    return value ? "True" : "False";
}

} // namespace

void missionStatusCheck::describe(platform::Fields<missionStatusCheck>& f) {
    f.field("EnemyCount", &missionStatusCheck::EnemyCount)
        .atLeast(0)
        .field("missionAccomplished", &missionStatusCheck::missionAccomplished)
        .field("MissionText", &missionStatusCheck::MissionText)
        .field("TimeText", &missionStatusCheck::TimeText)
        .field("timer", &missionStatusCheck::timer)
        .atLeast(0)
        .field("TypingText", &missionStatusCheck::TypingText)
        .field("EnemyIdentification", &missionStatusCheck::EnemyIdentification)
        .field("timerInput", &missionStatusCheck::timerInput)
        .field("flag", &missionStatusCheck::flag)
        .field("flag01", &missionStatusCheck::flag01)
        .field("ActualScreenPosition", &missionStatusCheck::ActualScreenPosition)
        .field("leveNum", &missionStatusCheck::leveNum);
}

void missionStatusCheck::onCreated() {
    thisInstance = this;
    // Must be read before the first frame, whose start event carries this number; with nothing
    // stored it is 1.
    leveNum = platform::prefs::getInt("countLevelNum", 1);
    CheckEssential::addEssentialIfMissing();
    platform::log::dev("startLevel_ " + std::to_string(leveNum));
    skipToken_ = MobileAdsHandler::OnRewardVideoClosed.subscribe([this] { SkipMission(); });
}

// One level, one subscription: a granted video advances the mission by exactly one.
void missionStatusCheck::onDestroyed() {
    if (skipToken_ != 0)
        MobileAdsHandler::OnRewardVideoClosed.unsubscribe(std::exchange(skipToken_, 0));
}

void missionStatusCheck::onFirstFrame() {
    sendProgression(platform::ProgressionStatus::Start, "Start_Level_");
    rectOf(MissionText->entity()).anchoredPosition.x = 98;
    gameOver = false;
    // Holds the enemies still to be dealt with, despite its name: it starts at EnemyCount, and the
    // kill outcome begins once it is 0 or less.
    EnemyDeadCount = EnemyCount;
    flag = 0;
    flag01 = 0;
    // Kept out of sight above the screen until an outcome brings it down.
    auto& panel = rectOf(*missionAccomplished);
    // The resting place must be saved before the shift, as ShowResultPanel moves the panel back to
    // it. With y 20 and a screen height of 720, the panel waits at y 740.
    ActualScreenPosition = {panel.anchoredPosition, 0};
    panel.anchoredPosition.y += static_cast<float>(platform::screen::height());
}

void missionStatusCheck::onLateFrame() {
    timerInput =
        static_cast<float>(std::floor(platform::time::timeSinceLevelLoad() + kClockEpsilon));
    // The clock counts whole seconds: with timer 60 and 9.9999995 seconds passed, the margin lifts
    // the floor to 10 and the text shows 50.
    const int secondsLeft = timer - static_cast<int>(timerInput);
    TimeText->text = "Time: " + std::to_string(secondsLeft);

    // The time test comes first: a last kill in the same frame starts its outcome in the next
    // late frame, after the time-up one.
    if (timerInput >= static_cast<float>(timer) && flag01 == 0) {
        flag01 = 1;
        platform::log::dev("yes u did");
        startSequence(TimeUpOutcome());
        return;
    }
    if (EnemyDeadCount <= 0 && flag == 0) {
        flag = 1;
        // Setting flag01 too keeps the clock from starting a time-up outcome once the kill outcome
        // has begun.
        flag01 = 1;
        platform::log::dev("u not");
        startSequence(KillOutcome());
    }
}

platform::Task missionStatusCheck::TimeUpOutcome() {
    co_await ShowResultPanel();
    // Started rather than awaited, so gameOver and the event do not wait for the letters.
    startSequence(TypingEffect("Time Up", false));
    gameOver = true;
    sendProgression(platform::ProgressionStatus::Fail, "TimeOver_Level_");
}

platform::Task missionStatusCheck::KillOutcome() {
    // Decided now: hits during the delay do not change the result.
    const bool accomplished = EnemyIdentification;
    // The verdict starts about 1.5 seconds after the last kill: this delay of 1.0 plus the 0.5
    // that ShowResultPanel waits.
    co_await platform::wait(kKillOutcomeDelay);
    co_await ShowResultPanel();
    if (accomplished) {
        startSequence(TypingEffect("Mission Accomplished", true));
        sendProgression(platform::ProgressionStatus::Complete, "Completed_Level_");
        StoreNextMission();
    } else {
        startSequence(TypingEffect("Mission Failed", false));
        sendProgression(platform::ProgressionStatus::Fail, "Failed_Level_");
    }
    gameOver = true;
}

platform::Task missionStatusCheck::ShowResultPanel() {
    pauseScript::OnMissionEndedIn(entity().world());
    // A level may have no gun, in which case this step is skipped.
    if (Gun* gun = Gun::thisInstance.get()) {
        gun->Active = false;
        platform::log::dev(std::string("gun") + boolText(gun->Active));
    }
    // The tween runs on its own and could outlast the panel, so it holds a reference and checks it
    // on each step.
    platform::Ref<platform::CanvasRect> panel(rectOf(*missionAccomplished));
    const platform::Vec2 from = panel->anchoredPosition;
    const platform::Vec2 to{ActualScreenPosition.x, ActualScreenPosition.y};
    platform::tween::tweens().value(0, 1, kPanelMoveSeconds, platform::Ease::EaseOutSine,
                                    [panel, from, to](float k) {
                                        if (auto* rect = panel.get())
                                            rect->anchoredPosition = glm::mix(from, to, k);
                                    });
    // Longer than the 0.1 second slide, so the panel is at rest before a caller starts typing.
    co_await platform::wait(kPanelSettleSeconds);
}

// Shows one more letter per step and raises OnCompleted after the last wait. "Mission
// Accomplished" has 20 letters, so the result buttons come about 2 seconds after typing starts;
// "Time Up" takes about 0.7.
platform::Task missionStatusCheck::TypingEffect(std::string word, bool accomplished) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        MissionText->text = word.substr(0, i + 1);
        co_await platform::wait(kSecondsPerLetter);
        if (const auto* source = entity().getComponent<platform::AudioSource>()) {
            // The sound is optional: without an AudioSource the typing goes on, and the error is
            // logged once instead of for every letter.
            source->playOneShot(TypingText);
        } else if (!missingSourceReported_) {
            missingSourceReported_ = true;
            platform::log::error("missionStatusCheck on " + entity().path() +
                                 " has no AudioSource for its typing sound");
        }
    }
    platform::log::dev(std::string("continue_buttonEnabled_ ") + boolText(accomplished));
    // Raised last so that listeners show their buttons only when the whole verdict can be read.
    OnCompleted.raise(accomplished);
}

// Progression events belong to the advertising session: none without its handler.
void missionStatusCheck::sendProgression(platform::ProgressionStatus status,
                                         const std::string& prefix) const {
    if (MobileAdsHandler::instance)
        platform::analytics::progression(status, prefix + std::to_string(leveNum));
}

void missionStatusCheck::SkipMission() {
    // The event reports that the video closed, not that it was watched, so the status decides
    // whether the skip is granted.
    if (JCBridge::rewardVideoStatus != RewardVideoStatus::giveReward)
        return; // closed early: the result and its buttons stay as they are
    // The number in memory and the stored one part after the last mission: LevelSelection keeps 26
    // while "LevelSelectionValue" becomes 1.
    const int next = MissionStringSelection::LevelSelection =
        platform::nextCount(MissionStringSelection::LevelSelection);
    if (next > kLastMission) {
        platform::prefs::setInt("LevelSelectionValue", 1);
    } else {
        platform::prefs::setInt("LevelSelectionValue", next);
        platform::log::dev("MissionStringSelection.LevelSelection = " + std::to_string(next));
    }
    platform::scenes::load("Story_Target");
    // A granted skip ends the run of failures, so the manager offers the next skip only after two
    // new ones.
    NewUIManager::deadCount = 0;
}

// After the last mission the stored choice wraps to the first; the current number stays
// past the end in memory.
void missionStatusCheck::StoreNextMission() const {
    const int next = MissionStringSelection::LevelSelection =
        platform::nextCount(MissionStringSelection::LevelSelection);
    if (next <= kLastMission) {
        platform::prefs::setInt("LevelSelectionValue", next);
        platform::log::dev("MissionStringSelection.LevelSelection = " + std::to_string(next));
    } else {
        platform::prefs::setInt("LevelSelectionValue", 1);
    }
    // Unlike the stored mission choice, this count does not return to 1 after mission 25. It
    // becomes leveNum when the next level is created and so numbers that level's progression
    // events.
    platform::prefs::setInt("countLevelNum",
                            platform::nextCount(platform::prefs::getInt("countLevelNum", 1)));
}

} // namespace game
