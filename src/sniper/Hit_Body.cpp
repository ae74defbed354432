/*
 * Turns a bullet hit on this zone into damage for a DamageManager, then updates the mission by the
 * tag of the entity hit. The shared base handling comes last.
 */
#include "sniper/Hit_Body.h"

#include "core/missionStatusCheck.h"
#include "platform/log.h"
#include "sniper/AS_Bullet.h"
#include "sniper/DamageManager.h"

namespace game {

void Hit_Body::describe(platform::Fields<Hit_Body>& f) {
    describeZone(f);
    f.field("Suffix", &Hit_Body::Suffix)
        .field("DamageMult", &Hit_Body::DamageMult)
        .atLeast(0)
        .field("damageManage", &Hit_Body::damageManage);
}

void Hit_Body::onFirstFrame() {
    AS_BulletHiter::onFirstFrame();
    // A receiver set in the scene wins; otherwise it is looked up on RootObject, and without
    // either a hit does no damage but still reaches the mission.
    if (!damageManage && RootObject)
        damageManage = RootObject->getComponent<DamageManager>();
}

void Hit_Body::OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) {
    // The scaled damage is cut to a whole number: 25 with a DamageMult of 1.5 is 37.5 and counts
    // as 37.
    if (DamageManager* receiver = damageManage.get())
        receiver->ApplyDamage(static_cast<int>(static_cast<float>(bullet.Damage) * DamageMult),
                              bullet.entity().forward() * static_cast<float>(bullet.HitForce),
                              shotDistance(hit, bullet), Suffix);
    // After the damage, so that a kill is already counted when an innocent zeroes the count.
    const std::string& tag = hit.entity().tag();
    if (tag == "Target") {
        if (missionStatusCheck* status = missionStatusCheck::thisInstance.get())
            status->EnemyIdentification = true;
    } else if (tag == "Innocent") {
        platform::log::dev("hittedTag= " + tag);
        if (missionStatusCheck* status = missionStatusCheck::thisInstance.get())
            status->EnemyIdentification = false;
        // The count is static, so it is cleared even when there is no mission instance.
        missionStatusCheck::EnemyDeadCount = 0;
    }
    AddAudio(hit.point);
    AS_BulletHiter::OnHit(hit, bullet);
}

} // namespace game
