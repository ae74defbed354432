// The collider and rigid-body components: their fields, their shapes, and joining the world.

#include "platform/physics/bullet.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace platform {

namespace {

// Post-increment on an atomic: the first collider gets 1, the next 2, and colliders built on
// different threads still get different ids. Counting starts at 1, so 0 is not handed out.
std::uint64_t nextColliderId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Signs are dropped, so a mirrored scale counts by its size: (-3, 1, 2) gives 3.
float largest(Vec3 v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

} // namespace

// --- Collider ------------------------------------------------------------------------------

Collider::Collider() : id_(nextColliderId()) {}

// Climbs from the collider's own entity towards the root and stops at the first body that is
// active and enabled. A disabled body does not end the search: one further up can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Entity* e = &entity(); e; e = e->parent())
        for (Rigidbody* b : e->getComponents<Rigidbody>())
            if (b->isActiveAndEnabled())
                return b;
    // No usable body on the entity or above it.
    return nullptr;
}

// Without an installed world this does nothing, and the collider is not queued to join one later.
void Collider::onActivated() {
    if (PhysicsWorld* w = physics::installed())
        w->add(*this);
}

void Collider::onDeactivated() {
    if (PhysicsWorld* w = physics::installed())
        w->remove(*this);
}

void BoxCollider::describe(Fields<BoxCollider>& f) {
    f.field("size", &BoxCollider::size)
        .atLeast(0)
        .field("center", &Collider::center)
        .field("is_trigger", &Collider::isTrigger);
}

// Bullet takes half extents. Mirrored scales are made positive and a flat side is kept at 1e-4:
// size (2, 0, 1) at scale (1, 1, -3) gives (1, 0.0001, 1.5). The collider's center is not part of
// the shape, here or in the other makeShape methods of these colliders.
std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 scale, bool) const {
    const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-4f));
    return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
}

void SphereCollider::describe(Fields<SphereCollider>& f) {
    f.field("radius", &SphereCollider::radius)
        .above(0)
        .field("center", &Collider::center)
        .field("is_trigger", &Collider::isTrigger);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 scale, bool) const {
    // An uneven scale cannot stretch a sphere, so the largest axis decides: radius 0.5 at scale
    // (1, -4, 2) gives 2.
    return std::make_unique<btSphereShape>(std::max(std::abs(radius) * largest(scale), 1e-4f));
}

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
    f.field("radius", &CapsuleCollider::radius)
        .above(0)
        .field("height", &CapsuleCollider::height)
        .atLeast(0)
        .field("direction", &CapsuleCollider::direction)
        .field("center", &Collider::center)
        .field("is_trigger", &Collider::isTrigger);
}

// Along Y, radius 0.5 and height 2 at scale (1, 3, 2) give a radius of 0.5 * 2 = 1 and a cylinder
// of 2 * 3 - 2 * 1 = 4.
std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 scale, bool) const {
    const Vec3 s = glm::abs(scale);
    // The radius scales with the larger of the two cross axes, the length with the axis itself.
    float along = s.y, across = std::max(s.x, s.z);
    if (direction == Axis::X)
        along = s.x, across = std::max(s.y, s.z);
    else if (direction == Axis::Z)
        along = s.z, across = std::max(s.x, s.y);
    const float r = std::max(std::abs(radius) * across, 1e-4f);
    // Bullet's height is the cylinder between the caps; a capsule shorter than its width is a
    // sphere.
    const float cylinder = std::max(std::abs(height) * along - 2 * r, 0.0f);
    switch (direction) {
    case Axis::X:
        return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case Axis::Z:
        return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default:
        return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

void MeshCollider::describe(Fields<MeshCollider>& f) {
    f.field("mesh", &MeshCollider::mesh)
        .field("triangles", &MeshCollider::triangles)
        .field("center", &Collider::center)
        .field("is_trigger", &Collider::isTrigger);
}

// Returns unscaled corners, three in a row to a triangle, which is how makeShape reads them.
// Explicit triangles win over the primitive named by mesh.
std::vector<Vec3> MeshCollider::points() const {
    if (!triangles.empty()) {
        // The integer division drops an unfinished last triangle: 8 points keep 6.
        std::vector<Vec3> out(triangles.begin(), triangles.begin() + (triangles.size() / 3) * 3);
        return out;
    }
    std::vector<Vec3> out;
    for (const MeshVertex& v : buildPrimitive(mesh).vertices)
        out.push_back(v.position);
    return out;
}

namespace {

// A concave triangle mesh that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
  public:
    // The base builds its tree from the triangles at once, so the mesh must be filled before it
    // comes here. Bases are initialised before members, so mesh.get() is read before the pointer
    // is moved away.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

  private:
    // Bullet's shape keeps only a plain pointer to the triangles, so they have to live as long as
    // the shape does.
    std::unique_ptr<btTriangleMesh> mesh_;
};

} // namespace

// A dynamic collider gets the convex hull of its points, which fills any hollows, because Bullet's
// triangle mesh shape is meant for things that do not move by forces. Otherwise the triangles are
// used as they are.
std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 scale, bool dynamic) const {
    const std::vector<Vec3> p = points();
    // Too few points for one triangle still yield a valid, tiny shape instead of null.
    if (p.size() < 3)
        return std::make_unique<btSphereShape>(1e-4f);
    // The scale is baked into the points with its signs kept, so a negative axis mirrors the mesh.
    const auto bt = [&](Vec3 v) { return btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z); };
    if (dynamic) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : p)
            hull->addPoint(bt(v), false);
        // Bullet pads hulls by their margin; keep it thin so the surface is where it is drawn.
        hull->setMargin(0.01f);
        // addPoint was told not to update the bounds for each point, so they are computed once
        // here, after setMargin because they include the margin.
        hull->recalcLocalAabb();
        return hull;
    }
    auto triangleMesh = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i + 2 < p.size(); i += 3)
        triangleMesh->addTriangle(bt(p[i]), bt(p[i + 1]), bt(p[i + 2]));
    return std::make_unique<OwnedMeshShape>(std::move(triangleMesh));
}

