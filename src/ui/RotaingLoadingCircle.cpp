/*
 * Each frame call adds -8 degrees, so 45 calls complete one turn.
 */
#include "ui/RotaingLoadingCircle.h"

#include "platform/scene/entity.h"

namespace game {

void RotaingLoadingCircle::onFrame() {
    entity().rotateLocal({0, 0, 1}, kDegreesPerFrame);
}

} // namespace game
