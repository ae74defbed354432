#include "ui/ActiveText.h"

#include "localisation/ConstantStrings.h"
#include "platform/content_error.h"
#include "platform/gui/legacy.h"
#include "platform/scene/entity.h"

#include <stdexcept>

namespace game {

void ActiveText::onCreated() {
    auto* text = entity().getComponent<platform::GUIText>();
    if (!text)
        throw platform::MissingReference(entity().path() + " has ActiveText but no GUIText");
    try {
        text->text = ConstantStrings::text(key);
    } catch (const std::out_of_range&) {
        // A key the game does not have is a fault of the scene, found as it loads.
        throw platform::ContentError(entity().path(), 0, "ActiveText.key",
                                     "no active text has the key \"" + key + "\"");
    }
}

} // namespace game
