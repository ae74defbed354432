/*
 * Slows time at the first sighting and clears the camera state at the hit. It does not call
 * ActionBullet, so the other cameras stay on throughout.
 */
#include "sniper/AP_Slowmotion.h"

#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_Bullet.h"

namespace game {

void AP_Slowmotion::Shoot(platform::Entity& bullet) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        cam->ObjectLookAt = nullptr;
        cam->InAction = false;
        cam->Follow = false;
    }
    AS_ActionPreset::Shoot(bullet);
}

void AP_Slowmotion::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get(); cam && !cam->InAction) {
        cam->Follow = true;
        cam->SetPosition(beside(bullet.entity(), ZoomMulti, 2 * ZoomMulti), false);
        cam->Slowmotion(0.1f, 1);
    }
    AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_Slowmotion::TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                   platform::Vec3 point) {
    AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_Slowmotion::TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) {
    // The base reaction must come after this, because ClearTarget resets HitTarget and
    // OnBulletDestroy would then take the bullet for one that missed. ClearTarget leaves
    // timeScaleTarget alone, so the slow motion runs to its own deadline.
    if (AS_ActionCamera* cam = ActionCam.get())
        cam->ClearTarget();
    AS_ActionPreset::TargetHited(bullet, target, point);
}

} // namespace game
