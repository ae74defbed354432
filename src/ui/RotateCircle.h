#pragma once
// A canvas loading indicator turning clockwise at 60 degrees per second of game time, so it
// slows and stops with the time scale.

#include "platform/gui/canvas.h"
#include "platform/scene/registry.h"

namespace game {

class RotateCircle : public platform::Component {
  public:
    static constexpr float kDegreesPerSecond = -60;

    platform::Ref<platform::CanvasRect> _rect;

    static void describe(platform::Fields<RotateCircle>& f) {
        f.field("_rect", &RotateCircle::_rect);
    }

    void onFirstFrame() override;
    void onFrame() override;
};

} // namespace game
