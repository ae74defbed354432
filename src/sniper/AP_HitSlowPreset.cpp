/*
 * Prepares the camera beside the bullet at the first sighting but takes over the screen only at
 * the hit. Each handler ends with the base reaction, which sets the Detected and HitTarget flags.
 */
#include "sniper/AP_HitSlowPreset.h"

#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_Bullet.h"
#include "sniper/AS_BulletHiter.h"

namespace game {

void AP_HitSlowPreset::Shoot(platform::Entity& bullet) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        // Drops what an earlier shot left behind; with InAction still set, FirstDetected would
        // skip its placement.
        cam->ObjectLookAt = nullptr;
        cam->InAction = false;
        cam->Follow = false;
        cam->SetPosition(bullet.position(), false);
    }
    AS_ActionPreset::Shoot(bullet);
}

void AP_HitSlowPreset::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                     platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get(); cam && !cam->InAction) {
        cam->Follow = true;
        cam->SetPosition(beside(bullet.entity(), ZoomMulti, 2 * ZoomMulti), false);
    }
    AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_HitSlowPreset::TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                      platform::Vec3 point) {
    AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_HitSlowPreset::TargetHited(AS_Bullet& bullet, AS_BulletHiter& target,
                                   platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        const platform::Entity& zone = target.entity();
        cam->ActionBullet(3);
        cam->ObjectLookAt = nullptr;
        cam->SlowmotionNow(0.02f, 1);
        cam->Follow = true;
        // With ObjectLookAt empty, place() leaves this point alone, so the view stays on the
        // impact.
        cam->lookAtPosition = point;
        // With ZoomMulti 1 this is one unit to the zone's right and two behind it. Follow is on,
        // so place() later swaps it for a point straight back along the line of sight.
        cam->cameraPosition = point + zone.right() * ZoomMulti - zone.forward() * (2 * ZoomMulti);
        cam->LengthMult = 0.5f;
    }
    AS_ActionPreset::TargetHited(bullet, target, point);
}

} // namespace game
