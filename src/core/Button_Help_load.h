#pragma once
// To the help page.

#include "core/NavigationButton.h"

namespace game {

class Button_Help_load : public NavigationButton {
  public:
    static void describe(platform::Fields<Button_Help_load>& f) { describeGlow(f); }

  protected:
    void act() override;
};

} // namespace game
