/*
 * Looks the GUITexture up on each call and throws an error naming the entity's path if there is
 * none.
 */
#include "core/GlowButton.h"

#include "platform/scene/entity.h"

namespace game {

platform::GUITexture& GlowButton::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() + " is a button without a GUITexture");
    return *t;
}

} // namespace game
