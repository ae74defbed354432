/*
 * Destroys the other entity when one tagged "bullet" enters the trigger; other entities are
 * ignored.
 */
#include "sniper/HitBulletCar.h"

#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"

namespace game {

void HitBulletCar::onTriggerEnter(platform::Collider& other) {
    if (other.entity().compareTag("bullet"))
        platform::scenes::destroy(other.entity());
}

} // namespace game
