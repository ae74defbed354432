#pragma once
// The home scene's language button: applies the stored pick (or the device language) each time
// the home scene is created, shows the active language's flag, and opens the picker.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class FirstScreenLanguageButton : public platform::Component {
  public:
    // Flag of each language, by language index.
    std::vector<platform::Picture> LanguageTexture;

    static void describe(platform::Fields<FirstScreenLanguageButton>& f) {
        f.field("LanguageTexture", &FirstScreenLanguageButton::LanguageTexture);
    }
    void onCreated() override;
    void onPointerRelease() override;
};

} // namespace game
