/*
 * Uses the registered NewUIManager as the sign that "Essential" is already present, so repeated
 * calls add nothing once it exists.
 */
#include "core/CheckEssential.h"

#include "core/NewUIManager.h"
#include "platform/scene/scenes.h"

namespace game {

void CheckEssential::onCreated() {
    addEssentialIfMissing();
}

void CheckEssential::addEssentialIfMissing() {
    if (!NewUIManager::instance)
        platform::scenes::add("Essential");
}

} // namespace game
