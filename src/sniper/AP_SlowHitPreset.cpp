/*
 * Takes over the screen when the look-ahead ray finds a person, or at the hit if nothing was
 * sighted before. The Detected flag, set by the base reactions, decides which of the two endings
 * TargetHited plays.
 */
#include "sniper/AP_SlowHitPreset.h"

#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_Bullet.h"
#include "sniper/AS_BulletHiter.h"

namespace game {

void AP_SlowHitPreset::Shoot(platform::Entity& bullet) {
    if (AS_ActionCamera* cam = ActionCam.get())
        cam->SetPosition(bullet.position(), false);
    AS_ActionPreset::Shoot(bullet);
}

void AP_SlowHitPreset::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                     platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get(); cam && !cam->InAction) {
        cam->Slowmotion(0.1f, 0.5f);
        cam->Follow = true;
    }
    AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_SlowHitPreset::TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target,
                                      platform::Vec3 point) {
    // Once a hit is recorded, a later sighting must not pull the camera away from the impact.
    if (AS_ActionCamera* cam = ActionCam.get(); cam && !cam->HitTarget) {
        cam->ObjectLookAt = &bullet.entity();
        cam->Follow = true;
        cam->SlowmotionNow(0.02f, 3);
        cam->SetPosition(point + target.entity().right() * cam->Length, false);
        // At 2 % speed the bullet needs long to arrive, so the window is wide; TargetHited
        // restarts it with 3.
        cam->ActionBullet(10);
    }
    AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_SlowHitPreset::TargetHited(AS_Bullet& bullet, AS_BulletHiter& target,
                                   platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        // The close view is already running: its slow motion keeps its own deadline, and the
        // camera stops where it is, still facing the last look-at point.
        if (cam->Detected) {
            cam->ObjectLookAt = nullptr;
            cam->ActionBullet(3);
            cam->Follow = false;
        } else {
            cam->ActionBullet(2);
            cam->ObjectLookAt = nullptr;
            cam->SlowmotionNow(0.1f, 1.6f);
            cam->Follow = false;
            cam->lookAtPosition = point;
            // Blending moves only cameraPosition; the entity itself follows in the next place().
            cam->SetPositionDistance(point, true);
        }
    }
    AS_ActionPreset::TargetHited(bullet, target, point);
}

} // namespace game
