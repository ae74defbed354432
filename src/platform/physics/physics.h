#pragma once
// Rigid bodies, colliders, trigger volumes, collision reports and ray casts, on Bullet.
//
// Colliders and rigid bodies join the installed PhysicsWorld when they are activated and
// leave it when deactivated or destroyed. The world groups them: a Rigidbody and every active
// collider on its entity and below it (down to the next Rigidbody) make one Bullet body; a
// collider with no Rigidbody above it is static, and follows its entity when a script moves
// it. Trigger colliders are ghost objects that follow their entity. A CharacterController
// (character_controller.h) is never part of a body: it is an upright kinematic capsule of its
// own, moved by its Move(). Bodies nested below bodies (ragdoll bones) are written back
// parents first.
//
// PhysicsWorld::step runs once per fixed step, in the engine's frame step 4, after the
// physics-step callbacks: it places kinematic bodies and moved static colliders where their
// entities are, steps Bullet by exactly the fixed step, writes dynamic bodies back to their
// entities, then reports trigger enter / leave and collision enter / leave. The reports are
// collected first and delivered after, so a handler may destroy anything: reports to or
// about objects gone meanwhile are skipped, and Bullet objects of removed colliders leave the
// simulation after the step.
//
// A fast body (a scripted bullet) is swept along each step's path: every trigger volume it
// crossed is entered in that step, in the order met, and left at the next unless it still
// overlaps; one that moved farther than its own thickness stops at the first solid it met.
// Bodies with WheelColliders below them are vehicles (wheel_collider.h).

#include "platform/geometry.h"
#include "platform/scene/registry.h"
#include "platform/world_queries.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class btCollisionShape;

namespace platform {

class Rigidbody;

// Layer 2 is "ignore raycast": ray casts with the default mask pass through it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr int kAllLayers = ~0;

// --- Colliders -----------------------------------------------------------------------------

class Collider : public Component {
  public:
    Vec3 center{0}; // in the entity's own space
    bool isTrigger = false;

    Collider();
    // The active Rigidbody on this entity or the nearest above it, or nullptr (static).
    Rigidbody* attachedRigidbody() const;
    // Stable for the collider's life; report pairs are keyed by it.
    std::uint64_t colliderId() const { return id_; }

    void onActivated() override;
    void onDeactivated() override;

  private:
    // Bullet shapes are built by the physics world alone (physics_world_impl.h).
    friend class ColliderShapes;
    // A Bullet shape for an entity of world scale `scale`; `dynamic` when it moves with a
    // dynamic or kinematic body (concave meshes cannot).
    virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool dynamic) const = 0;

    std::uint64_t id_;
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1};
    static void describe(Fields<BoxCollider>& f);

  private:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool dynamic) const override;
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    static void describe(Fields<SphereCollider>& f);

  private:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool dynamic) const override;
};

enum class Axis { X, Y, Z };
template <> struct EnumNames<Axis> {
    static constexpr std::array<const char*, 3> names{"x", "y", "z"};
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2; // end to end, caps included
    Axis direction = Axis::Y;
    static void describe(Fields<CapsuleCollider>& f);

  private:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool dynamic) const override;
};

// A unit primitive's surface, or a list of triangles (three points each) when one is given.
// On a moving body it collides as the convex hull of its points.
class MeshCollider : public Collider {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    std::vector<Vec3> triangles;
    static void describe(Fields<MeshCollider>& f);
    std::vector<Vec3> points() const;

  private:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale, bool dynamic) const override;
};

// --- Rigid bodies --------------------------------------------------------------------------

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Axes a body may not move along or turn about, in world space.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezePositionZ = 4,
    FreezeRotationX = 8,
    FreezeRotationY = 16,
    FreezeRotationZ = 32,
    FreezePosition = 7,
    FreezeRotation = 56,
    FreezeAll = 63,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) ==
           static_cast<unsigned>(flag);
}
// Scene data gives a name ("freeze_rotation") or a list of them ("none", "freeze_position_x",
// ..., "freeze_rotation_z", "freeze_position", "freeze_rotation", "freeze_all").
void decode(const Value& v, RigidbodyConstraints& out, FieldContext& ctx);

class Rigidbody : public Component {
  public:
    float mass = 1;
    float drag = 0;            // per second, linear
    float angularDrag = 0.05f; // per second, angular
    bool useGravity = true;
    bool isKinematic = false; // moved by its entity, pushes dynamic bodies, is not pushed
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 centerOfMass{0}; // in the entity's own space, unscaled

