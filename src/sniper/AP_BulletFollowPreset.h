#pragma once
// A bullet camera that rides beside the bullet at half speed from the shot, sinks towards
// a near stop as a person comes within the bullet's look-ahead, and watches the impact from
// a few units behind the hit point in slow motion.

#include "sniper/AS_ActionPreset.h"

namespace game {

class AP_BulletFollowPreset : public AS_ActionPreset {
  public:
    static void describe(platform::Fields<AP_BulletFollowPreset>& f) { describeKind(f); }

    void Shoot(platform::Entity& bullet) override;
    void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
};

} // namespace game
