#pragma once
// The base of the bullet camera's presets. A bullet reports to the preset it was given what
// its rays see and hit; each kind of preset steers the action camera in its own way and then
// runs these base reactions, which note the reports on the camera.

#include "platform/scene/registry.h"

namespace game {

class AS_ActionCamera;
class AS_Bullet;
class AS_BulletHiter;

class AS_ActionPreset : public platform::Component {
  public:
    platform::Ref<AS_ActionCamera> ActionCam;
    // Sideways and backwards distance of the kinds' bullet-side camera positions.
    float ZoomMulti = 1;

    static void describe(platform::Fields<AS_ActionPreset>& f);
    void onFirstFrame() override { Initialize(); }

    // Finds the level's action camera.
    void Initialize();

    virtual void Shoot(platform::Entity& bullet);
    virtual void FirstDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point);
    virtual void TargetDetected(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point);
    virtual void TargetHited(AS_Bullet& bullet, AS_BulletHiter& target, platform::Vec3 point);
    virtual void OnBulletDestroy();

  protected:
    // The fields every kind of preset shows to scene data.
    template <class Kind> static void describeKind(platform::Fields<Kind>& f) {
        f.field("ActionCam", &AS_ActionPreset::ActionCam)
            .field("ZoomMulti", &AS_ActionPreset::ZoomMulti);
    }
    // `of`'s position moved sideways along its right axis and back along its forward axis.
    static platform::Vec3 beside(const platform::Entity& of, float sideways, float back);
};

} // namespace game
