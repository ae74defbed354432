#pragma once
// Spins the fire button's muzzle-flash picture: a fixed turn per frame, whatever the frame
// time, so the flash looks different on every frame it shows.

#include "platform/scene/registry.h"

namespace game {

class bulletFireRotate : public platform::Component {
  public:
    static constexpr float kDegreesPerFrame = 1000;

    void onFrame() override;
};

} // namespace game
