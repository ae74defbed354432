// The character controller (a swept capsule) and the character motor on top of it.

#include "platform/physics/character_controller.h"
#include "platform/installed.h"
#include "platform/physics/bullet.h"
#include "platform/physics/character_controller_boxes.h"
#include "platform/physics/character_controller_meshes.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/scene/world.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// Kept between the capsule and what it touches, so that the next sweep starts outside.
constexpr float kGap = 0.01f;
constexpr int kSlideIterations = 4;
constexpr float kTinyMove = 1e-6f;
constexpr float kFallbackStep = 0.02f;
// Added around the bounds of a move's tests when remembering what lay in them.
constexpr float kMemoMargin = 0.05f;
// How much farther than its exact touch a sure landing may be taken to reach, over Bullet's
// rounding.
constexpr float kSureSlack = 1e-3f;
// Walkable ground by any rounding of a face's straight-up normal: a slope limit of a degree.
const float kFlatWalkable = std::cos(glm::radians(1.0f));

bool within(const Entity& e, const Entity& ancestor) {
    for (const Entity* p = &e; p; p = p->parent())
        if (p == &ancestor)
            return true;
    return false;
}

// What a controller's sweeps and overlap tests meet: solid, active colliders of other
// entities than its own tree.
struct Obstacles {
    const btCollisionObject* self;
    const Entity* owner;

    bool accepts(const btCollisionObject* o, bool dynamicBodies = true) const {
        if (o == self || !o->hasContactResponse())
            return false;
        const Entity* e = nullptr;
        if (o->getUserIndex() == kOwnerPart || o->getUserIndex() == kOwnerCharacter) {
            const auto* part = static_cast<const PhysicsPart*>(o->getUserPointer());
            if (!part->collider || !part->collider->isActiveAndEnabled())
                return false;
            e = part->entity;
        } else if (o->getUserIndex() == kOwnerBody) {
            const auto* g = static_cast<const PhysicsGroup*>(o->getUserPointer());
            if (!g->rootAlive())
                return false;
            e = g->root;
            if (!dynamicBodies && !o->isStaticOrKinematicObject())
                return false;
        }
        return !e || !within(*e, *owner);
    }

    // Whether the controller's sweeps (and its overlap tests) would meet the object of
    // `proxy`, its groups' filter included, as the callbacks below decide.
    CharacterMoveMemo::Seen seen(const btBroadphaseProxy& proxy) const {
        const auto* o = static_cast<const btCollisionObject*>(proxy.m_clientObject);
        const bool filtered =
            (proxy.m_collisionFilterGroup & btBroadphaseProxy::AllFilter) != 0 &&
            (btBroadphaseProxy::CharacterFilter & proxy.m_collisionFilterMask) != 0;
        CharacterMoveMemo::Seen out;
        out.object = o;
        out.sweeps = filtered && accepts(o);
        out.overlaps = filtered && accepts(o, false);
        out.flags = o->getCollisionFlags();
        out.shape = o->getCollisionShape();
        out.place = o->getWorldTransform();
        return out;
    }
};

// Every object whose bounds meet the box that the move's tests would meet, by address: what
// they pass over (trigger volumes, the controller's own tree) cannot change the answer until
// it is met, and then it joins the list.
struct SeenWithin : btBroadphaseAabbCallback {
    const Obstacles& obstacles;
    std::vector<CharacterMoveMemo::Seen> seen;

    explicit SeenWithin(const Obstacles& o) : obstacles(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (proxy->m_clientObject == obstacles.self)
            return true;
        CharacterMoveMemo::Seen s = obstacles.seen(*proxy);
        if (s.sweeps || s.overlaps)
            seen.push_back(s);
        return true;
    }
    static std::vector<CharacterMoveMemo::Seen> in(btBroadphaseInterface& broadphase,
                                                   const Obstacles& o, const btVector3& low,
                                                   const btVector3& high) {
        SeenWithin within(o);
        broadphase.aabbTest(low, high, within);
        std::sort(within.seen.begin(), within.seen.end(),
                  [](const auto& a, const auto& b) { return std::less<>()(a.object, b.object); });
        return std::move(within.seen);
    }
};

