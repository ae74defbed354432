/*
 * Turns the entity about its local z axis; 1000 degrees is two full turns plus 280.
 */
#include "sniper/bulletFireRotate.h"

#include "platform/scene/entity.h"

namespace game {

void bulletFireRotate::onFrame() {
    entity().rotateLocal({0, 0, 1}, kDegreesPerFrame);
}

} // namespace game
