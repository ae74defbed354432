#pragma once
// A zone of a prop or of armour: the hit makes its effect and sound, and does no damage.

#include "sniper/AS_BulletHiter.h"

namespace game {

class Hit_Normal : public AS_BulletHiter {
  public:
    static void describe(platform::Fields<Hit_Normal>& f) { describeZone(f); }
    void OnHit(const platform::RaycastHit& hit, AS_Bullet& bullet) override;
};

} // namespace game
