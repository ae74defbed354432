#include "actors/movingPerson.h"

#include "actors/PathStep.h"
#include "platform/time.h"

namespace game {

namespace {
constexpr int kHandsUp = 4;
}

void movingPerson::describe(platform::Fields<movingPerson>& f) {
    f.field("movingPerson", &movingPerson::movingPerson_)
        .field("StopMoving", &movingPerson::StopMoving)
        .field("AnimationController", &movingPerson::AnimationController)
        .field("EndPoint", &movingPerson::EndPoint)
        .field("Speed", &movingPerson::Speed)
        .atLeast(0);
}

void movingPerson::onFrame() {
    // Steps are per frame, not per second, so the pause (which only slows the time scale
    // down) would not hold a walker: it rests while the pause menu is open.
    if (!StopMoving || platform::time::paused())
        return;
    if (stepTowards(entity(), *EndPoint, Speed)) {
        AnimationController->EscapeAnimations(kHandsUp);
        StopMoving = false;
    }
}

} // namespace game
