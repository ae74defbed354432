/*
 * Late in each frame, turns the spawn point to the target and then follows one of two modes:
 * facing the target itself, or keeping the sitting clip running on the character. Without a
 * target, neither happens.
 */
#include "sniper/SmoothLookAtTarget.h"

#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/scene/entity.h"

namespace game {

void SmoothLookAtTarget::describe(platform::Fields<SmoothLookAtTarget>& f) {
    f.field("target", &SmoothLookAtTarget::target)
        .field("smooth", &SmoothLookAtTarget::smooth)
        .field("characterTransform", &SmoothLookAtTarget::characterTransform)
        .field("SpawnPointLookAtScript", &SmoothLookAtTarget::SpawnPointLookAtScript);
}

void SmoothLookAtTarget::onFirstFrame() {
    // Physics must never turn the camera.
    if (auto* body = entity().getComponent<platform::Rigidbody>())
        body->constraints = body->constraints | platform::RigidbodyConstraints::FreezeRotation;
}

void SmoothLookAtTarget::onLateFrame() {
    platform::Entity* aimed = target.get();
    if (!aimed)
        return;
    // Done before the mode is chosen, so the spawn point follows the target in both modes and also
    // while the clip is playing.
    SpawnPointLookAtScript->SpawnTargetting(*aimed);
    if (!smooth) {
        entity().lookAt(aimed->position(), platform::kWorldUp);
        return;
    }
    auto* animation = characterTransform->getComponent<platform::Animation>();
    if (!animation)
        throw platform::MissingReference(characterTransform->path() +
                                         " is the seated character but has no Animation");
    // The fade and the turn below run only when the clip is not yet playing; otherwise the fade
    // would restart in each frame.
    if (animation->IsPlaying(kSittingClip))
        return;
    animation->CrossFade(kSittingClip, kSitFadeSeconds, platform::PlayMode::StopSameLayer);
    // Seated facing backwards along the car.
    platform::Vec3 angles = entity().localEulerAngles();
    // Only the yaw is replaced; the other two angles are written back as read.
    angles.y = 180;
    entity().setLocalEulerAngles(angles);
}

} // namespace game
