/*
 * Handles two separate events: a "bullet" entering the trigger is destroyed at once, while a
 * raised bulletShootAlert is answered in the late frame. That alert is shared by the whole class,
 * so with several such people the first to run its late frame clears it and the others do not
 * answer.
 */
#include "actors/killingPerson.h"

#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"

namespace game {

void killingPerson::describe(platform::Fields<killingPerson>& f) {
    f.field("alert", &killingPerson::alert)
        .field("LookAtTarget", &killingPerson::LookAtTarget)
        .field("IamAtMyPosition", &killingPerson::IamAtMyPosition)
        .field("personAnimation", &killingPerson::personAnimation)
        .field("randomNumber", &killingPerson::randomNumber)
        .field("AnimCont", &killingPerson::AnimCont)
        .field("BulletShootingScript", &killingPerson::BulletShootingScript)
        .field("i", &killingPerson::i);
}

void killingPerson::onTriggerEnter(platform::Collider& other) {
    if (other.entity().compareTag("bullet"))
        platform::scenes::destroy(other.entity());
}

// Takes the class-wide alert for itself: other readers see it only until this late frame.
void killingPerson::onLateFrame() {
    if (!BulletShooting::bulletShootAlert)
        return;
    RandomAnimations();
    BulletShooting::bulletShootAlert = false;
}

void killingPerson::RandomAnimations() {
    // The upper bound is left out, so 6 is never drawn; the number is only stored here.
    randomNumber = platform::random::range(1, 6);
    platform::log::dev(entity().name());
}

} // namespace game
