/*
 * Polls Enemy::isAlert each frame; once it is 1, the listed effects are activated and stopUpdate
 * is cleared, so later frames return early and switch nothing on again.
 */
#include "actors/enablingGunShotEffects.h"

#include "actors/Enemy.h"
#include "platform/scene/entity.h"

namespace game {

void enablingGunShotEffects::describe(platform::Fields<enablingGunShotEffects>& f) {
    f.field("humanGunsEffect", &enablingGunShotEffects::humanGunsEffect)
        .field("stopUpdate", &enablingGunShotEffects::stopUpdate);
}

void enablingGunShotEffects::onFrame() {
    if (Enemy::isAlert != 1 || !stopUpdate)
        return;
    for (const auto& effect : humanGunsEffect)
        effect->setActive(true);
    stopUpdate = false;
}

} // namespace game
