#pragma once
// Touch feedback for a GUI-texture button: it shrinks about its centre while pressed and
// returns to its rest size and picture when released over it or left.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

namespace game {

class ButtonPress : public platform::Component {
  public:
    platform::Picture normalTexture;
    float ConstantPercentage = 5.5f;
    float height = 0;
    float width = 0;
    float ActualHeight = 0;
    float ActualWidth = 0;
    float ActualX = 0;
    float ActualY = 0;

    static void describe(platform::Fields<ButtonPress>& f);

    // The rest inset is taken here, after the screen adaptation done when the scene was created.
    void onFirstFrame() override;
    void onPointerPress() override;
    void onPointerReleaseOver() override { restore(); }
    void onPointerLeave() override { restore(); }

  private:
    void restore();
    platform::GUITexture& texture() const;
};

} // namespace game
