/*
 * Schedules the removal once, at creation, without a per-frame countdown.
 */
#include "actors/killMeOverTime.h"

#include "platform/scene/scenes.h"

namespace game {

void killMeOverTime::onCreated() {
    platform::scenes::destroy(entity(), kLifeSeconds);
}

} // namespace game
