#pragma once
// To the home scene from anywhere, at normal speed again (it undoes a pause or
// slow motion).

#include "core/NavigationButton.h"

namespace game {

class Button_Home : public NavigationButton {
  public:
    static void describe(platform::Fields<Button_Home>& f) { describeGlow(f); }

  protected:
    void act() override;
};

} // namespace game
