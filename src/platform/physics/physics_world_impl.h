#pragma once
// The inside of PhysicsWorld, shared by the physics module's own files only.

#include "platform/physics/bullet.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Bullet objects carry a pointer back to what owns them; the user index says which kind.
// A character controller's object points at its PhysicsPart, as a static collider's does.
enum BulletOwner : int { kOwnerPart = 1, kOwnerBody = 2, kOwnerCharacter = 3 };

// No placement stamp read yet.
constexpr std::uint64_t kUnchecked = ~std::uint64_t{0};

class CharacterController;
struct PhysicsGroup;

// The Bullet shape a collider makes, for the world's own objects.
class ColliderShapes {
  public:
    static std::unique_ptr<btCollisionShape> make(const Collider& c, Vec3 scale, bool dynamic) {
        return c.makeShape(scale, dynamic);
    }
};

// What a character controller's last Move asked and found, with what it met: asked again
// from the same place in a world unchanged around it, it would find the same (a guard
// standing on its point presses down into the ground every frame).
struct CharacterMoveMemo {
    // One collision object whose bounds met the move's tests, as the tests saw it.
    struct Seen {
        const btCollisionObject* object = nullptr;
        bool sweeps = false, overlaps = false; // whether those tests would meet it
        int flags = 0;
        const btCollisionShape* shape = nullptr;
        btTransform place = btTransform::getIdentity();
        bool operator==(const Seen& o) const {
            return object == o.object && sweeps == o.sweeps && overlaps == o.overlaps &&
                   (!(sweeps || overlaps) ||
                    (flags == o.flags && shape == o.shape && place == o.place));
        }
    };
    // The question, and the counts of the world's changes when it was last found to hold.
    std::uint64_t rebuilds = 0, solidMoves = 0, members = 0;
    Vec3 start{0}, motion{0};
    bool wasGrounded = false;
    Vec3 center{0};
    float slopeLimit = 0, stepOffset = 0, skinWidth = 0;
    // The bounds of every test it ran, and what lay in them, by object.
    btVector3 low{0, 0, 0}, high{0, 0, 0};
    std::vector<Seen> seen;
    // The answer.
    Vec3 end{0};
    unsigned flags = 0;
};

// One collider as Bullet sees it: a child of its group's compound body, or an object of its
// own (a static collider, a trigger).
struct PhysicsPart {
    Ref<Collider> collider;
    const Collider* key = nullptr; // the collider's address, also once it is gone
    std::uint64_t id = 0;
    bool trigger = false;
    PhysicsGroup* group = nullptr;
    Entity* entity = nullptr; // the collider's; valid while `collider` is
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;      // static colliders and triggers
    btTransform local = btTransform::getIdentity(); // in the body's frame, for body groups
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    // The entity's placement stamp when last compared with the above: while it holds, the
    // comparison would come out the same.
    std::uint64_t checkedStamp = kUnchecked;
    // A character controller's last move (no other part keeps one).
    std::unique_ptr<CharacterMoveMemo> moveMemo;
};

// The settings of a Rigidbody as they were last given to Bullet.
struct AppliedBody {
    float mass = 0, drag = 0, angularDrag = 0;
    bool useGravity = false, isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool operator==(const AppliedBody&) const = default;
};

// A Rigidbody with the colliders it carries, or the colliders of one entity with no body.
struct PhysicsGroup {
    Entity* root = nullptr;
    std::weak_ptr<const void> rootToken;
    Ref<Rigidbody> body;
    std::vector<std::uint64_t> signature;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<std::unique_ptr<PhysicsPart>> parts;
    std::vector<PhysicsPart*> solids; // by compound child index
    AppliedBody applied;
    Vec3 centerOfMass{0};
    Vec3 lastPosition{0};
    Quat lastRotation{1, 0, 0, 0};
    std::uint64_t checkedStamp = kUnchecked; // as PhysicsPart's
    // Half the body's thinnest extent: a body that moves farther in one step may have
    // crossed a trigger volume without overlapping it at either end.
    float innerRadius = 0;
    std::unique_ptr<Vehicle> vehicle; // when wheels carry the body

    // A character controller stands alone: never part of a body, whatever is above it.
    bool character = false;
    // Listed among the groups the next reconcile looks at.
    bool changed = false;
    Vec4 shapeKey{0}; // a character's radius, height and scale, as its shape was built

    bool rootAlive() const { return !rootToken.expired(); }
};

