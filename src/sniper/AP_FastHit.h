#pragma once
// A quick bullet camera: a short slow-down at the shot, a cut to the person about to be hit,
// and back to the rifle two seconds later.

#include "sniper/AS_ActionPreset.h"

namespace game {

class AP_FastHit : public AS_ActionPreset {
  public:
    static void describe(platform::Fields<AP_FastHit>& f) { describeKind(f); }

    void Shoot(platform::Entity& bullet) override;
    void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
    void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) override;
};

} // namespace game
