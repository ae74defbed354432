#pragma once
// Slow motion without a camera take-over: time runs at 10 % for a second from the first
// sighting, and everything ends at the hit.

#include "sniper/AS_ActionPreset.h"

namespace game {

class AP_Slowmotion : public AS_ActionPreset {
  public:
    static void describe(platform::Fields<AP_Slowmotion>& f) { describeKind(f); }

    void Shoot(platform::Entity& bullet) override;
    void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
};

} // namespace game
