#pragma once
// A bullet camera that slows down at the shot, cuts to the side of the person the bullet is
// about to reach at 2 % speed, and follows the bullet into the hit.

#include "sniper/AS_ActionPreset.h"

namespace game {

class AP_SlowHitPreset : public AS_ActionPreset {
  public:
    static void describe(platform::Fields<AP_SlowHitPreset>& f) { describeKind(f); }

    void Shoot(platform::Entity& bullet) override;
    void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
};

} // namespace game
