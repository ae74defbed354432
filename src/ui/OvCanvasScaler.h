#pragma once
// Adapts the direct children of a canvas, laid out for a reference resolution, to the real
// screen once when created: it scales them, then keeps the elements on each side of the centre
// at the same relative distance from the screen edge as in the reference layout.

#include "platform/gui/canvas.h"
#include "platform/scene/registry.h"

#include <array>

namespace game {

enum class UiScaleMode { MatchWidth = 0, MatchHeight = 1, Stretch = 2 };

} // namespace game

namespace platform {
template <> struct EnumNames<game::UiScaleMode> {
    static constexpr std::array<const char*, 3> names{"MatchWidth", "MatchHeight", "Stretch"};
};
} // namespace platform

namespace game {

class OvCanvasScaler : public platform::Component {
  public:
    UiScaleMode UI_SCALE_MODE = UiScaleMode::MatchWidth;
    platform::Vec2 referenceResolution{0};
    float wmult = 0;
    float hmult = 0;
    float usedmult = 0;
    float oldHighest = 0;
    float oldLowest = 0;
    float newHighest = 0;
    float newLowest = 0;
    float highGapPercent = 0;
    float lowGapPercent = 0;
    float topVar = 0;
    float bottomVar = 0;

    static void describe(platform::Fields<OvCanvasScaler>& f);

    void onCreated() override;

  private:
    void chooseFactors();
    void scaleChild(platform::Entity& child, platform::CanvasRect& rect);
    void computeShifts();
    void shiftChild(platform::CanvasRect& rect) const;
};

} // namespace game
