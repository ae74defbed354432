#pragma once
// The head zone of a person: triple damage, and a kill by it picks the head-shot corpse and
// scores five times the points. It says nothing about whom the player shot.

#include "sniper/AS_BulletHiter.h"

namespace game {

class DamageManager;

class Hit_Head : public AS_BulletHiter {
  public:
    int Suffix = 2;
    float DamageMult = 3;
    platform::Ref<DamageManager> damageManage; // from RootObject when unset

    static void describe(platform::Fields<Hit_Head>& f);
    void onFirstFrame() override;
    void OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) override;
};

} // namespace game
