/*
 * Holds the reactions shared by all presets: they note sightings and hits on the camera, where
 * presets and OnBulletDestroy() read them. Without an action camera every reaction does nothing.
 */
#include "sniper/AS_ActionPreset.h"

#include "sniper/AS_ActionCamera.h"

namespace game {

void AS_ActionPreset::describe(platform::Fields<AS_ActionPreset>& f) {
    f.field("ActionCam", &AS_ActionPreset::ActionCam);
}

void AS_ActionPreset::Initialize() {
    // The result may be nullptr, which is why each use tests the reference.
    ActionCam = AS_ActionCamera::find(entity().world());
}

void AS_ActionPreset::Shoot(platform::Entity&) {}

void AS_ActionPreset::FirstDetected(AS_Bullet&, AS_BulletHiter&, platform::Vec3) {
    if (AS_ActionCamera* cam = ActionCam.get())
        cam->Detected = true;
}

void AS_ActionPreset::TargetDetected(AS_Bullet&, AS_BulletHiter&, platform::Vec3) {
    if (AS_ActionCamera* cam = ActionCam.get())
        cam->Detected = true;
}

void AS_ActionPreset::TargetHited(AS_Bullet&, AS_BulletHiter&, platform::Vec3) {
    if (AS_ActionCamera* cam = ActionCam.get())
        cam->HitTarget = true;
}

// A bullet that hit nothing leaves no impact to watch: hand the screen back at once.
void AS_ActionPreset::OnBulletDestroy() {
    AS_ActionCamera* cam = ActionCam.get();
    // After a reported hit the camera keeps watching until its own window ends.
    if (!cam || cam->HitTarget)
        return;
    cam->ClearTarget();
    // ClearTarget() does not touch the time scale, so a slow motion begun at a sighting would
    // otherwise linger.
    cam->timeScaleTarget = 1;
}

// With sideways 1 and back 2, an entity at the origin facing +z with +x to its right gives (1, 0,
// -2).
platform::Vec3 AS_ActionPreset::beside(const platform::Entity& of, float sideways, float back) {
    return of.position() + of.right() * sideways - of.forward() * back;
}

} // namespace game
