/*
 * Keeps the picker's highlight, title and stored choice in step through the shared
 * Constant_Init::SelectLanguage, which a button compares with its own MyNumber on the first frame
 * and overwrites with it on a release.
 */
#include "localisation/LanguageSceneButtonGlow.h"

#include "core/Constant_Init.h"
#include "localisation/ConstantStrings.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"

namespace game {

void LanguageSceneButtonGlow::onFirstFrame() {
    SelectLangText->text = ConstantStrings::selectLanguage;
    if (MyNumber == Constant_Init::SelectLanguage)
        moveHighlightHere();
}

void LanguageSceneButtonGlow::onPointerRelease() {
    // Comes first because it throws when the button has no GUITexture; the language is then
    // neither applied nor stored.
    moveHighlightHere();
    Constant_Init::SelectLanguage = MyNumber;
    ConstantStrings::setLanguageStrings(Constant_Init::SelectLanguage);
    platform::prefs::setInt("SelectedLang", Constant_Init::SelectLanguage);
    // Must follow setLanguageStrings, or the title would keep the previous language's text.
    SelectLangText->text = ConstantStrings::selectLanguage;
}

void LanguageSceneButtonGlow::moveHighlightHere() {
    const auto* own = entity().getComponent<platform::GUITexture>();
    if (!own)
        throw platform::MissingReference(entity().path() +
                                         " is a language button without a GUITexture");
    GlowButton->pixelInset.x = own->pixelInset.x;
    GlowButton->pixelInset.y = own->pixelInset.y;
}

} // namespace game
