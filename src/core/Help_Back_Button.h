#pragma once
// Back to the home scene (from the help page and the language picker).

#include "core/NavigationButton.h"

namespace game {

class Help_Back_Button : public NavigationButton {
  public:
    static void describe(platform::Fields<Help_Back_Button>& f) { describeGlow(f); }

  protected:
    void act() override;
};

} // namespace game
