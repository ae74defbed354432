/*
 * Run does nothing until bulletShootAlert2 is set; arrival is tested right after the step, and
 * kneeling is asked for again on each later call at the point.
 */
#include "actors/Runner.h"

#include "actors/PathStep.h"

namespace game {

namespace {
constexpr int kKneelHandsBack = 1;
}

void Runner::Run() {
    if (!BulletShootingScript->bulletShootAlert2)
        return;
    if (DieAnimationPlayScript->tempDieFlag)
        stepTowards(entity(), *EndPoint, Speed);
    if (!atPoint(entity(), *EndPoint))
        return;
    if (RunningPersonSelection)
        entity().setActive(false);
    else
        AnimationControllerScript->EscapeAnimations(kKneelHandsBack);
}

} // namespace game
