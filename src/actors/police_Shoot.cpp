#include "actors/police_Shoot.h"

#include "platform/physics/physics.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "sniper/BulletShooting.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

namespace {
constexpr int kDrawGun = 5;
}

void police_Shoot::describe(platform::Fields<police_Shoot>& f) {
    f.field("PolicePerson", &police_Shoot::PolicePerson)
        .field("AnimationController1", &police_Shoot::AnimationController1)
        .field("DieAnimationPlayscript", &police_Shoot::DieAnimationPlayscript)
        .field("flagToStopUpdate", &police_Shoot::flagToStopUpdate)
        .field("YeildTime", &police_Shoot::YeildTime)
        .atLeast(0)
        .field("bulletTemplate", &police_Shoot::bulletTemplate)
        .field("BulletSpawn", &police_Shoot::BulletSpawn);
}

void police_Shoot::onFirstFrame() {
    platform::scenes::setTemplateTag(bulletTemplate, "bullet");
}

void police_Shoot::onLateFrame() {
    if (flagToStopUpdate)
        startSequence(Delay());
}

// Being shot at any point before the shot cancels the rest.
platform::Task police_Shoot::Delay() {
    flagToStopUpdate = false;
    co_await platform::wait(YeildTime);
    if (!DieAnimationPlayscript->tempDieFlag)
        co_return;
    AnimationController1->EscapeAnimations(kDrawGun);
    co_await platform::wait(kDrawSeconds);
    if (DieAnimationPlayscript->tempDieFlag)
        Fire();
}

// The shot leaves along the muzzle's forward axis with the fire button's push, so it flies
// where the officer aims.
void police_Shoot::Fire() {
    const platform::Entity& muzzle = *BulletSpawn;
    platform::Entity& bullet =
        platform::scenes::instantiate(bulletTemplate, muzzle.position(), muzzle.localRotation());
    AudioController::play(ConstantAudio::BULLET);
    auto* body = bullet.getComponentInChildren<platform::Rigidbody>();
    if (!body)
        throw platform::MissingReference(bullet.path() + " has no Rigidbody to fire");
    body->AddForce(muzzle.forward() * BulletShooting::kShotForce);
    // The copy keeps its "bullet" tag.
    platform::scenes::setTemplateTag(bulletTemplate, "Untagged");
}

} // namespace game