// Keeps Bullet constraints valid while bodies come and go: a joint's constraint is rebuilt
// whenever either of its bodies is.
class JointLink {
  public:
    virtual ~JointLink() = default;
    // Builds the constraint (or returns nullptr when a body is missing).
    virtual std::unique_ptr<btTypedConstraint> build(PhysicsWorld::Impl& world) = 0;
};

// Keeps out of the broadphase the trigger pairs no report can come from (two volumes with no
// body, a volume and static scenery, a person's hit zones in their own controller): Bullet
// would solve each of them twice a step for nothing. Pairs of solids keep the group rules.
// Ray casts and sweeps do not pass through it.
struct ReportingPairs : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    ReportingPairs reportingPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<Ref<Collider>> colliders; // active, in the order they joined
    std::vector<Ref<Rigidbody>> bodies;
    std::vector<std::unique_ptr<PhysicsGroup>> groups;
    std::unordered_map<const Collider*, PhysicsPart*> characters;
    std::vector<Ref<WheelCollider>> wheels; // active, in the order they joined
    bool dirty = false;
    // What came or went since the last reconcile, so that it looks only there and not at the
    // whole level: the groups that may no longer match their components, and the components
    // that joined. After the entity tree was rearranged (or on the first reconcile) it
    // looks at everything.
    struct Changes {
        std::vector<PhysicsGroup*> groups;
        std::vector<Ref<Collider>> colliders;
        std::vector<Ref<Rigidbody>> bodies;
        std::uint64_t reparents = ~std::uint64_t{0};
    };
    Changes changes;
    // Every reconcile looks at the whole level (for tests that compare the two ways).
    bool reconcileEverything = false;
    // The order colliders joined in (their place in `colliders`), and the part built for each.
    std::unordered_map<const Collider*, std::uint64_t> joinOrder;
    std::uint64_t joins = 0;
    std::unordered_map<const Collider*, PhysicsPart*> partOf;
    // The group of every entity with a body or colliders of its own (characters apart).
    std::unordered_map<const Entity*, PhysicsGroup*> groupAt;
    // Counts the reconciles that rebuilt Bullet objects: a character's remembered move holds
    // only while this stays (a new object may take a freed one's address).
    std::uint64_t rebuilds = 0;
    // Counts the moves of solid objects (a placement that changed, a body awake after a step,
    // a body's settings given anew): while neither count nor the scene's members changed, a
    // character's remembered move holds without looking around it.
    std::uint64_t solidMoves = 0;
    double simulationSeconds = 0;
    bool hitTriggers = true;

    struct Joint {
        JointLink* link;
        std::unique_ptr<btTypedConstraint> constraint;
        const btRigidBody* a = nullptr;
        const btRigidBody* b = nullptr;
    };
    std::vector<Joint> joints;

    // Pairs touching after the last step, keyed by the two collider ids (smaller first).
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct PairInfo {
        Ref<Collider> a, b;
    };
    std::map<PairKey, PairInfo> triggerPairs;
    std::map<PairKey, PairInfo> collisionPairs;

    // --- Groups (physics_groups.cpp)
    // Brings Bullet's objects in line with the active components.
    void reconcile();
    // The component notifications (physics_world.cpp's add and remove).
    void colliderJoined(Collider& c);
    void colliderLeft(Collider& c);
    void bodyJoined(Rigidbody& b);
    void bodyLeft(Rigidbody& b);
    PhysicsGroup* groupOf(const Rigidbody& b);
    // The collider a Bullet object (and compound child) stands for.
    PhysicsPart* resolve(const btCollisionObject* object, int childIndex) const;

    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);

    void addJoint(JointLink& link);
    void removeJoint(JointLink& link);
    void rebuildJoints();
    // The Bullet body of an active Rigidbody as the world holds it now (no reconcile).
    btRigidBody* rigidOf(const Rigidbody& b) const;

    // The Bullet object of an active character controller, after a reconcile.
    PhysicsPart* characterPart(const CharacterController& c);
    // Puts a character's object where its controller is and refreshes its bounds.
    void placeCharacter(PhysicsPart& part);

    // --- The step (physics_step.cpp)
    void step(float dt);
    // Places kinematic bodies, moved static colliders and teleported bodies. A character's
    // sweeps meet solids only: the trigger volumes without a body can wait for the step.
    enum class Sync { All, Solids };
    void syncTransforms(Sync what = Sync::All);
    // The same before a query, skipped when no transform changed since the last placement
    // (a falling bullet's launch casts two thousand rays in one frame).
    void syncForQuery();
    std::uint64_t syncedEdits = ~std::uint64_t{0};
    void writeBack();
    // The groups a sync looks at, in the world's order, as of the rebuild count `builtAt`.
    struct SyncLists {
        std::uint64_t builtAt = ~std::uint64_t{0};
        std::vector<PhysicsGroup*> all, solids;
    } syncLists;
    const std::vector<PhysicsGroup*>& syncedGroups(Sync what);

    // --- Queries (physics_queries.cpp)
    // One ray's hits as Bullet reports them, kept from ray to ray so that casting does not
    // allocate.
    struct RayHit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    std::vector<RayHit> rayHits;
    // Fixed steps taken: Bullet reorders its broadphase in a step even when nothing moved.
    std::uint64_t steps = 0;

  private:
    // The whole level's groups made anew where they no longer match; or only those of the
    // entities whose components came or went.
    void reconcileAll();
    void reconcileChanges();
    struct Wanted;
    struct Motion;
    using Motions = std::unordered_map<const Rigidbody*, Motion>;
    bool dropUnlessHeld(PhysicsGroup& g, Wanted* w, Motions& motion);
    bool dropUnlessHeld(PhysicsGroup& g, bool controllerWanted);
    void buildUnheld(const std::vector<Wanted>& wanted, const Motions& motion);
    PhysicsGroup* bodyGroup(const Rigidbody& b) const;
    void markChanged(PhysicsGroup& g);
    void destroyGroup(PhysicsGroup& g);
    void dropConstraint(Joint& j);
    void buildCharacter(CharacterController& c);
    void checkCharacterShapes();
    // A body whose centre of mass a script moved is rebuilt around it.
    void checkBodyFrames();
    void reconcileVehicles();
    void buildGroup(Entity& root, Rigidbody* body, const std::vector<Collider*>& colliders);

    // --- Rigid bodies (rigidbody.cpp)
    void applyBody(PhysicsGroup& g, const Rigidbody& b, bool reAdd);
    void refreshBody(PhysicsGroup& g, const Rigidbody& b);

    void placeGhosts(PhysicsGroup& g, const btTransform& bodyWorld);
    // Where each body was, and how fast, before this step.
    std::unordered_map<const btRigidBody*, btTransform> framesBefore;
    std::unordered_map<const btCollisionObject*, btVector3> velocitiesBefore;

    // --- Fast bodies (fast_bodies.cpp)
    // Where a dynamic body was before this step, when it has moved farther than `thicknesses`
    // times its own thickness since; else nullptr.
    const btTransform* movedFarFrom(const PhysicsGroup& g, float thicknesses) const;
    // Fast bodies stop at the first solid they met within the step.
    void stopFastBodies();
    struct SweptTrigger {
        PairKey key;
        PairInfo pair; // the trigger first
    };
    // The trigger volumes that fast bodies crossed in the last step, in the order they met
    // them.
    std::vector<SweptTrigger> sweepFastBodies();

    // --- Reports (physics_reports.cpp)
    struct Touch {
        PairInfo pair;
        Collision forA, forB;
    };
    struct TriggerReport {
        PairInfo pair;
        bool enter;
    };
    struct CollisionReport {
        Touch touch;
        bool enter;
    };
    // A touching contact point of two solid colliders, kept from step to step so that
    // collecting does not allocate.
    struct SolidContact {
        PairKey key;
        std::size_t order; // as Bullet listed it
        const btPersistentManifold* manifold;
        const btManifoldPoint* point;
        bool flipped; // body 0 is the pair's second collider
    };
    std::vector<SolidContact> solidContacts;
    void collectAndDeliver();
    std::map<PairKey, PairInfo> touchingTriggers();
    void touchingSolids();
    Touch touchOf(std::span<const SolidContact> points) const;
    std::vector<TriggerReport> triggerChanges(std::map<PairKey, PairInfo> triggersNow);
    std::vector<CollisionReport> collisionChanges();
    static void deliver(const std::vector<TriggerReport>& triggerReports,
                        const std::vector<CollisionReport>& collisionReports);
    btVector3 velocityOf(const btCollisionObject* o) const;
};

// Shared by the module's files (physics_world.cpp).
btVector3 toBt(Vec3 v);
Vec3 fromBt(const btVector3& v);
btQuaternion toBt(Quat q);
Quat fromBt(const btQuaternion& q);
// Where a collider sits in the world: its entity's transform, moved by its centre.
btTransform colliderWorld(const Collider& c);
// The frame of a body: its entity's place moved to the centre of mass.
btTransform bodyWorld(const Entity& root, Vec3 centerOfMass);
bool stillActive(const Ref<Collider>& c);

} // namespace platform
