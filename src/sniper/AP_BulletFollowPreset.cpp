/*
 * Directs the action camera through a bullet's flight: it looks at the bullet from the shot, sits
 * beside it in slow motion on detection, and turns to the point of impact on a hit. Each stage
 * skips its camera work when there is no camera, but still passes the call on to the base preset.
 */
#include "sniper/AP_BulletFollowPreset.h"

#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_Bullet.h"

namespace game {

void AP_BulletFollowPreset::Shoot(platform::Entity& bullet) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        // FirstDetected sets up its view only while this flag is false, so it is cleared for the
        // new bullet.
        cam->InAction = false;
        cam->ObjectLookAt = &bullet;
        cam->SetPosition(bullet.position(), false);
    }
    AS_ActionPreset::Shoot(bullet);
}

void AP_BulletFollowPreset::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                          platform::Vec3 point) {
    AS_ActionCamera* cam = ActionCam.get();
    if (cam && !cam->InAction) {
        cam->ObjectLookAt = &bullet.entity();
        cam->Follow = true;
        cam->ActionBullet(10);
        cam->SlowmotionNow(0.5f, 3);
        cam->LengthMult = 0.2f;
        // The position is computed from where the bullet is at this moment.
        cam->SetPosition(beside(bullet.entity(), ZoomMulti, ZoomMulti), cam->Detected);
        cam->CameraOffset = {-1, 0, 0};
    }
    AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_BulletFollowPreset::TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                           platform::Vec3 point) {
    AS_ActionCamera* cam = ActionCam.get();
    // Once the camera reports a hit, later detections leave its view alone.
    if (cam && !cam->HitTarget) {
        cam->Follow = true;
        cam->ActionBullet(10);
        cam->Slowmotion(0.015f, 10);
        cam->LengthMult = 0.2f;
        cam->SetPosition(beside(bullet.entity(), ZoomMulti, ZoomMulti), cam->Detected);
        cam->CameraOffset = {1, 0, 0};
    }
    AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_BulletFollowPreset::TargetHited(AS_Bullet& bullet, AS_BulletHiter& target,
                                        platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        cam->ActionBullet(2);
        // The view moves from the bullet's entity to the fixed point of impact set below.
        cam->ObjectLookAt = nullptr;
        cam->SlowmotionNow(0.1f, 1.6f);
        cam->Follow = true;
        cam->lookAtPosition = point;
        cam->SetPositionDistance(point, true);
    }
    AS_ActionPreset::TargetHited(bullet, target, point);
}

} // namespace game
