#pragma once
// The bullet camera: a second camera of the level that, steered by the preset a bullet was
// given, takes over the screen from every other camera, rides beside the bullet, slows the
// game down as the bullet closes on a person, watches the impact and hands the screen back.
// Its own durations run in real time, so slow motion does not stretch them.

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/scene/registry.h"

#include <vector>

namespace platform {
class World;
}

namespace game {

class AS_ActionPreset;

class AS_ActionCamera : public platform::Component {
  public:
    std::vector<platform::Ref<AS_ActionPreset>> ActionPresets;
    platform::Ref<platform::Entity> ObjectLookAt;
    float TimeDuration = 2;     // real seconds of play in action after the last activation
    float SlowTimeDuration = 2; // real seconds of play the slow-motion target holds
    int PresetIndex = 0;
    bool RandomIndex = true;
    bool InAction = false;
    bool Detected = false;
    bool HitTarget = false;
    double timeTemp = 0;     // real time of the last activation
    double slowtimeTemp = 0; // real time the slow-motion target was last set
    std::vector<bool> cameraEnabledTemp;
    std::vector<bool> audiolistenerEnabledTemp;
    float timeScaleTarget = 1;
    bool cameraTemp = false; // the other cameras are taken over
    bool Follow = false;
    float Length = 15;
    float LengthMult = 0;
    float lengthCast = 0;
    float Damping = 10;
    int IgnoreCameraLayer = 11;
    float ColliderOffset = 1;
    platform::Ref<platform::Light> SpotLight;
    platform::Ref<platform::Camera> MainCamera;
    std::vector<platform::Ref<platform::Camera>> cams;
    platform::Vec3 CameraOffset{0};
    platform::Vec3 cameraPosition{0};
    platform::Vec3 LookAtOffset{0};
    platform::Vec3 lookAtPosition{0};
    bool CollisionEnabled = true;
    bool onWallCollision = false;

    // The physics step length found on the first camera's first frame.
    static inline float initialFixedTimeStep = 1;

    static void describe(platform::Fields<AS_ActionCamera>& f);
    // The level's action camera (the first on an active entity), or nullptr.
    static AS_ActionCamera* find(const platform::World& world);

    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;

    AS_ActionPreset* GetPresets() const;
    void ActionBullet(float actionduration);
    void setTarget();
    void CameraActive();
    void CameraRestore();
    void ClearTarget();
    void Slowmotion(float timescale, float slowduration);
    void SlowmotionNow(float timescale, float slowduration);
    void SlowmotionOnce(float timescale, float slowduration);
    void TimeSet(float scale);
    void TimeSetNow(float scale);
    void SetPosition(platform::Vec3 position, bool blend);
    void SetPositionDistance(platform::Vec3 position, bool blend);
    void SetLookAtPosition(platform::Vec3 pos);

  private:
    void updateTime();
    void place();
    void testCollision();
    bool blocksView(const platform::Entity& e) const;
};

} // namespace game
