/*
 * Each handler steers the camera first and then runs the base reaction, which records the report
 * in Detected or HitTarget. Only a look-ahead sighting takes over the screen, through
 * ActionBullet. A hit without one just places the camera and stops it following.
 */
#include "sniper/AP_FastHit.h"

#include "platform/log.h"
#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_BulletHiter.h"

namespace game {

void AP_FastHit::Shoot(platform::Entity& bullet) {
    if (AS_ActionCamera* cam = ActionCam.get())
        cam->SetPosition(bullet.position(), false);
    AS_ActionPreset::Shoot(bullet);
}

void AP_FastHit::FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get(); cam && !cam->InAction)
        cam->Slowmotion(0.5f, 0.3f);
    AS_ActionPreset::FirstDetected(bullet, target, point);
}

void AP_FastHit::TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        // place() keeps turning the camera towards this entity, while Follow being off leaves the
        // camera standing where the cut put it.
        cam->ObjectLookAt = &target.entity();
        cam->Follow = false;
        cam->Slowmotion(0.2f, 0.2f);
        cam->SetPositionDistance(target.entity().position(), false);
        cam->ActionBullet(2);
        platform::log::dev(">>>" + cam->ObjectLookAt->name());
    }
    AS_ActionPreset::TargetDetected(bullet, target, point);
}

void AP_FastHit::TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point) {
    if (AS_ActionCamera* cam = ActionCam.get()) {
        // Detected is still set if the sighting already framed the person, and moving again would
        // break that view.
        if (!cam->Detected)
            cam->SetPositionDistance(target.entity().position(), false);
        cam->Follow = false;
        cam->ObjectLookAt = nullptr;
    }
    AS_ActionPreset::TargetHited(bullet, target, point);
}

} // namespace game
