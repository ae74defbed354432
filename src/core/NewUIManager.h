#pragma once
// The one persistent manager of the result canvas buttons, in the scene "Essential". It
// survives every scene load, removes any second copy of itself, and hides its buttons after
// each load; the result sequence of a level shows the fitting one through OnCompleted. After
// two failures in a row it also offers the skip by rewarded video.

#include "platform/gui/canvas.h"
#include "platform/scene/registry.h"

namespace game {

class NewUIManager : public platform::Component {
  public:
    platform::Ref<platform::Entity> continueButton;
    platform::Ref<platform::Entity> restartButton;
    platform::Ref<platform::CanvasButton> skipbutton;

    static inline platform::Ref<NewUIManager> instance;
    // Failed or time-up results since the last accomplished one or the last granted skip.
    static inline int deadCount = 0;

    static void describe(platform::Fields<NewUIManager>& f);
    void onCreated() override;
    void onSceneLoaded() override { DeactiveButtons(); }
    void onFirstFrame() override;
    void onDestroyed() override;

    // A result is fully on screen: continue after success, restart after failure, and from
    // the second failure in a row the skip, which can be pressed only if a video was ready.
    void OnCompleted(bool isCompleted);
    void Continue();
    void Restart();
    // Asks for the rewarded video; the mission status script skips the mission if it is
    // watched to the end.
    void SkipLevel();
    void DeactiveButtons();

  private:
    // The subscription to missionStatusCheck::OnCompleted, 0 while there is none.
    int completedToken_ = 0;
};

} // namespace game
