/*
 * Handles a collider leaving the volume: an entity without the "wall" tag is ignored, otherwise
 * sparks are spawned at this entity's own position, not the wall's, and the wall is destroyed.
 */
#include "sniper/WallHitBullet.h"

#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"

namespace game {

void WallHitBullet::describe(platform::Fields<WallHitBullet>& f) {
    f.field("sparks", &WallHitBullet::sparks);
}

void WallHitBullet::onTriggerLeave(platform::Collider& other) {
    platform::Entity& wall = other.entity();
    if (!wall.compareTag("wall"))
        return;
    platform::scenes::instantiate(sparks, entity().position());
    platform::scenes::destroy(wall);
}

} // namespace game
