/*
 * Keeps one node of the scene tree: what it owns, whether it is active and where it stands in the
 * world. Transform setters write local values and call edited(), which marks the node and its
 * subtree stale; world getters go through placement(), which climbs to the nearest fresh ancestor
 * and works back down. A change of flag or parent first settles activeInHierarchy_ for the whole
 * subtree and only then tells the components through Lifecycle, because that can run scripts.
 */
#include "platform/scene/entity.h"

#include "platform/scene/lifecycle.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

Entity::Entity(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Entity::~Entity() = default;

void Entity::setTag(std::string tag) {
    tag_ = std::move(tag);
    world_->membersChanged(); // the world's lists by tag
}

void Entity::setActive(bool active) {
    if (active == activeSelf_)
        return;
    // Compared after the refresh, because under an inactive parent the own flag can change while
    // the combined one stays false; then no component is told.
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    refreshActiveInHierarchy();
    if (was != activeInHierarchy_ && live_)
        changeActivation(activeInHierarchy_);
}

void Entity::refreshActiveInHierarchy() {
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_)
        return; // nor does any child's change
    activeInHierarchy_ = now;
    for (const auto& child : children_)
        child->refreshActiveInHierarchy();
}

// Tells every component of the tree, in tree order, that its entity became active (or stopped
// being so); what each one is then called is the lifecycle's business.
void Entity::changeActivation(bool nowActive) {
    // Indexed, since a script may add components and make the vector reallocate; `c` stays valid
    // then, as only the owning pointers move.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.removed())
            continue;
        if (!nowActive) {
            Lifecycle::apply(c, Lifecycle::Change::Asleep);
            continue;
        }
        if (!activeInHierarchy_)
            return; // a script of this entity switched it off again
        Lifecycle::apply(c, Lifecycle::Change::Awake);
    }
    // Index loop: scripts may add children while they are created.
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->activeSelf_ && children_[i]->live_)
            children_[i]->changeActivation(nowActive);
}

Entity* Entity::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name)
            return c.get();
    return nullptr;
}

Entity* Entity::find(std::string_view path) const {
    const Entity* at = this;
    while (!path.empty() && at) {
        // "/Panel//Button" splits into "", "Panel", "" and "Button"; empty parts and "." leave
        // `at` where it is, so the result is Button under Panel. An empty path gives this entity,
        // and a name that is not found makes `at` null, which ends the loop.
        const auto slash = path.find('/');
        const auto part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            at = at->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Entity*>(at);
}

Entity& Entity::root() {
    Entity* e = this;
    while (e->parent_)
        e = e->parent_;
    return *e;
}

std::string Entity::path() const {
    std::string p = "/" + name_;
    for (const Entity* e = parent_; e; e = e->parent_)
        p = "/" + e->name_ + p;
    return p;
}

void Entity::setSceneHandle(int handle) {
    sceneHandle_ = handle;
    for (const auto& c : children_)
        c->setSceneHandle(handle);
}

// Only the flag of the topmost ancestor counts; one set lower down has no effect while that entity
// has a parent.
bool Entity::survivesLoads() const {
    const Entity* e = this;
    while (e->parent_)
        e = e->parent_;
    return e->survivesLoads_;
}

void Entity::setParent(Entity* newParent, bool keepWorld) {
    if (newParent == parent_)
        return;
    // Read before the links change, since afterwards placement() would answer from the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    const bool was = activeInHierarchy_;

    // Holds ownership between the two lists; erasing the slot without moving the pointer out first
    // would destroy this entity.
    std::unique_ptr<Entity> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [this](const auto& c) { return c.get() == this; });
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = world_->takeRoot(*this);
    }
    parent_ = newParent;
    ++reparents_;
    edited();
    if (newParent) {
        setSceneHandle(newParent->sceneHandle_);
        newParent->children_.push_back(std::move(self));
    } else {
        world_->addRoot(std::move(self));
    }
    world_->treeChanged();
    refreshActiveInHierarchy();
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        const Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3(1);
        // Undoes the parent's scale on each axis: world 6 under parent -2 gives 6 / 2 * -1 = -3,
        // and -2 * -3 is 6 again. The floor of 1e-6 avoids a division by zero, and the tiny offset
        // makes the sign of a zero scale +1 instead of 0.
        localScale_ = worldScale / glm::max(glm::abs(parentScale), Vec3(1e-6f)) *
                      glm::sign(parentScale + Vec3(1e-12f));
        edited();
    }
    if (was != activeInHierarchy_ && live_)
        changeActivation(activeInHierarchy_);
}

