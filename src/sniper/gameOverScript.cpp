/*
 * Enables the picture when a collider whose entity is tagged "ChangeFOV" enters; nothing here
 * hides it again.
 */
#include "sniper/gameOverScript.h"

#include "platform/scene/entity.h"

namespace game {

void gameOverScript::onTriggerEnter(platform::Collider& other) {
    if (other.entity().compareTag("ChangeFOV"))
        gameOverTexture->setEnabled(true);
}

} // namespace game
