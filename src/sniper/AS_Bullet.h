#pragma once
// The rifle bullet: a fast rigid body that finds what it passes through with short ray casts
// over the stretch flown in each physics step. It passes through people and props, hitting
// each at most once, until something tagged as a stopper or its hit budget ends it. It also
// feeds the bullet camera: its preset hears what the bullet sees ahead and what it hits.

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class AS_ActionPreset;
class AS_BulletHiter;

class AS_Bullet : public platform::Component {
  public:
    platform::Template ParticleHit; // impact effect where the struck collider has no hit zone
    int Damage = 10;
    float MuzzleVelocity = 790;
    float LifeTime = 1;
    int HitForce = 3000;
    int HitCountMax = 10;
    bool DestroyWhenHit = false;
    float RunningRaylength = 40;
    float FirstRaylength = 20;
    float DetectorLength = 2000; // also the step count of the trajectory prediction
    std::vector<std::string> IgnoreTag{"Player"};
    std::vector<std::string> DestroyerTag{"scene"};
    platform::Template lineRenderer; // debug drawing of the hit rays
    bool hited = false;
    bool firsthited = false;
    bool destroyed = false;
    bool detected = false;
    platform::Ref<AS_ActionPreset> actionPreset;
    float runningLength = 0;
    platform::Vec3 pointShoot{0};
    platform::Vec3 initialPosition{0};
    platform::Vec3 initialVelocity{0};
    platform::Vec3 initialDirection{0};
    std::vector<platform::Ref<platform::Collider>> hittedList;
    float runningmMagnitude = 0;
    platform::Vec3 latestPosition{0};
    int hitcount = 0;
    bool targetdetected = false;

    // Every layer but 2, 4, 26, 27 and 29.
    static constexpr int ignoreWalkThru = -738197525;

    static void describe(platform::Fields<AS_Bullet>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onFrame() override;

    bool RayShoot(bool first);
    void RunningDetectTarget();
    void FirstDetectTarget();
    void PredictionTrajectory();
    bool RayPrediction(platform::Vec3 lastpos, platform::Vec3 currentpos,
                       platform::Vec3 initialPosition, float delta);
    bool tagCheck(const std::string& tag) const;
    bool tagDestroyerCheck(const std::string& tag) const;
    bool hitedCheck(platform::Collider& collider);

  private:
    platform::Rigidbody* body() const;
    // The look-ahead's short rays, one batch for the whole arc.
    platform::RayBatch& zoneRays();
    std::unique_ptr<platform::RayBatch> zoneRays_;
    // Whether a look-ahead result counts as seen at all.
    bool seen(const platform::RaycastHit& hit) const;
    void processHit(const platform::RaycastHit& hit, platform::Vec3 direction, bool first);
    void drawRay(platform::Vec3 origin, platform::Vec3 direction, float length) const;
};

} // namespace game
