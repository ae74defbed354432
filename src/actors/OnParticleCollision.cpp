/*
 * Turns particle hits into active ragdolls and, after a delay, into the two flags that
 * LevelCompleteForBlasting reads. Each check looks at the whole list, not just the person hit, so
 * everybody listed has to be down within givingTime of the first matched hit.
 */
#include "actors/OnParticleCollision.h"

#include "platform/animation/animation.h"
#include "platform/scene/entity.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

void OnParticleCollision::describe(platform::Fields<OnParticleCollision>& f) {
    f.field("RagdollActivate", &OnParticleCollision::RagdollActivate)
        .field("FlagForRunningScript", &OnParticleCollision::FlagForRunningScript)
        .field("entityChecking", &OnParticleCollision::entityChecking)
        .field("FlagForLevelLexture", &OnParticleCollision::FlagForLevelLexture)
        .field("checkingBlast", &OnParticleCollision::checkingBlast)
        .field("givingTime", &OnParticleCollision::givingTime)
        .atLeast(0);
}

// Every particle that reaches a person counts, not only the first.
void OnParticleCollision::onParticleHit(platform::Entity& other) {
    if (!other.compareTag("PersonsKill"))
        return;
    if (auto* animation = other.getComponent<platform::Animation>())
        animation->Stop();
    AudioController::play(ConstantAudio::MAN_DIE);
    for (const auto& ragdoll : RagdollActivate) {
        // The ragdoll's tag is compared with the person's entity name; a person without a match
        // still stops and sounds, but starts no check.
        if (ragdoll->tag() == other.name()) {
            ragdoll->setActive(true);
            startSequence(check());
        }
    }
}

// A late check can still clear checkingBlast, but a miss once found stays found.
platform::Task OnParticleCollision::check() {
    co_await platform::wait(givingTime);
    for (const auto& ragdoll : RagdollActivate) {
        // Counts as down only if the ragdoll's parents are active as well.
        if (ragdoll->activeInHierarchy())
            checkingBlast = false;
        else
            FlagForLevelLexture = true;
    }
}

} // namespace game
