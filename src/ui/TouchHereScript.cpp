/*
 * Enables the referenced picture when a collider whose entity is tagged ChangeFOV enters the
 * trigger.
 */
#include "ui/TouchHereScript.h"

#include "platform/scene/entity.h"

namespace game {

void TouchHereScript::onTriggerEnter(platform::Collider& other) {
    if (other.entity().compareTag("ChangeFOV"))
        ComeTutorial->setEnabled(true);
}

} // namespace game
