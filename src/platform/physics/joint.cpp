// The ragdoll joint: a cone-twist constraint that the physics world rebuilds whenever one of
// its two bodies is rebuilt.

#include "platform/physics/joint.h"
#include "platform/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Rigidbody* activeBodyOf(const Entity& e) {
    for (Rigidbody* b : e.getComponents<Rigidbody>())
        if (b->isActiveAndEnabled())
            return b;
    return nullptr;
}

const PhysicsGroup& groupOf(const btRigidBody& r) {
    return *static_cast<const PhysicsGroup*>(r.getUserPointer());
}

// Where the world will put a body: its entity's place moved to the centre of mass. Scripts may
// have moved the entity since Bullet last saw it (a corpse taking the living pose), and the
// joint must hold the bones as they are now.
btTransform frameOf(const btRigidBody& r) {
    const PhysicsGroup& g = groupOf(r);
    const Quat q = glm::normalize(g.root->rotation());
    return btTransform(toBt(q), toBt(g.root->position() + q * g.centerOfMass));
}

// The middle of a body's colliders, in the world: a bone reaches from its joint towards it.
btVector3 middleOf(const btRigidBody& r) {
    const PhysicsGroup& g = groupOf(r);
    if (!g.compound || g.compound->getNumChildShapes() == 0)
        return frameOf(r).getOrigin();
    btVector3 low, high;
    g.compound->getAabb(frameOf(r), low, high);
    return (low + high) * 0.5f;
}

} // namespace

struct CharacterJoint::Link : JointLink {
    CharacterJoint* owner = nullptr;
    PhysicsWorld* world = nullptr; // the world it is registered in

    std::unique_ptr<btTypedConstraint> build(PhysicsWorld::Impl& w) override {
        const CharacterJoint& j = *owner;
        if (!j.isActiveAndEnabled())
            return nullptr;
        const Rigidbody* own = activeBodyOf(j.entity());
        btRigidBody* a = own ? w.rigidOf(*own) : nullptr;
        if (!a)
            return nullptr;
        btRigidBody* b = nullptr;
        if (j.connectedBody.wasSet()) {
            // A parent bone that is gone leaves this one loose, not pinned to the world.
            const Rigidbody* other = j.connectedBody.get();
            if (!other || !other->isActiveAndEnabled())
                return nullptr;
            b = w.rigidOf(*other);
            if (!b || b == a)
                return nullptr;
        }

        // The joint's frame: at the anchor, its x axis (Bullet's twist axis) along the bone,
        // from the anchor to the middle of the own body's colliders.
        const btTransform aWorld = frameOf(*a);
        const btVector3 anchor = toBt(j.entity().transformPoint(j.anchor));
        btVector3 along = middleOf(*a) - anchor;
        if (along.length() < 1e-4f)
            along = toBt(j.entity().up());
        along.normalize();
        btVector3 side, other;
        btPlaneSpace1(along, side, other);
        const btMatrix3x3 basis(along.x(), side.x(), other.x(), along.y(), side.y(), other.y(),
                                along.z(), side.z(), other.z());
        const btTransform joint(basis, anchor);

        const btTransform inA = aWorld.inverse() * joint;
        const btTransform inB = b ? frameOf(*b).inverse() * joint : joint;
        auto c = std::make_unique<btConeTwistConstraint>(
            *a, b ? *b : btTypedConstraint::getFixedBody(), inA, inB);
        const auto radians = [](float degrees) {
            return glm::radians(std::clamp(std::abs(degrees), 0.0f, 180.0f));
        };
        c->setLimit(radians(j.swingLimit), radians(j.swingLimit), radians(j.twistLimit));
        return c;
    }
};

CharacterJoint::CharacterJoint() : link_(std::make_unique<Link>()) {
    link_->owner = this;
}

CharacterJoint::~CharacterJoint() {
    if (link_->world && link_->world == physics::installed())
        link_->world->impl().removeJoint(*link_);
}

void CharacterJoint::describe(Fields<CharacterJoint>& f) {
    f.field("connected_body", &CharacterJoint::connectedBody)
        .field("anchor", &CharacterJoint::anchor)
        .field("swing_limit", &CharacterJoint::swingLimit)
        .within(0, 180)
        .field("twist_limit", &CharacterJoint::twistLimit)
        .within(0, 180);
}

void CharacterJoint::onActivated() {
    PhysicsWorld* w = physics::installed();
    if (!w || link_->world)
        return;
    link_->world = w;
    w->impl().addJoint(*link_);
}

void CharacterJoint::onDeactivated() {
    // Removing a constraint is safe whenever a script runs: reports are delivered after the
    // simulation step, never inside it.
    if (link_->world && link_->world == physics::installed())
        link_->world->impl().removeJoint(*link_);
    link_->world = nullptr;
}

bool CharacterJoint::isBuilt() const {
    PhysicsWorld* w = link_->world;
    if (!w || w != physics::installed())
        return false;
    PhysicsWorld::Impl& impl = w->impl();
    impl.reconcile();
    return std::any_of(impl.joints.begin(), impl.joints.end(), [&](const auto& j) {
        return j.link == link_.get() && j.constraint != nullptr;
    });
}

} // namespace platform
