#pragma once
// The level's pause button: on release it keeps the time scale in force, brings the game to a
// near standstill and opens the pause menu (backdrop, pulsing resume button, restart, home and
// the pause word). The resume button (resumeButtonMain) undoes it. On the desktop, Escape
// presses it while it is shown.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"
#include "ui/EnablingGUITextsReason.h"

#include <vector>

namespace game {

class pauseScript : public platform::Component {
  public:
    // Game time nearly stops: 100 s of real time pass as 0.01 s.
    static constexpr float kPauseTimeScale = 0.0001f;
    // The menu switches this long after the release (game seconds, before the standstill).
    static constexpr float kMenuSwitchSeconds = 0.001f;
    // The pulse's phases in game seconds: 0.05 s and 0.5 s of real time while paused.
    static constexpr float kPulseShrunkSeconds = 0.000005f;
    static constexpr float kPulseNormalSeconds = 0.00005f;
    // The desktop's key for the pause and resume buttons.
    static constexpr const char* kKey = "Escape";

    platform::Ref<platform::GUITexture> pauseScreen;
    platform::Ref<platform::GUITexture> ResumeButton;
    platform::Ref<platform::GUITexture> RestartButton;
    platform::Ref<platform::GUITexture> HomeButton;
    // [0] shows while pressed, [1] at rest.
    std::vector<platform::Picture> GuiTextureGlow;
    platform::Ref<EnablingGUITextsReason> EnablingGUITextsReasonScript;
    float TimeScaleBackUp = 0;
    float ConstantPercentage = 10;
    float ValueOfX = 0;
    float ValueOfY = 0;
    float ActualWidth = 0;
    float ActualHeight = 0;
    float width = 0;
    float height = 0;

    static void describe(platform::Fields<pauseScript>& f);
    void onFirstFrame() override;
    void onFrame() override;
    void onPointerPress() override;
    void onPointerRelease() override;
    // The pause button's own GUI texture; a pause button without one is a scene error.
    platform::GUITexture& texture() const;
    // The level's result is on screen: the button goes for good, so the game cannot be paused
    // over the result, and a resume from a menu opened just before does not bring it back.
    void OnMissionEnded();
    bool hasMissionEnded() const { return missionEnded_; }
    // OnMissionEnded() on the world's pause button, if the level has one.
    static void OnMissionEndedIn(const platform::World& world);

  private:
    platform::Task Pause();
    platform::Task Pulse();
    void showPicture(std::size_t index) const;
    // A release while the menu is about to open is not a second pause.
    bool pausing_ = false;
    bool missionEnded_ = false;
};

} // namespace game