// The box a test's capsule fills. Bullet's broadphase hands the tests every object whose
// fattened bounds meet it (the paving under a walking guard, for a sweep up or sideways); one
// whose own bounds stay kClear away cannot touch the capsule, so it is left out before Bullet
// solves the pair (Bullet reports contact within a millimetre).
constexpr float kClear = 0.005f;

struct Bounds {
    btVector3 low, high;

    static Bounds of(const btCollisionObject& o) {
        Bounds b;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), b.low, b.high);
        return b;
    }
    bool reaches(const Bounds& o) const {
        return o.low.x() <= high.x() + kClear && o.low.y() <= high.y() + kClear &&
               o.low.z() <= high.z() + kClear && o.high.x() >= low.x() - kClear &&
               o.high.y() >= low.y() - kClear && o.high.z() >= low.z() - kClear;
    }
    bool reaches(const btCollisionObject& o) const { return reaches(of(o)); }
};

// An object near a move, as its sweeps see it: nothing else moves while the capsule does,
// so whether they may meet it and its bounds are found once for all of them. Only what the
// sweeps' groups filter and the obstacles take is near.
struct Nearby {
    btCollisionObject* object;
    bool overlaps; // the overlap tests take it too (they leave dynamic bodies out)
    Bounds box;
    std::optional<UprightBox> upright; // when it is one
    bool mesh;                         // a triangle mesh
};

struct Hit {
    float fraction = 1;
    Vec3 normal{0, 1, 0}; // towards the capsule
    Vec3 point{0};
    const btCollisionObject* object = nullptr;
    const UprightBox* box = nullptr; // the object's, when it is one
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    Obstacles obstacles;
    btVector3 direction;
    Bounds swept;     // the capsule's box over the whole sweep
    Bounds start;     // and at its start
    btVector3 travel; // the sweep's motion
    btVector3 center; // the capsule's at the start
    btScalar radius;  // and its size
    btScalar halfHeight;
    Hit hit;
    // A fall that surely lands on the flat top of an upright box (of `sureObject`) meets it
    // by this fraction: nothing that stays away until then can be met first.
    float sure = 1;
    const btCollisionObject* sureObject = nullptr;

