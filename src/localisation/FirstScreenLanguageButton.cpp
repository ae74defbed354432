/*
 * Settles the language index when created, applies its texts, then picks the matching flag; a
 * release loads the language scene.
 */
#include "localisation/FirstScreenLanguageButton.h"

#include "core/Constant_Init.h"
#include "localisation/ConstantStrings.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"

namespace game {

void FirstScreenLanguageButton::onCreated() {
    const int picked = platform::prefs::getInt("SelectedLang", -1);
    // -1 is the fallback for a missing key, so it means no language was picked.
    if (picked == -1)
        ConstantStrings::setSystemLanguage();
    else
        Constant_Init::SelectLanguage = picked;
    // Needed after both branches, which only set the index.
    ConstantStrings::setLanguageStrings(Constant_Init::SelectLanguage);

    const int lang = Constant_Init::SelectLanguage;
    auto* texture = entity().getComponent<platform::GUITexture>();
    // No language outside 0 to 7 is ever stored; the button then keeps the scene's picture.
    if (texture && lang >= 0 && lang < static_cast<int>(LanguageTexture.size()))
        texture->setTexture(LanguageTexture[static_cast<std::size_t>(lang)]);
}

void FirstScreenLanguageButton::onPointerRelease() {
    platform::scenes::load("Language");
}

} // namespace game
