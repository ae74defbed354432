#pragma once
// A rifle of the player's rig: fire rate, bolt cycle, magazine, reload, zoom levels, sway,
// scope overlay, and the alert of the guards at its first shot.

#include "platform/audio.h"
#include "platform/render/camera.h"
#include "platform/scene/registry.h"
#include "sniper/Crosshair.h"

#include <string>
#include <vector>

namespace platform {
class Animation;
}

namespace game {

class FPSController;

class Gun : public platform::Component {
  public:
    // gunState values.
    static constexpr int kReady = 0;
    static constexpr int kCooldown = 1;
    static constexpr int kBolting = 2;
    static constexpr int kReloadRequested = 3;
    static constexpr int kReloading = 4;

    bool Active = true;
    platform::Template Bullets;
    float LifeTimeBullet = 5;
    platform::Template Shell;
    platform::Ref<platform::Entity> ShellSpawn;
    platform::Ref<platform::Camera> NormalCamera;
    float FireRate = 0.2f;
    float KickPower = 10;
    std::vector<float> ZoomFOVLists;
    int IndexZoom = 0;
    platform::Vec2 Offset{0}; // thousandths added to the bullet direction
    float CooldownTime = 0.8f;
    float BoltTime = 0.35f; // play fraction of the bolt clip that ejects the case
    platform::Picture CrosshairImg;
    platform::Picture CrosshairZoom;
    bool HideGunWhileZooming = true;
    platform::SoundClip SoundGunFire;
    platform::SoundClip SoundBoltEnd;
    platform::SoundClip SoundBoltStart;
    platform::SoundClip SoundReloadStart;
    platform::SoundClip SoundReloadEnd;
    float MouseSensitive = 1;
    bool Zooming = false;
    bool SemiAuto = false;
    bool InfinityAmmo = true;
    int BulletNum = 1;
    int Spread = 0;
    int Clip = 30;
    int ClipSize = 30;
    int AmmoIn = 1;
    int AmmoPack = 90;
    float MouseSensitiveZoom = 0.5f;
    bool boltout = false;
    double timefire = 0;
    int gunState = kReady;
    platform::Ref<platform::AudioSource> audiosource;
    float fovTemp = 60;
    double cooldowntime = 0;
    platform::Quat rotationTemp{1, 0, 0, 0};
    platform::Vec3 positionTemp{0};
    std::string IdlePose = "Idle";
    std::string ShootPose = "Shoot";
    std::string ReloadPose = "Reload";
    std::string BoltPose = "Bolt";
    platform::Ref<FPSController> FPSmotor;
    bool CheckAnimationFlag = true;

    // The current rifle (the last one created); the mission logic switches it off.
    static inline platform::Ref<Gun> thisInstance;
    // Cleared by the first alerting shot of a level, set again by each rifle's first frame.
    static inline bool EnemyAlert = true;

    static void describe(platform::Fields<Gun>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    // Tells the GUI, before the cameras draw, where the scope's surround will hide the view.
    void onLateFrame() override;
    void onGui() override;

    // Shows or hides the rifle and takes it out of the scope, lowered to rise back in.
    void SetActive(bool active);
    // Steps the zoom level up (plus >= 1) or down (plus <= 0), never past either end.
    void ZoomDelta(int plus);
    // Only when ready: drops the chambered round and the magazine, then reloads.
    void Reload();
    void Zoom() { Zooming = !Zooming; }
    void OffsetAdjust(platform::Vec2 adj) { Offset += adj; }
    void Shoot();

    // "H 0 : V 0.5": the scope label.
    std::string offsetLabel() const;

  private:
    platform::Animation* animation() const;
    void stateStep(platform::Animation& anim);
    void updateZoom();
    void spawnBullet(const platform::Camera& camera);
    void ejectShell();
    void playOnce(const platform::SoundClip& sound) const;
    // Normalised time of a clip; a missing clip reads as played through.
    float playFraction(platform::Animation& anim, const std::string& clip) const;
    // Whether the GUI pass draws the crosshair or the scope now, and where the scope goes.
    bool drawsSights() const;
    platform::Rect scopeRect() const;

    platform::PictureSize crosshairSize_;
};

} // namespace game
