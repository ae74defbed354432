/*
 * Moves a guard towards random points and switches its motion and clip by the class-wide isAlert.
 * Each frame picks or keeps a target, probes for ground, turns the guard, chooses the motion state
 * and then makes a single controller move that carries both walking and falling. The order
 * matters: Think may replace the target before its height is levelled, and the ground result
 * decides at the end whether the fall speed grows. The guard's own colliders are left out of the
 * ground probe.
 */
#include "actors/Enemy.h"

#include "platform/animation/animation.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

#include <algorithm>

namespace game {
namespace {

using platform::Quat;
using platform::Vec3;

// Counted in frames, not seconds: at 50 frames a second a target lasts about ten seconds, at 100
// about five.
constexpr int kThinkFrames = 500;
// Target points lie in [-500, 500) on x and z, wherever the guard stands.
constexpr int kWanderMin = -500;
constexpr int kWanderEnd = 500;
constexpr float kTurnRate = 5;
constexpr float kFallAcceleration = -90;
constexpr float kCrossFadeSeconds = 0.3f;
constexpr float kGroundProbeMargin = 0.01f;

// The rotation whose forward (+z) is `forward`, upright.
Quat lookRotation(Vec3 forward) {
    // `forward` must have unit length, since it becomes a matrix column as it is. Looking straight
    // up or down makes this cross product vanish, and the world's forward axis then stands in for
    // up.
    Vec3 right = glm::cross(platform::kWorldUp, forward);
    if (glm::length(right) < 1e-6f)
        right = glm::cross(platform::kWorldForward, forward);
    right = glm::normalize(right);
    return glm::quat_cast(glm::mat3(right, glm::cross(forward, right), forward));
}

// Normalised linear interpolation the short way round, factor clamped to [0, 1].
Quat nlerp(Quat from, Quat to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; a negative dot product means the blend
    // would take the long way, so one end is flipped.
    if (glm::dot(from, to) < 0)
        to = -to;
    return glm::normalize(from * (1 - t) + to * t);
}

} // namespace

bool Enemy::isPartOfGuard(const platform::Entity& e) const {
    // Climbs from the entity to the root, so the guard itself and anything below it count as its
    // own.
    for (const platform::Entity* at = &e; at; at = at->parent())
        if (at == &entity())
            return true;
    return false;
}

void Enemy::describe(platform::Fields<Enemy>& f) {
    f.field("GravityMult", &Enemy::GravityMult)
        .field("Slip", &Enemy::Slip)
        .field("fallvelocity", &Enemy::fallvelocity)
        .field("moveDirection", &Enemy::moveDirection)
        .field("Myself", &Enemy::Myself)
        .field("Speed", &Enemy::Speed)
        .atLeast(0)
        .field("footstepSound", &Enemy::footstepSound)
        .field("targetPosition", &Enemy::targetPosition)
        .field("timethink", &Enemy::timethink)
        .field("motionState", &Enemy::motionState)
        .field("beforeAnimation", &Enemy::beforeAnimation)
        .field("afterAnimation", &Enemy::afterAnimation)
        .field("beforeAlert", &Enemy::beforeAlert)
        .field("afterAlert", &Enemy::afterAlert)
        .field("characterController", &Enemy::characterController)
        .field("DistanceToGround", &Enemy::DistanceToGround)
        .field("isGrounded", &Enemy::isGrounded);
}

// Guards are created with their level, so the level starts unalerted.
void Enemy::onCreated() {
    // Both statics belong to all guards: creating another one in mid-level would put every guard
    // back to its unalerted state.
    EnemyScript = this;
    isAlert = 0;
}

void Enemy::onFirstFrame() {
    if (!Myself)
        Myself = &entity();
    // Replaces whatever the scene data held. It may come out null, in which case onFrame skips the
    // move.
    characterController = entity().getComponent<platform::CharacterController>();
    CrossFadeTo(beforeAnimation);
}

void Enemy::onFrame() {
    const float dt = platform::time::deltaTime();
    Think();
    isGrounded = GroundChecking();
    const Vec3 position = entity().position();
    // With the target at the guard's own height the direction stays horizontal, so the guard turns
    // without tilting. On the point itself the direction is zero, which avoids normalising a zero
    // vector.
    targetPosition.y = position.y;

    const Vec3 toTarget = targetPosition - position;
    const Vec3 direction = glm::length(toTarget) > 1e-6f ? glm::normalize(toTarget) : Vec3(0);
    Turn(direction);

    // Rewritten every frame, so a motionState set elsewhere lasts only while isAlert is neither 0
    // nor 1.
    if (isAlert == 0) {
        motionState = beforeAlert;
        CrossFadeTo(beforeAnimation);
    } else if (isAlert == 1) {
        motionState = afterAlert;
        CrossFadeTo(afterAnimation);
    }

    if (motionState == kStand)
        moveDirection = Vec3(0);
    else if (motionState == kWalk)
        moveDirection = glm::mix(moveDirection, direction, std::clamp(Slip * dt, 0.0f, 1.0f));

    // The fall speed rides in the direction's height and is never reset: once down, the
    // guard keeps pressing into the ground, which keeps its controller grounded.
    moveDirection.y = fallvelocity;
    if (auto* controller = characterController.get())
        controller->Move(moveDirection * Speed * dt);
    // Added after the move, so it takes effect next frame, where Speed scales it too. With
    // GravityMult 1 and 0.02 s frames, the first airborne frame adds -1.8, and at Speed 3 the next
    // one drops the guard by 0.108.
    if (!isGrounded)
        fallvelocity += GravityMult * kFallAcceleration * dt;
}

bool Enemy::GroundChecking() const {
    const auto* collider = entity().getComponent<platform::Collider>();
    if (!collider)
        return false;
    const auto* controller = characterController.get();
    if (controller && controller->isGrounded())
        return true;
    // The ray starts at the body's centre, so DistanceToGround is measured from there and not from
    // the feet; 0.1 gives a ray of 0.11.
    const Vec3 centre =
        controller ? controller->worldCenter() : entity().transformPoint(collider->center);
    // The probe starts inside the guard's own body; only something else counts as ground.
    platform::RaycastHit ground;
    return platform::physics::raycastFirst(
        centre, -platform::kWorldUp, DistanceToGround + kGroundProbeMargin,
        platform::kDefaultRaycastLayers,
        [this](const platform::Collider& c) { return !isPartOfGuard(c.entity()); }, ground);
}

// A new point on the first frame, then every 501 frames.
void Enemy::Think() {
    if (timethink <= 0) {
        const int x = platform::random::range(kWanderMin, kWanderEnd);
        const int z = platform::random::range(kWanderMin, kWanderEnd);
        targetPosition = Vec3(static_cast<float>(x), 0, static_cast<float>(z));
        timethink = kThinkFrames;
    } else {
        --timethink;
    }
}

void Enemy::Turn(Vec3 direction) {
    if (direction == Vec3(0))
        return; // standing on its point: no direction to face
    entity().setRotation(nlerp(entity().rotation(), lookRotation(direction),
                               kTurnRate * platform::time::deltaTime()));
}

void Enemy::CrossFadeTo(const std::string& clip) {
    if (auto* animation = Myself ? Myself->getComponent<platform::Animation>() : nullptr) {
        animation->CrossFade(clip, kCrossFadeSeconds);
        return;
    }
    // The fade is requested every frame, so the flag holds the error to one per guard.
    if (!missingAnimationReported_) {
        missingAnimationReported_ = true;
        platform::log::error("Enemy on " + entity().path() + " has no Animation on " +
                             (Myself ? Myself->path() : std::string("its Myself")) +
                             " to play its clips");
    }
}

} // namespace game
