#pragma once
// Hover feedback for a GUI-texture button: it shrinks toward its inset corner while the pointer
// is over it. Sizes are kept in whole pixels, so a fractional rest size is lost after a hover.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

namespace game {

class ZoomingGUIButtons : public platform::Component {
  public:
    float ConstantPercentage = 4;
    int height = 0;
    int width = 0;
    int ActualHeight = 0;
    int ActualWidth = 0;

    static void describe(platform::Fields<ZoomingGUIButtons>& f);

    void onFirstFrame() override;
    void onPointerEnter() override;
    void onPointerLeave() override;

  private:
    platform::GUITexture& texture() const;
};

} // namespace game
