/*
 * Finds the canvas rectangle on the first frame, then turns its entity by elapsed game time, so a
 * full turn takes 6 seconds at normal time scale.
 */
#include "ui/RotateCircle.h"

#include "platform/scene/entity.h"
#include "platform/time.h"

namespace game {

void RotateCircle::onFirstFrame() {
    _rect = entity().getComponent<platform::CanvasRect>();
    if (!_rect)
        throw platform::MissingReference(entity().path() +
                                         " has RotateCircle but no CanvasRect to turn");
}

void RotateCircle::onFrame() {
    if (!_rect)
        return; // already reported on the first frame
    _rect->entity().rotateLocal({0, 0, 1}, kDegreesPerSecond * platform::time::deltaTime());
}

} // namespace game
