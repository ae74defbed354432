/*
 * Turns a clip index into a cross-fade on the Animation of the entity that animate refers to,
 * which carries the model's clips and need not be this component's own entity.
 */
#include "actors/AnimationController.h"

#include "platform/animation/animation.h"
#include "platform/scene/entity.h"

#include <stdexcept>
#include <string>

namespace game {

void AnimationController::describe(platform::Fields<AnimationController>& f) {
    f.field("animate", &AnimationController::animate).field("i", &AnimationController::i);
}

void AnimationController::EscapeAnimations(int index) {
    // Tested before animate is used, so -1 or 9 returns without looking for an Animation.
    if (index < 0 || index >= static_cast<int>(kClips.size()))
        return;
    auto* animation = animate->getComponent<platform::Animation>();
    if (!animation)
        throw platform::MissingReference(animate->path() + " has no Animation for " +
                                         entity().path() + "'s AnimationController");
    animation->CrossFade(kClips[static_cast<std::size_t>(index)], kFadeSeconds);
}

} // namespace game
