/*
 * Matches the incoming text against a short ordered list and, at the first match, moves, fills and
 * enables the entity's GUIText. The layout adapter has to be assigned before that, since its
 * factors scale the position.
 */
#include "ui/TapTutorialGUIText.h"

#include "localisation/ConstantStrings.h"
#include "platform/scene/entity.h"

#include <array>
#include <string>

namespace game {

namespace {
struct CaptionSpot {
    const std::string* text;
    float x, y; // reference pixels
};
} // namespace

void TapTutorialGUIText::GUITextTapTutorial(std::string_view GettingText) {
    // In this order: when two active texts are equal, the earlier spot wins.
    const std::array<CaptionSpot, 3> spots{{
        {&ConstantStrings::Tap_to_ComeOut, 12, 92},
        {&ConstantStrings::Tap_to_Next, 55, 65},
        {&ConstantStrings::Tap_to_Shoot, 350, 88},
    }};
    for (const CaptionSpot& spot : spots) {
        if (GettingText != *spot.text)
            continue;
        // Looked up only after a match, so an unknown text returns quietly even where there is no
        // GUIText.
        auto* caption = entity().getComponent<platform::GUIText>();
        if (!caption)
            throw platform::MissingReference(entity().path() +
                                             " has TapTutorialGUIText but no GUIText");
        // With a wmult of 2, the Tap_to_Next spot at 55 lands at 110.
        caption->pixelOffset.x = spot.x * AdjustGUI->wmult;
        caption->pixelOffset.y = spot.y * AdjustGUI->hmult;
        caption->text = std::string(GettingText);
        caption->setEnabled(true);
        return;
    }
}

} // namespace game