    static void describe(Fields<Rigidbody>& f);

    void onActivated() override;
    void onDeactivated() override;

    // World-space force; its mode says how mass and time enter.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A force given in the entity's own axes.
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: it also turns the body.
    void AddForceAtPosition(Vec3 force, Vec3 point, ForceMode mode = ForceMode::Force);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const; // radians per second
    void setAngularVelocity(Vec3 w);
    bool isSleeping() const;
    void WakeUp();
};

// --- Reports ---------------------------------------------------------------------------------

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0, 1, 0}; // pushes this collider away from the other
    float separation = 0; // negative: overlap
};

// What one side of a collision is told about the other.
struct Collision {
    Ref<Collider> collider;   // the other collider
    Ref<Rigidbody> rigidbody; // its body, if any
    Vec3 relativeVelocity{0}; // the other's velocity minus this one's, at the start of contact
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    Entity& entity() const { return collider->entity(); }
};

// --- The world -----------------------------------------------------------------------------

// Which colliders a ray cast may stop at.
using ColliderFilter = std::function<bool(const Collider&)>;

// Also the world's answers to the queries of code outside this room (platform/world_queries.h).
class PhysicsWorld : public WorldQueries {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of exactly `fixedDelta` seconds, with its reports.
    void step(float fixedDelta);
    // Wall-clock seconds spent inside Bullet's own simulation step so far, for benchmarks that
    // set the engine's frame against it.
    double simulationSeconds() const;

    Vec3 gravity() const override;
    void setGravity(Vec3 g);
    // Whether ray casts hit trigger colliders.
    bool queriesHitTriggers = true;

    // Every collider the ray crosses within `length`, nearest first. `direction` need not
    // be of unit length.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float length,
                                       int layerMask = kDefaultRaycastLayers);
    // The same into `out` (cleared first), whose room a caller casting many rays keeps.
    void raycastAll(Vec3 origin, Vec3 direction, float length, int layerMask,
                    std::vector<RaycastHit>& out);
    // The nearest, if any.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float length,
                 int layerMask = kDefaultRaycastLayers);
    // The nearest that `accept` takes, if any: the first of raycastAll's hits it takes, found
    // without testing anything beyond it.
    bool raycastFirst(Vec3 origin, Vec3 direction, float length, int layerMask,
                      const ColliderFilter& accept, RaycastHit& hit);
    std::vector<Entity*> solidsAlong(Vec3 origin, Vec3 direction, float length,
                                     int layerMask) override;
    // Places in Bullet what moved since the last query or step, as every query above does
    // before it runs. A caller that leaves out a query it does not need calls this instead,
    // so that Bullet's broadphase is updated at the same moments and the physics plays on
    // exactly as with the query.
    void placeMoved();

    // Called by the components.
    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    bool castFirst(Vec3 origin, Vec3 direction, float length, int layerMask,
                   const ColliderFilter* accept, RaycastHit& hit);

    std::unique_ptr<Impl> impl_;
};

// Many rays cast one after another along a path (a falling bullet's look-ahead), each asking
// for the nearest hit a filter takes: every answer is the world's raycastFirst. What moved is
// placed once, and the colliders the filter could take near the path are gathered once for
// each stretch of it instead of searched for on every ray. A batch notices moves, colliders
// coming and going and steps made while it lasts, and starts over.
class RayBatch {
  public:
    RayBatch(PhysicsWorld& world, int layerMask, ColliderFilter accept);
    ~RayBatch();
    RayBatch(const RayBatch&) = delete;
    RayBatch& operator=(const RayBatch&) = delete;

    bool first(Vec3 origin, Vec3 direction, float length, RaycastHit& hit);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The physics world of the running engine, for the game's scripts and the components.
namespace physics {
void install(PhysicsWorld* world); // not owned; installs its world queries too
PhysicsWorld& world();
PhysicsWorld* installed();
inline std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float length,
                                          int layerMask = kDefaultRaycastLayers) {
    return world().raycastAll(origin, direction, length, layerMask);
}
inline bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float length,
                    int layerMask = kDefaultRaycastLayers) {
    return world().raycast(origin, direction, hit, length, layerMask);
}
inline bool raycastFirst(Vec3 origin, Vec3 direction, float length, int layerMask,
                         const ColliderFilter& accept, RaycastHit& hit) {
    return world().raycastFirst(origin, direction, length, layerMask, accept, hit);
}
} // namespace physics

// Registers the physics components under their content names.
void registerPhysicsComponents(ComponentRegistry& registry);

} // namespace platform
