#pragma once
// The simple navigation buttons: press plays the button sound and shows the glow picture;
// release shows the normal picture and then acts at once.

#include "core/GlowButton.h"

namespace game {

class NavigationButton : public GlowButton {
  public:
    void onPointerPress() override;
    void onPointerRelease() override;

  protected:
    virtual void act() = 0;
};

} // namespace game
