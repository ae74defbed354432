/*
 * Clears the whole settings store on creation, but only with DeleteKeys set.
 */
#include "core/PlayerPref_DeleteKeys.h"

#include "platform/prefs.h"

namespace game {

void PlayerPref_DeleteKeys::onCreated() {
    if (DeleteKeys)
        platform::prefs::deleteAll();
}

} // namespace game
