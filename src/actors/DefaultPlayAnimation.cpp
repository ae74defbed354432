/*
 * Ties one person's arrow and escape clip to state held by other scripts, which it polls every
 * frame. The arrow follows whether the look-at script's target is this person's TargetCube, until
 * a zoom in the linked death script retires it. The escape side watches the static
 * BulletShooting::bulletShootAlert and lowers it again after a short delay, so one person's
 * sequence ends the alert for the others too.
 */
#include "actors/DefaultPlayAnimation.h"

#include "platform/animation/animation.h"
#include "platform/scene/entity.h"
#include "sniper/BulletShooting.h"

namespace game {

namespace {

platform::Animation& animationOf(const platform::Entity& e) {
    auto* animation = e.getComponent<platform::Animation>();
    if (!animation)
        throw platform::MissingReference(e.path() + " has no Animation for DefaultPlayAnimation");
    return *animation;
}

} // namespace

void DefaultPlayAnimation::describe(platform::Fields<DefaultPlayAnimation>& f) {
    f.field("person", &DefaultPlayAnimation::person)
        .field("TargetCube", &DefaultPlayAnimation::TargetCube)
        .field("AnimationControllerScript", &DefaultPlayAnimation::AnimationControllerScript)
        .field("SmoothLookAtTargetScript", &DefaultPlayAnimation::SmoothLookAtTargetScript)
        .field("DieANimationPlayScript", &DefaultPlayAnimation::DieANimationPlayScript)
        .field("ArrowEnabling", &DefaultPlayAnimation::ArrowEnabling)
        .field("ArrowEnablingEntity", &DefaultPlayAnimation::ArrowEnablingEntity)
        .field("RunningSpeedAnimation", &DefaultPlayAnimation::RunningSpeedAnimation)
        .field("AnimationSelection", &DefaultPlayAnimation::AnimationSelection)
        .field("FlagForLevel22", &DefaultPlayAnimation::FlagForLevel22)
        .field("runningSpeed", &DefaultPlayAnimation::runningSpeed)
        .atLeast(0)
        .operation("afterFirstBulletShoot", &DefaultPlayAnimation::afterFirstBulletShoot);
}

void DefaultPlayAnimation::onFirstFrame() {
    animationOf(*person).Play();
    if (!RunningSpeedAnimation)
        return;
    // Unlike Play above, this takes the Animation on the script's own entity, not the one on
    // person, so switching RunningSpeedAnimation on requires a "running" clip here.
    platform::AnimationState* running = animationOf(entity()).state("running");
    if (!running)
        throw platform::MissingReference(entity().path() + " has no \"running\" clip");
    running->speed = runningSpeed;
}

void DefaultPlayAnimation::onFrame() {
    const bool aimedAt = SmoothLookAtTargetScript->target.get() == TargetCube.get();
    if (aimedAt && ArrowEnabling) {
        ArrowEnablingEntity->setActive(true);
        // The death zoom hides the arrow for good.
        if (DieANimationPlayScript->MakingCameraLerp) {
            ArrowEnablingEntity->setActive(false);
            ArrowEnabling = false;
        }
    }
    if (!aimedAt)
        ArrowEnablingEntity->setActive(false);
    // Repeats every frame until the first of these sequences clears the alert.
    if (BulletShooting::bulletShootAlert && FlagForLevel22) {
        AnimationControllerScript->EscapeAnimations(AnimationSelection);
        afterFirstBulletShoot();
        startSequence(delay());
    }
}

void DefaultPlayAnimation::afterFirstBulletShoot() {
    AnimationControllerScript->EscapeAnimations(AnimationSelection);
}

platform::Task DefaultPlayAnimation::delay() {
    // Lowering the alert at once could hide it from persons whose onFrame comes later in the same
    // frame. At 50 frames a second about ten of these sequences are pending when the first one
    // finishes; the others then write false again.
    co_await platform::wait(kAlertClearSeconds);
    BulletShooting::bulletShootAlert = false;
}

} // namespace game
