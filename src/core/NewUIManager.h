#pragma once
// The one persistent manager of the result canvas buttons, in the scene "Essential". It
// survives every scene load, removes any second copy of itself, and hides its buttons after
// each load; the result sequence of a level shows the fitting one through OnCompleted.

#include "platform/scene/registry.h"

namespace game {

class NewUIManager : public platform::Component {
  public:
    platform::Ref<platform::Entity> continueButton;
    platform::Ref<platform::Entity> restartButton;

    static inline platform::Ref<NewUIManager> instance;
    // Failed or time-up results since the last accomplished one.
    static inline int deadCount = 0;

    static void describe(platform::Fields<NewUIManager>& f);
    void onCreated() override;
    void onSceneLoaded() override { DeactiveButtons(); }
    void onFirstFrame() override;
    void onDestroyed() override;

    // A result is fully on screen: continue after success, restart after failure.
    void OnCompleted(bool isCompleted);
    void Continue();
    void Restart();
    void DeactiveButtons();

  private:
    // The subscription to missionStatusCheck::OnCompleted, 0 while there is none.
    int completedToken_ = 0;
};

} // namespace game
