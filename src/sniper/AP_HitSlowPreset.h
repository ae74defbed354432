#pragma once
// A bullet camera that follows the bullet from beside it and freezes the moment of impact
// (2 % speed for a second), looking at the hit point from beside the struck zone.

#include "sniper/AS_ActionPreset.h"

namespace game {

class AP_HitSlowPreset : public AS_ActionPreset {
  public:
    static void describe(platform::Fields<AP_HitSlowPreset>& f) { describeKind(f); }

    void Shoot(platform::Entity& bullet) override;
    void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
};

} // namespace game
