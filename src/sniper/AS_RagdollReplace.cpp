/*
 * Uses the root entity as look target when none is assigned.
 */
#include "sniper/AS_RagdollReplace.h"

#include "platform/scene/entity.h"

namespace game {

void AS_RagdollReplace::onFirstFrame() {
    if (!LootAtObject)
        LootAtObject = &entity().root();
}

} // namespace game