// --- Transform ---------------------------------------------------------------------------

void Entity::invalidatePlacement() {
    // Stamped before the early return, so an edit of an already stale entity still shows. Its
    // children are not stamped again then, which is enough: reading a child's placement freshens
    // all its ancestors, so the next edit reaches it.
    placementStamp_ = transformEdits_;
    if (placementStale_)
        return; // and so is everything below
    placementStale_ = true;
    inverseStale_ = true;
    for (const auto& child : children_)
        child->invalidatePlacement();
}

const Entity::Placement& Entity::placement() const {
    if (!placementStale_)
        return placement_;
    const glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) *
                            glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1), localScale_);
    if (parent_) {
        // Freshens the ancestors first, which keeps the rule that a fresh entity has no stale one
        // above it; invalidatePlacement() relies on it when it stops early.
        const Placement& above = parent_->placement();
        placement_.matrix = above.matrix * local;
        placement_.position = Vec3(above.matrix * Vec4(localPosition_, 1));
        placement_.rotation = above.rotation * localRotation_;
        // A product per axis that ignores rotation: with a parent scaled (2, 1, 1) and a child
        // turned 90 degrees about z, the matrix stretches the child's y while this still says x.
        placement_.scale = above.scale * localScale_;
    } else {
        placement_.matrix = local;
        placement_.position = localPosition_;
        placement_.rotation = localRotation_;
        placement_.scale = localScale_;
    }
    placementStale_ = false;
    return placement_;
}

const glm::mat4& Entity::worldToLocal() const {
    const glm::mat4& matrix = placement().matrix;
    if (inverseStale_) {
        inverse_ = glm::inverse(matrix);
        inverseStale_ = false;
    }
    return inverse_;
}

glm::mat4 Entity::localToWorld() const {
    return placement().matrix;
}

Vec3 Entity::position() const {
    return placement().position;
}

void Entity::setPosition(Vec3 p) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1)) : p;
    edited();
}

Quat Entity::rotation() const {
    return placement().rotation;
}

void Entity::setRotation(Quat q) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    edited();
}

Vec3 Entity::lossyScale() const {
    return placement().scale;
}

void Entity::rotateLocal(Vec3 axis, float degrees) {
    // Multiplying on the right turns about the entity's own axes; rotateWorld multiplies on the
    // left to turn about the world's.
    localRotation_ = glm::normalize(localRotation_ * angleAxis(degrees, axis));
    edited();
}

void Entity::rotateWorld(Vec3 axis, float degrees) {
    setRotation(angleAxis(degrees, axis) * rotation());
}

void Entity::lookAt(Vec3 target, Vec3 upHint) {
    const Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f)
        return;
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(upHint, f);
    // When the direction runs along upHint the cross product vanishes and cannot be normalized, so
    // another axis stands in.
    if (glm::length(r) < 1e-6f)
        r = glm::cross(kWorldForward, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Vec3 Entity::transformPoint(Vec3 local) const {
    return Vec3(localToWorld() * Vec4(local, 1));
}

Vec3 Entity::inverseTransformPoint(Vec3 world) const {
    return Vec3(worldToLocal() * Vec4(world, 1));
}

// --- Components --------------------------------------------------------------------------

Component& Entity::attach(std::unique_ptr<Component> component) {
    component->entity_ = this;
    component->indexInEntity_ = components_.size();
    if (!component->type_)
        component->type_ = world_->registry().find(typeid(*component));
    components_.push_back(std::move(component));
    world_->joined(*components_.back());
    return *components_.back();
}

void Entity::collectLive(std::vector<Component*>& out, bool includeInactive) const {
    // Tests the own flag only: a switched-off entity cuts off its whole subtree, but the ancestors
    // of the starting entity are not looked at.
    if (!includeInactive && !activeSelf_)
        return;
    for (const auto& c : components_)
        if (!c->removed_)
            out.push_back(c.get());
    for (const auto& child : children_)
        child->collectLive(out, includeInactive);
}

void copyWorldPose(const Entity& src, Entity& dst) {
    // Parent before children: a child's world pose is converted through its parent's, and moving
    // the parent later would carry the child off. Scale is not copied, and a child without a
    // namesake in `src` keeps its local pose.
    dst.setPosition(src.position());
    dst.setRotation(src.rotation());
    for (const auto& child : dst.children())
        if (const Entity* match = src.child(child->name()))
            copyWorldPose(*match, *child);
}

} // namespace platform
