/*
 * Sets the text before enabling it, so the old caption is not shown; an entity without a GUIText
 * raises MissingReference before anything changes.
 */
#include "ui/EnablingGUITextsReason.h"

#include "platform/scene/entity.h"

namespace game {

void EnablingGUITextsReason::GettingGUITextParameter(std::string_view GettingText) {
    auto* text = entity().getComponent<platform::GUIText>();
    if (!text)
        throw platform::MissingReference(entity().path() +
                                         " has EnablingGUITextsReason but no GUIText");
    text->text = std::string(GettingText);
    text->setEnabled(true);
}

} // namespace game
