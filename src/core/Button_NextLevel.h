#pragma once
// The result screen's next-mission button: on release it shows the loading picture and caption
// and goes to the briefing of the next mission.

#include "core/NavigationButton.h"

namespace game {

class Button_NextLevel : public NavigationButton {
  public:
    platform::Ref<platform::GUITexture> LoadingScreen;
    platform::Ref<platform::GUIText> LoadingGUIText;

    static void describe(platform::Fields<Button_NextLevel>& f);
    void onFirstFrame() override;

  protected:
    void act() override;
};

} // namespace game
