#include "actors/movingPerson.h"

#include "actors/PathStep.h"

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
    if (!StopMoving)
        return;
    if (stepTowards(entity(), *EndPoint, Speed)) {
        AnimationController->EscapeAnimations(kHandsUp);
        StopMoving = false;
    }
}

} // namespace game
