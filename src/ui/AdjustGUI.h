#pragma once
// Adapts the scene's GUI textures and GUI texts, laid out for a 480 x 320 screen, to the real
// screen once when the scene is created, then removes itself; its two factors stay readable
// for scripts that place elements later.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class AdjustGUI : public platform::Component {
  public:
    static constexpr float kReferenceWidth = 480;
    static constexpr float kReferenceHeight = 320;
    // From this width factor on, texts get the big fonts.
    static constexpr float kBigFontFrom = 1.5f;

    std::vector<platform::Ref<platform::GUITexture>> TextureArray;
    std::vector<platform::Ref<platform::GUIText>> TextArray1;
    std::vector<platform::Ref<platform::GUIText>> TextArray2;
    platform::Font BigFont1;
    platform::Font BigFont2;
    float wmult = 0;
    float hmult = 0;

    static void describe(platform::Fields<AdjustGUI>& f);

    // Runs before any script of the scene has its first frame, so they see adapted layouts.
    void onCreated() override;

  private:
    void adaptTexts(const std::vector<platform::Ref<platform::GUIText>>& texts,
                    const platform::Font& bigFont) const;
};

} // namespace game
