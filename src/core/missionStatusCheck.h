#pragma once
// The level's clock, time limit and remaining-target counter: decides the outcome, shows it
// on the level's result canvas (the panel drops in, the word is typed letter by letter),
// stores the progress, sends the progression events and raises OnCompleted when the result
// is fully on screen. While it lives, a rewarded video watched to its end skips the mission.

#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/gui/canvas.h"
#include "platform/scene/registry.h"

#include <string>

namespace game {

class missionStatusCheck : public platform::Component {
  public:
    int EnemyCount = 0;
    platform::Ref<platform::Entity> missionAccomplished; // the result panel
    platform::Ref<platform::CanvasText> MissionText;
    platform::Ref<platform::CanvasText> TimeText;
    int timer = 10; // seconds
    platform::SoundClip TypingText;
    bool EnemyIdentification = false;
    float timerInput = 0;
    int flag = 0;
    int flag01 = 0;
    platform::Vec3 ActualScreenPosition{0};
    int leveNum = 0;

    // Shared with the rifle's bullets and the touch controls.
    static inline int EnemyDeadCount = 0;
    static inline bool gameOver = false;
    static inline platform::Ref<missionStatusCheck> thisInstance;
    // Raised with true (accomplished) or false when the result word is typed out.
    static inline platform::StaticEvent<bool> OnCompleted;

    static void describe(platform::Fields<missionStatusCheck>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onLateFrame() override;
    void onDestroyed() override;

  private:
    platform::Task TimeUpOutcome();
    platform::Task KillOutcome();
    // Switches the rifle off, brings the panel back down and lets it settle.
    platform::Task ShowResultPanel();
    platform::Task TypingEffect(std::string word, bool accomplished);
    void sendProgression(platform::ProgressionStatus status, const std::string& prefix) const;
    void StoreNextMission() const;
    // A rewarded video has closed: with its reward granted, the next mission is briefed.
    void SkipMission();

    bool missingSourceReported_ = false;
    int skipToken_ = 0; // the subscription to MobileAdsHandler::OnRewardVideoClosed
};

} // namespace game
