#pragma once
// A character controller: an upright capsule moved by scripts, not by forces. Move() sweeps
// it through the static and moving colliders, slides it along what it touches, climbs steps
// up to stepOffset and walks slopes up to slopeLimit; it is itself a collider (ray casts and
// other controllers meet it). The character motor on top of it adds gravity, jumping and a
// speed boost, for the player's rig.
//
// Move() sweeps the capsule in three passes, as a walking character expects: up (by the
// motion's rise, plus stepOffset while walking on the ground), sideways (sliding along what it
// meets), then down (by the motion's fall and the step). A step that lands on ground steeper
// than slopeLimit is taken back and the move is redone without it, so a steep ramp blocks
// like a wall while a low ledge is climbed. The capsule keeps a small gap to what it touches
// and finds ground up to skinWidth below it.

#include "platform/physics/physics.h"

namespace platform {

class CharacterSweeper;
struct CharacterMoveMemo;
struct PhysicsPart;

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

class CharacterController : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;        // end to end, caps included; its axis is the world's up
    float slopeLimit = 45;   // degrees
    float stepOffset = 0.3f; // metres
    float skinWidth = 0.08f;

    static void describe(Fields<CharacterController>& f);

    // Moves the entity by `motion` (world metres) as far as the world allows, sliding along
    // obstacles. Triggers do not stop it, nor do colliders on its own entity and below it.
    // Returns what it touched; an inactive controller does not move. velocity() takes the
    // frame time: scripts call this every frame (the motor, which runs every physics step,
    // moves over the step length instead).
    CollisionFlags Move(Vec3 motion);
    // Touched ground below during the last Move.
    bool isGrounded() const { return has(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    // The distance actually moved by the last Move over the frame time it ran in.
    Vec3 velocity() const { return velocity_; }
    // The world centre of the capsule.
    Vec3 worldCenter() const;

  private:
    friend class CharacterMotor;
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool dynamic) const override;
    // Move() over a known time, for velocity().
    CollisionFlags move(Vec3 motion, float seconds);
    // Where the capsule ends from its place now; sets flags_.
    Vec3 resolve(CharacterSweeper& sweeper, Vec3 start, Vec3 motion, bool wasGrounded);
    bool remembered(PhysicsWorld::Impl& world, PhysicsPart& part,
                    const CharacterMoveMemo& question) const;

    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0};
};

// Gravity, jump and speed boost on the CharacterController of its entity, every physics step.
// velocity() is the motor's own: the horizontal input speed and the vertical speed (stopped by
// ground and ceiling); the controller's velocity() is what it actually moved.
class CharacterMotor : public Component {
  public:
    bool canControl = true;
    Vec3 inputMoveDirection{0}; // world, length up to 1
    bool inputJump = false;     // held: jumps whenever grounded
    float maxSpeed = 6;         // metres per second at full input
    float boostMultiplier = 1;  // written by the rig: a short speed boost decays back to 1
    float gravity = 20;         // metres per second squared, down
    float maxFallSpeed = 20;
    float jumpHeight = 1; // metres

    static void describe(Fields<CharacterMotor>& f);
    void onFirstFrame() override;
    void onPhysicsStep() override;

    bool grounded() const;
    Vec3 velocity() const { return velocity_; }

  private:
    Ref<CharacterController> controller_;
    Vec3 velocity_{0};
};

} // namespace platform