    SweepCallback(Obstacles o, btVector3 dir, Bounds from, Bounds to, btVector3 motion,
                  btVector3 at, const btCapsuleShape& capsule)
        : obstacles(o), direction(dir), swept(from), start(from), travel(motion), center(at),
          radius(capsule.getRadius()), halfHeight(capsule.getHalfHeight() + capsule.getRadius()) {
        swept.low.setMin(to.low);
        swept.high.setMax(to.high);
        m_collisionFilterGroup = btBroadphaseProxy::CharacterFilter;
        m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ConvexResultCallback::needsCollision(proxy) && obstacles.accepts(o) &&
               untilHit().reaches(*o);
    }
    // needsCollision() for an object whose answers are known; an upright box is looked at in
    // its own frame. Only what may be met before the sure landing, if any, is solved.
    bool needs(const Nearby& n) const {
        const float until = n.object == sureObject ? hit.fraction : std::min(hit.fraction, sure);
        if (!untilHit(until).reaches(n.box))
            return false;
        const btVector3 motion = travel * std::min(until, 1.0f);
        if (n.upright)
            return n.upright->mayMeet(center, radius, halfHeight, motion);
        if (n.mesh && motion.x() == 0 && motion.z() == 0)
            return meshMayMeet(*n.object, center, radius, halfHeight, motion.y(),
                               UprightBox::kUnmet);
        return true;
    }
    // Only a hit earlier than the one found counts: the capsule's box until then (the street
    // below the paving a guard lands on is out of its reach).
    Bounds untilHit() const { return untilHit(hit.fraction); }
    Bounds untilHit(float fraction) const {
        if (fraction >= 1)
            return swept;
        Bounds b = start;
        const btVector3 moved = travel * fraction;
        b.low.setMin(start.low + moved);
        b.high.setMax(start.high + moved);
        return b;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        // Surfaces it grazes or leaves do not stop it (a capsule starting in touch with the
        // floor still slides along it).
        if (n.dot(direction) > -1e-4f || r.m_hitFraction >= hit.fraction)
            return m_closestHitFraction;
        hit.fraction = r.m_hitFraction;
        hit.normal = glm::normalize(fromBt(n));
        hit.point = fromBt(r.m_hitPointLocal);
        hit.object = r.m_hitCollisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// The normal of the face of `object` just below a contact point: a capsule resting on an edge
// has a tilted contact normal, while the ground it stands on is the face beyond the edge.
// The ray meets that one object only, so it is cast against it alone, not through the
// broadphase: a ray that misses the object's bounds misses the object.
struct FaceRay : btCollisionWorld::ClosestRayResultCallback {
    FaceRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}

    void cast(const btCollisionObject& only) {
        // Bullet takes the object by non-const pointer but only reads it.
        auto& o = const_cast<btCollisionObject&>(only);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), m_rayFromWorld),
                                        btTransform(btQuaternion::getIdentity(), m_rayToWorld), &o,
                                        o.getCollisionShape(), o.getWorldTransform(), *this);
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    Obstacles obstacles;
    Bounds capsule;
    float deepest = 0;
    btVector3 push{0, 0, 0};

    OverlapCallback(Obstacles o, Bounds b) : obstacles(o), capsule(b) {
        m_collisionFilterGroup = btBroadphaseProxy::CharacterFilter;
        m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Dynamic bodies are pushed out of the controller by Bullet, not the other way round.
        // Only a penetration counts: what stays clear of the capsule's box cannot be one.
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return ContactResultCallback::needsCollision(proxy) && obstacles.accepts(o, false) &&
               capsule.reaches(*o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float depth = -cp.getDistance();
        if (depth <= deepest)
            return 0;
        deepest = depth;
        // The normal on B points towards A.
        push =
            w0->getCollisionObject() == obstacles.self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

enum class Pass { Up, Side, Down };

struct PassResult {
    Vec3 position{0};
    CollisionFlags flags = CollisionFlags::None;
    bool landed = false;      // the down pass stopped on walkable ground
    float groundY = 0;        // where it touched that ground
    bool steepGround = false; // the down pass met ground steeper than the slope limit
};

// The list of what lies near a move, kept from move to move so that gathering it does not
// allocate (moves do not nest: nothing runs scripts during one).
std::vector<Nearby>& keptNearby() {
    static std::vector<Nearby> kept;
    return kept;
}

} // namespace

// One Move's view of the world: the controller's object and the tests it runs.
class CharacterSweeper {
  public:
    CharacterSweeper(const CharacterController& c, PhysicsWorld::Impl& world, PhysicsPart& part)
        : c_(c), world_(world), object_(*part.object),
          shape_(static_cast<const btConvexShape&>(*part.shape)), obstacles_{part.object.get(),
                                                                             &c.entity()},
          cosLimit_(std::cos(glm::radians(std::clamp(c.slopeLimit, 0.0f, 90.0f)))),
          halfHeight_(halfHeightOf(static_cast<const btCapsuleShape&>(*part.shape))) {}

    // Pushes the capsule out of static and kinematic colliders it overlaps (a platform moved
    // into it, or a character placed a little inside the floor).
    // What lies near was gathered from `at`.
    Vec3 recover(Vec3 at) {
        for (int i = 0; i < kSlideIterations; ++i) {
            object_.setWorldTransform(place(at));
            OverlapCallback overlaps(obstacles_, cover(at));
            // Where it stands now, nothing near reaching its box is nothing Bullet's test
            // would take (a walker clear of the ground by its gap), and what keeps apart from
            // it cannot be a penetration to push out of (a guard beside a table).
            if (i == 0 && std::none_of(nearby_.begin(), nearby_.end(), [&](const Nearby& n) {
                    return n.overlaps && overlaps.capsule.reaches(n.box) && mayTouch(n, at);
                }))
                break;
            world_.world.contactTest(&object_, overlaps);
            if (overlaps.deepest <= kGap * 0.5f)
                break;
            at += fromBt(overlaps.push) * (overlaps.deepest + kGap * 0.5f);
        }
        return at;
    }

    // Whether the capsule standing at `at` may come within 2 mm of `n`, looked at closer than
    // by its bounds where that is plain.
    bool mayTouch(const Nearby& n, Vec3 at) const {
        const btScalar radius = static_cast<const btCapsuleShape&>(shape_).getRadius();
        if (n.upright)
            return n.upright->mayMeet(toBt(at), radius, halfHeight_, btVector3(0, 0, 0));
        if (n.mesh)
            return meshMayMeet(*n.object, toBt(at), radius, halfHeight_, 0, UprightBox::kUnmet);
        return true;
    }

    PassResult slide(Vec3 at, Vec3 motion, Pass pass, float footY) {
        PassResult out;
        Vec3 lastNormal{0};
        for (int i = 0; i < kSlideIterations; ++i) {
            const float length = glm::length(motion);
            if (length < kTinyMove)
                break;
            const Vec3 dir = motion / length;
            const Hit hit = sweep(at, motion);
            if (!hit.object) {
                at += motion;
                break;
            }
            const float approach = std::max(-glm::dot(dir, hit.normal), 0.2f);
            const float travel = hit.fraction * length;
            at += dir * std::max(travel - std::min(kGap / approach, travel), 0.0f);
            motion *= 1 - hit.fraction;

            Vec3 slideNormal = hit.normal;
            if (pass == Pass::Down) {
                const Vec3 face = groundFace(hit, at);
                if (walkable(face)) {
                    out.flags = out.flags | CollisionFlags::Below;
                    out.landed = true;
                    out.groundY = hit.point.y;
                    break;
                }
                out.steepGround = out.steepGround || face.y > 0;
                out.flags = out.flags | classify(hit.normal, false);
            } else if (pass == Pass::Up) {
                out.flags = out.flags | classify(hit.normal, false);
            } else {
                // Climbing in the sideways pass is for gentle slopes and bumps below the step
                // height only; everything else is a wall, met horizontally.
                const bool climbable = walkable(hit.normal) && hit.point.y <= footY + c_.stepOffset;
                out.flags = out.flags | classify(hit.normal, climbable);
                if (!climbable) {
                    slideNormal.y = 0;
                    if (glm::length(slideNormal) < 1e-4f)
                        break;
                    slideNormal = glm::normalize(slideNormal);
                }
            }
            motion -= glm::dot(motion, slideNormal) * slideNormal;
            // In a crease between two surfaces, run along it rather than back into the first.
            if (glm::dot(motion, lastNormal) < 0) {
                const Vec3 crease = glm::cross(lastNormal, slideNormal);
                const float l = glm::length(crease);
                motion = l > 1e-4f ? crease / l * glm::dot(motion, crease / l) : Vec3(0);
            }
            lastNormal = slideNormal;
        }
        out.position = at;
        return out;
    }

    // Where walkable ground within `distance` below would put the capsule, if there is any.
    std::optional<Vec3> groundWithin(Vec3 at, float distance) {
        const Hit hit = sweep(at, Vec3(0, -distance, 0));
        if (!hit.object || !walkable(groundFace(hit, at)))
            return std::nullopt;
        return at - Vec3(0, std::max(hit.fraction * distance - kGap, 0.0f), 0);
    }

    // Ground within skinWidth below the capsule, without moving it.
    bool groundBelow(Vec3 at) {
        const Hit hit = sweep(at, Vec3(0, -(std::max(c_.skinWidth, 0.0f) + kGap), 0));
        return hit.object && walkable(groundFace(hit, at));
    }

    // Finds the objects within `reach` of the capsule at `at`: the sweeps that follow stay
    // there. They are kept in the order the broadphase walks its trees, which is the order
    // its sweeps meet them in, so that one of two surfaces met at the same moment wins as it
    // would there.
    void gatherAround(Vec3 at, float reach) {
        struct Gather : btBroadphaseAabbCallback {
            std::vector<Nearby>& out;
            const Obstacles& obstacles;
            Gather(std::vector<Nearby>& o, const Obstacles& ob) : out(o), obstacles(ob) {}
            bool process(const btBroadphaseProxy* proxy) override {
                if (proxy->m_clientObject == obstacles.self)
                    return true;
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                // As SweepCallback's groups (CharacterFilter, meeting every group) filter it.
                const bool filtered =
                    (proxy->m_collisionFilterGroup & btBroadphaseProxy::AllFilter) != 0 &&
                    (btBroadphaseProxy::CharacterFilter & proxy->m_collisionFilterMask) != 0;
                // What no test of the move would take (trigger volumes, the hit zones of people
                // about) is not kept; the overlap tests take less than the sweeps.
                if (!filtered || !obstacles.accepts(o))
                    return true;
                const bool overlaps =
                    o->getUserIndex() != kOwnerBody || o->isStaticOrKinematicObject();
                out.push_back(
                    {o, overlaps, Bounds::of(*o), UprightBox::of(*o),
                     o->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE});
                return true;
            }
        } gather(nearby_, obstacles_);
        btVector3 low, high;
        shape_.getAabb(place(at), low, high);
        const btVector3 grow(reach + kMemoMargin, reach + kMemoMargin, reach + kMemoMargin);
        nearby_.clear();
        world_.broadphase.aabbTest(low - grow, high + grow, gather);
    }

    // From the centre to the bottom of the capsule.
    float halfHeight() const { return halfHeight_; }
    const Obstacles& obstacles() const { return obstacles_; }
    // The box holding every test run so far, with a margin.
    btVector3 low() const { return low_ - btVector3(kMemoMargin, kMemoMargin, kMemoMargin); }
    btVector3 high() const { return high_ + btVector3(kMemoMargin, kMemoMargin, kMemoMargin); }

  private:
    static float halfHeightOf(const btCapsuleShape& s) { return s.getHalfHeight() + s.getRadius(); }
    static btTransform place(Vec3 at) { return btTransform(btQuaternion::getIdentity(), toBt(at)); }

    // The capsule's box at `at`, taken into the bounds of the move's tests.
    Bounds cover(Vec3 at) {
        Bounds b;
        shape_.getAabb(place(at), b.low, b.high);
        low_.setMin(b.low);
        high_.setMax(b.high);
        return b;
    }

    Hit sweep(Vec3 from, Vec3 motion) {
        SweepCallback cb(obstacles_, toBt(glm::normalize(motion)), cover(from),
                         cover(from + motion), toBt(motion), toBt(from),
                         static_cast<const btCapsuleShape&>(shape_));
        // As Bullet's own sweep does it, over the objects it would hand over, in its order.
        const btTransform start = place(from), end = place(from + motion);
        if (motion.x == 0 && motion.z == 0 && motion.y < 0)
            findSureLanding(cb, from, -motion.y);
        for (const Nearby& n : nearby_) {
            if (cb.m_closestHitFraction == 0)
                break;
            if (!cb.needs(n))
                continue;
            btCollisionWorld::objectQuerySingle(&shape_, start, end, n.object,
                                                n.object->getCollisionShape(),
                                                n.object->getWorldTransform(), cb, 0);
            if (cb.hit.object == n.object)
                cb.hit.box = n.upright ? &*n.upright : nullptr;
        }
        return cb.hit;
    }

    // A walker falls onto the paving at the end of each move, often where strips lie on a
    // slab or a kerb on the street: the highest flat top under its lowest point is met first.
    // Bullet still finds where, to keep its answer to the bit; what lies lower is not solved.
    void findSureLanding(SweepCallback& cb, Vec3 from, float drop) const {
        const btVector3 bottom = toBt(from - Vec3(0, halfHeight_, 0));
        for (const Nearby& n : nearby_) {
            if (!n.upright)
                continue;
            const std::optional<btScalar> f = n.upright->landing(bottom, drop);
            // Bullet's sweep finds the touch to well within a millimetre.
            const float by = f ? *f + kSureSlack / drop : 1;
            if (by < cb.sure) {
                cb.sure = by;
                cb.sureObject = n.object;
            }
        }
    }

    bool walkable(Vec3 n) const { return n.y > 0 && n.y >= cosLimit_ - 1e-4f; }

    // Faces turned more down than sideways are a ceiling; ground is what it may stand on.
    static CollisionFlags classify(Vec3 n, bool ground) {
        if (ground)
            return CollisionFlags::Below;
        return n.y < -0.7f ? CollisionFlags::Above : CollisionFlags::Sides;
    }

    Vec3 groundFace(const Hit& hit, Vec3 center) {
        Vec3 out = hit.point - center;
        out.y = 0;
        const float l = glm::length(out);
        const Vec3 outward = l > 1e-4f ? out / l : Vec3(0);
        const Vec3 from = hit.point + outward * 0.01f + Vec3(0, 0.05f, 0);
        // A ray onto the flat top of an upright box finds it straight up, give or take
        // Bullet's rounding: walkable wherever the contact was, up to a slope limit of a
        // degree (only walkable() reads the face).
        if (hit.box && walkable(hit.normal) && cosLimit_ <= kFlatWalkable &&
            hit.box->crossesFlatTop(toBt(from), 0.1f))
            return Vec3(0, 1, 0);
        FaceRay ray(toBt(from), toBt(from - Vec3(0, 0.1f, 0)));
        ray.cast(*hit.object);
        if (ray.hasHit() && ray.m_closestHitFraction > 0 && ray.m_hitNormalWorld.y() > 0)
            return glm::normalize(fromBt(ray.m_hitNormalWorld));
        return hit.normal;
    }

    const CharacterController& c_;
    PhysicsWorld::Impl& world_;
    btCollisionObject& object_;
    const btConvexShape& shape_;
    Obstacles obstacles_;
    float cosLimit_;
    float halfHeight_;
    std::vector<Nearby>& nearby_ = keptNearby();
    btVector3 low_{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    btVector3 high_{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
};

// --- CharacterController -------------------------------------------------------------------

void CharacterController::describe(Fields<CharacterController>& f) {
    f.field("radius", &CharacterController::radius)
        .above(0)
        .field("height", &CharacterController::height)
        .atLeast(0)
        .field("center", &Collider::center)
        .field("slope_limit", &CharacterController::slopeLimit)
        .within(0, 180)
        .field("step_offset", &CharacterController::stepOffset)
        .atLeast(0)
        .field("skin_width", &CharacterController::skinWidth)
        .atLeast(0);
}

std::unique_ptr<btCollisionShape> CharacterController::makeShape(Vec3 scale, bool) const {
    // Upright whatever the entity's turn: the radius scales with the wider flat axis.
    const Vec3 s = glm::abs(scale);
    const float r = std::max(std::abs(radius) * std::max(s.x, s.z), 1e-3f);
    const float cylinder = std::max(std::abs(height) * s.y - 2 * r, 0.0f);
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

Vec3 CharacterController::worldCenter() const {
    return entity().transformPoint(center);
}

CollisionFlags CharacterController::Move(Vec3 motion) {
    const Clock* clock = Installed<Clock>::get();
    return move(motion, clock ? clock->deltaTime() : 0.0f);
}

CollisionFlags CharacterController::move(Vec3 motion, float seconds) {
    const bool wasGrounded = isGrounded();
    flags_ = CollisionFlags::None;
    velocity_ = Vec3(0);
    if (!isActiveAndEnabled())
        return flags_;
    PhysicsWorld* installed = physics::installed();
    PhysicsWorld::Impl* world = installed ? &installed->impl() : nullptr;
    PhysicsPart* part = world ? world->characterPart(*this) : nullptr;
    if (world)
        world->syncTransforms(PhysicsWorld::Impl::Sync::Solids); // what scripts moved since
    const Vec3 start = worldCenter();
    Vec3 end = start + motion;
    if (part) {
        CharacterMoveMemo question;
        question.rebuilds = world->rebuilds;
        question.solidMoves = world->solidMoves;
        question.members = entity().world().membersVersion();
        question.start = start;
        question.motion = motion;
        question.wasGrounded = wasGrounded;
        question.center = center;
        question.slopeLimit = slopeLimit;
        question.stepOffset = stepOffset;
        question.skinWidth = skinWidth;
        if (remembered(*world, *part, question)) {
            end = part->moveMemo->end;
            flags_ = static_cast<CollisionFlags>(part->moveMemo->flags);
        } else {
            CharacterSweeper sweeper(*this, *world, *part);
            end = resolve(sweeper, start, motion, wasGrounded);
            // Only a move that stayed where it was can be asked again from the same place: a
            // walker's never is, so what lay around it is not worth noting.
            part->moveMemo.reset();
            if (end == start) {
                question.end = end;
                question.flags = static_cast<unsigned>(flags_);
                question.low = sweeper.low();
                question.high = sweeper.high();
                question.seen = SeenWithin::in(world->broadphase, sweeper.obstacles(), question.low,
                                               question.high);
                part->moveMemo = std::make_unique<CharacterMoveMemo>(std::move(question));
            }
        }
    }
    entity().setPosition(entity().position() + (end - start));
    if (part)
        world->placeCharacter(*part);
    if (seconds > 0)
        velocity_ = (end - start) / seconds;
    return flags_;
}

// The last move's answer holds when it was asked the same from the same place, and nothing
// that its tests met, or could have met, has moved, come, gone or changed since.
bool CharacterController::remembered(PhysicsWorld::Impl& world, PhysicsPart& part,
                                     const CharacterMoveMemo& question) const {
    CharacterMoveMemo* last = part.moveMemo.get();
    if (!last || last->rebuilds != question.rebuilds || last->start != question.start ||
        last->motion != question.motion || last->wasGrounded != question.wasGrounded ||
        last->center != question.center || last->slopeLimit != question.slopeLimit ||
        last->stepOffset != question.stepOffset || last->skinWidth != question.skinWidth)
        return false;
    // Nothing solid moved anywhere, and no entity came, went or changed parents.
    if (last->solidMoves == question.solidMoves && last->members == question.members)
        return true;
    const Obstacles obstacles{part.object.get(), &entity()};
    if (SeenWithin::in(world.broadphase, obstacles, last->low, last->high) != last->seen)
        return false;
    last->solidMoves = question.solidMoves;
    last->members = question.members;
    return true;
}

Vec3 CharacterController::resolve(CharacterSweeper& sweeper, Vec3 start, Vec3 motion,
                                  bool wasGrounded) {
    // No pass travels farther than its motion: up by the rise and the step, sideways, down by
    // the fall and the step, then the ground searches below.
    const float reach =
        2 * glm::length(motion) + 3 * std::max(stepOffset, 0.0f) + std::max(skinWidth, 0.0f) + kGap;
    sweeper.gatherAround(start, reach);
    const Vec3 from = sweeper.recover(start);
    if (from != start)
        sweeper.gatherAround(from, reach);
    const float footY = from.y - sweeper.halfHeight();
    const Vec3 side(motion.x, 0, motion.z);
    const float rise = std::max(motion.y, 0.0f), fall = std::max(-motion.y, 0.0f);

    const auto attempt = [&](float step) {
        PassResult up = sweeper.slide(from, {0, rise + step, 0}, Pass::Up, footY);
        const float stepped = std::clamp(up.position.y - from.y - rise, 0.0f, step);
        PassResult across = sweeper.slide(up.position, side, Pass::Side, footY);
        PassResult down =
            sweeper.slide(across.position, {0, -(fall + stepped), 0}, Pass::Down, footY);
        down.flags = down.flags | up.flags | across.flags;
        return down;
    };
    const bool stepping =
        wasGrounded && stepOffset > 0 && glm::length(side) > kTinyMove && motion.y <= 0;
    PassResult result = attempt(stepping ? stepOffset : 0.0f);
    // A step is taken back when it ends on a steep slope, or on an edge higher than the
    // step height that the round bottom of the capsule reached from above.
    if (stepping &&
        (result.steepGround || (result.landed && result.groundY > footY + stepOffset + 1e-3f)))
        result = attempt(0.0f);
    Vec3 end = result.position;
    flags_ = result.flags;
    // Walking down a slope or off a low ledge keeps to the ground: the step works down too.
    if (stepping && !result.landed)
        if (const std::optional<Vec3> ground = sweeper.groundWithin(end, stepOffset)) {
            end = *ground;
            flags_ = flags_ | CollisionFlags::Below;
        }
    if (!has(flags_, CollisionFlags::Below) && motion.y <= 0 && sweeper.groundBelow(end))
        flags_ = flags_ | CollisionFlags::Below;
    return end;
}

// --- CharacterMotor ------------------------------------------------------------------------

void CharacterMotor::describe(Fields<CharacterMotor>& f) {
    f.field("can_control", &CharacterMotor::canControl)
        .field("max_speed", &CharacterMotor::maxSpeed)
        .atLeast(0)
        .field("boost_multiplier", &CharacterMotor::boostMultiplier)
        .atLeast(0)
        .field("gravity", &CharacterMotor::gravity)
        .field("max_fall_speed", &CharacterMotor::maxFallSpeed)
        .atLeast(0)
        .field("jump_height", &CharacterMotor::jumpHeight)
        .atLeast(0);
}

void CharacterMotor::onFirstFrame() {
    controller_ = Ref<CharacterController>(entity().getComponent<CharacterController>());
}

void CharacterMotor::onPhysicsStep() {
    if (!controller_)
        controller_ = Ref<CharacterController>(entity().getComponent<CharacterController>());
    if (!controller_)
        return;
    const Clock* clock = Installed<Clock>::get();
    const float step = clock ? clock->fixedDeltaTime() : kFallbackStep;
    CharacterController& c = *controller_;

    Vec3 flat(inputMoveDirection.x, 0, inputMoveDirection.z);
    if (glm::length(flat) > 1)
        flat = glm::normalize(flat);
    const Vec3 horizontal = canControl ? flat * maxSpeed * boostMultiplier : Vec3(0);

    // On the ground the fall starts again from rest each step, so that walking off an edge
    // falls from rest too.
    float vy = velocity_.y;
    if (c.isGrounded() && vy < 0)
        vy = 0;
    if (canControl && inputJump && c.isGrounded())
        vy = std::sqrt(2 * std::max(gravity, 0.0f) * std::max(jumpHeight, 0.0f));
    const float vyEnd = std::max(vy - gravity * step, -std::abs(maxFallSpeed));
    // The mean of the step's start and end speeds: a jump then peaks at jumpHeight.
    const Vec3 motion = Vec3(horizontal.x, (vy + vyEnd) * 0.5f, horizontal.z) * step;
    const CollisionFlags flags = c.move(motion, step);
    float vyAfter = vyEnd;
    if (has(flags, CollisionFlags::Above) && vyAfter > 0)
        vyAfter = 0;
    velocity_ = {horizontal.x, vyAfter, horizontal.z};
}

bool CharacterMotor::grounded() const {
    return controller_ && controller_->isGrounded();
}

} // namespace platform
