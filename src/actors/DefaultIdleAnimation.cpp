/*
 * Plays the default clip of the person linked in IdlePerson once the first frame comes; a person
 * without an Animation raises MissingReference instead of silently staying still.
 */
#include "actors/DefaultIdleAnimation.h"

#include "platform/animation/animation.h"
#include "platform/scene/entity.h"

namespace game {

void DefaultIdleAnimation::describe(platform::Fields<DefaultIdleAnimation>& f) {
    f.field("IdlePerson", &DefaultIdleAnimation::IdlePerson);
}

void DefaultIdleAnimation::onFirstFrame() {
    auto* animation = IdlePerson->getComponent<platform::Animation>();
    if (!animation)
        throw platform::MissingReference(IdlePerson->path() + " has no Animation to play");
    animation->Play();
}

} // namespace game
