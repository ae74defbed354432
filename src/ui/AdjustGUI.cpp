/*
 * Scales the listed textures and texts by two factors, real screen over reference screen, one for
 * each axis. onCreated must set the factors first, because adaptTexts reads them from the members.
 * The work multiplies values in place, so a second run would scale them again.
 */
#include "ui/AdjustGUI.h"

#include "platform/gui/screen.h"

namespace game {

void AdjustGUI::describe(platform::Fields<AdjustGUI>& f) {
    f.field("TextureArray", &AdjustGUI::TextureArray)
        .field("TextArray1", &AdjustGUI::TextArray1)
        .field("TextArray2", &AdjustGUI::TextArray2)
        .field("BigFont1", &AdjustGUI::BigFont1)
        .field("BigFont2", &AdjustGUI::BigFont2)
        .field("wmult", &AdjustGUI::wmult)
        .field("hmult", &AdjustGUI::hmult);
}

void AdjustGUI::onCreated() {
    // Overwrites whatever scene data gave: a 960 x 480 screen yields wmult 2 and hmult 1.5.
    wmult = static_cast<float>(platform::screen::width()) / kReferenceWidth;
    hmult = static_cast<float>(platform::screen::height()) / kReferenceHeight;

    for (const auto& texture : TextureArray) {
        platform::Rect& inset = texture->pixelInset;
        inset.x *= wmult;
        inset.y *= hmult;
        inset.width *= wmult;
        inset.height *= hmult;
    }
    adaptTexts(TextArray1, BigFont1);
    adaptTexts(TextArray2, BigFont2);

    TextureArray.clear();
    TextArray1.clear();
    TextArray2.clear();
    remove();
}

void AdjustGUI::adaptTexts(const std::vector<platform::Ref<platform::GUIText>>& texts,
                           const platform::Font& bigFont) const {
    for (const auto& text : texts) {
        text->pixelOffset.x *= wmult;
        text->pixelOffset.y *= hmult;
        // The width factor decides, but the height factor scales: with 2 and 1.5, size 15 becomes
        // 22. Below the limit, size and font stay as laid out.
        if (wmult >= kBigFontFrom) {
            // Truncated toward zero; size 0 (the font's own default) stays 0.
            text->fontSize = static_cast<int>(static_cast<float>(text->fontSize) * hmult);
            text->font = bigFont;
        }
    }
}

} // namespace game
