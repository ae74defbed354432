#pragma once
// A guard that wanders to random points and changes its gait and clip at the rifle's first
// shot.

#include "platform/audio.h"
#include "platform/physics/character_controller.h"
#include "platform/scene/registry.h"

#include <string>
#include <vector>

namespace game {

class Enemy : public platform::Component {
  public:
    // motionState values; any other keeps the last direction.
    static constexpr int kStand = 0;
    static constexpr int kWalk = 1;

    float GravityMult = 1;
    float Slip = 10; // how fast the walking direction follows the target, per second
    float fallvelocity = 0;
    platform::Vec3 moveDirection{0};
    platform::Ref<platform::Entity> Myself; // carries the Animation; own entity when empty
    float Speed = 3;
    std::vector<platform::SoundClip> footstepSound;
    platform::Vec3 targetPosition{0};
    int timethink = 0; // frames until the next target point
    int motionState = kStand;
    std::string beforeAnimation;
    std::string afterAnimation;
    int beforeAlert = kStand;
    int afterAlert = kStand;
    platform::Ref<platform::CharacterController> characterController;
    float DistanceToGround = 0.1f;
    bool isGrounded = false;

    // The last guard created.
    static inline platform::Ref<Enemy> EnemyScript;
    // 0 before the level's first alerting shot, 1 after it.
    static inline int isAlert = 0;

    static void describe(platform::Fields<Enemy>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    // Whether the guard stands on something.
    bool GroundChecking() const;

  private:
    void Think();
    void Turn(platform::Vec3 direction);
    void CrossFadeTo(const std::string& clip);
    bool isPartOfGuard(const platform::Entity& e) const;

    bool missingAnimationReported_ = false;
};

} // namespace game
