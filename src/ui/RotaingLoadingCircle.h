#pragma once
// A scene loading indicator turning clockwise a fixed angle every frame, whatever the frame
// time or time scale, so it keeps turning during a pause.

#include "platform/scene/registry.h"

namespace game {

class RotaingLoadingCircle : public platform::Component {
  public:
    static constexpr float kDegreesPerFrame = -8;

    void onFrame() override;
};

} // namespace game
