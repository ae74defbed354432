#pragma once
// One language button of the picker: picking applies and stores the language at once, moves
// the shared highlight frame onto the button and retitles the picker.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

namespace game {

class LanguageSceneButtonGlow : public platform::Component {
  public:
    platform::Ref<platform::GUITexture> GlowButton;  // the one highlight frame of the picker
    int MyNumber = 1;                                // this button's language index
    platform::Ref<platform::GUIText> SelectLangText; // the picker's title

    static void describe(platform::Fields<LanguageSceneButtonGlow>& f) {
        f.field("GlowButton", &LanguageSceneButtonGlow::GlowButton)
            .field("MyNumber", &LanguageSceneButtonGlow::MyNumber)
            .atLeast(0)
            .field("SelectLangText", &LanguageSceneButtonGlow::SelectLangText);
    }
    void onFirstFrame() override;
    void onPointerRelease() override;

  private:
    // The highlight takes this button's x and y and keeps its own size.
    void moveHighlightHere();
};

} // namespace game