// --- Rigidbody -----------------------------------------------------------------------------

void decode(const Value& v, RigidbodyConstraints& out, FieldContext& ctx) {
    // Runs parallel to bits below: a name's position selects its mask, so both must change
    // together.
    static constexpr std::array<const char*, 10> names{"none",
                                                       "freeze_position_x",
                                                       "freeze_position_y",
                                                       "freeze_position_z",
                                                       "freeze_rotation_x",
                                                       "freeze_rotation_y",
                                                       "freeze_rotation_z",
                                                       "freeze_position",
                                                       "freeze_rotation",
                                                       "freeze_all"};
    // The last three are unions: 7 = 1|2|4 for position, 56 = 8|16|32 for rotation, 63 for both.
    static constexpr std::array<unsigned, 10> bits{0, 1, 2, 4, 8, 16, 32, 7, 56, 63};
    // A list combines its items by recursion: freeze_position_x with freeze_rotation_y gives 1|16
    // = 17. Duplicates change nothing, and an empty list gives 0, the same as none.
    if (v.kind == Value::Kind::List) {
        unsigned all = 0;
        for (const Value& item : v.items) {
            RigidbodyConstraints one{};
            decode(item, one, ctx);
            all |= static_cast<unsigned>(one);
        }
        out = static_cast<RigidbodyConstraints>(all);
        return;
    }
    out = static_cast<RigidbodyConstraints>(
        bits[static_cast<std::size_t>(decodeEnum(v, names.data(), names.size()))]);
}

// A limit applies to the field named just before it: mass must be above 0, while both drags may be
// 0.
void Rigidbody::describe(Fields<Rigidbody>& f) {
    f.field("mass", &Rigidbody::mass)
        .above(0)
        .field("drag", &Rigidbody::drag)
        .atLeast(0)
        .field("angular_drag", &Rigidbody::angularDrag)
        .atLeast(0)
        .field("use_gravity", &Rigidbody::useGravity)
        .field("is_kinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints)
        .field("center_of_mass", &Rigidbody::centerOfMass);
}

void Rigidbody::onActivated() {
    if (PhysicsWorld* w = physics::installed())
        w->add(*this);
}

void Rigidbody::onDeactivated() {
    if (PhysicsWorld* w = physics::installed())
        w->remove(*this);
}

// The strings are the names the types are registered under, independent of the C++ class names. A
// new component type needs its own line here.
void registerPhysicsComponents(ComponentRegistry& r) {
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<Rigidbody>("Rigidbody");
    r.add<CharacterController>("CharacterController");
    r.add<CharacterMotor>("CharacterMotor");
    r.add<CharacterJoint>("CharacterJoint");
    r.add<WheelCollider>("WheelCollider");
}

} // namespace platform
