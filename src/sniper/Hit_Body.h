#pragma once
// The body zone of a person: plain damage, and the hit tells the mission whom the player shot
// (a target, or an innocent, which fails the mission at once).

#include "sniper/AS_BulletHiter.h"

namespace game {

class DamageManager;

class Hit_Body : public AS_BulletHiter {
  public:
    int Suffix = 0; // corpse index and score bonus of a kill by this zone
    float DamageMult = 1;
    platform::Ref<DamageManager> damageManage; // from RootObject when unset

    static void describe(platform::Fields<Hit_Body>& f);
    void onFirstFrame() override;
    void OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) override;
};

} // namespace game
