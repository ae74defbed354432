/*
 * Passes a bullet hit on this zone to a DamageManager with its own multiplier and Suffix, then
 * adds the sound and runs the base handling. Unlike Hit_Body it does not touch the mission state.
 */
#include "sniper/Hit_Head.h"

#include "sniper/AS_Bullet.h"
#include "sniper/DamageManager.h"

namespace game {

void Hit_Head::describe(platform::Fields<Hit_Head>& f) {
    describeZone(f);
    f.field("Suffix", &Hit_Head::Suffix)
        .field("DamageMult", &Hit_Head::DamageMult)
        .atLeast(0)
        .field("damageManage", &Hit_Head::damageManage);
}

void Hit_Head::onFirstFrame() {
    AS_BulletHiter::onFirstFrame();
    // Only fills an unset receiver; without one, OnHit skips the damage and still does the rest.
    if (!damageManage && RootObject)
        damageManage = RootObject->getComponent<DamageManager>();
}

void Hit_Head::OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) {
    if (DamageManager* receiver = damageManage.get())
        receiver->ApplyDamage(static_cast<int>(static_cast<float>(bullet.Damage) * DamageMult),
                              bullet.entity().forward() * static_cast<float>(bullet.HitForce),
                              shotDistance(hit, bullet), Suffix);
    AddAudio(hit.point);
    AS_BulletHiter::OnHit(hit, bullet);
}

} // namespace game
