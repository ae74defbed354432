/*
 * Turns the entity in a single call and keeps no target between calls.
 */
#include "sniper/SpawnPointLookAt.h"

#include "platform/scene/entity.h"

namespace game {

void SpawnPointLookAt::SpawnTargetting(platform::Entity& targetSpawn) {
    entity().lookAt(targetSpawn.position(), platform::kWorldUp);
}

} // namespace game
