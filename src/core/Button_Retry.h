#pragma once
// The result screen's retry button: on release it shows the loading picture and caption and
// loads the same level again.

#include "core/NavigationButton.h"

namespace game {

class Button_Retry : public NavigationButton {
  public:
    platform::Ref<platform::GUITexture> LoadingScreen;
    platform::Ref<platform::GUIText> LoadingGUIText;

    static void describe(platform::Fields<Button_Retry>& f);

  protected:
    void act() override;
};

} // namespace game
