#pragma once
// An entity: a named node of the scene tree with a transform, a tag, a layer, an active flag
// and the components that give it behaviour.

#include "platform/math.h"
#include "platform/scene/object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {

class Component;
class World;

class Entity : public Object {
  public:
    Entity(World& world, std::string name);
    ~Entity() override;

    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // Own flag, and the flag combined with every ancestor's.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating calls "created" (once) and "activated" on the components that become active;
    // deactivating calls "deactivated".
    void setActive(bool active);

    // --- Tree --------------------------------------------------------------------------------
    Entity* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Entity>>& children() const { return children_; }
    Entity* child(std::string_view name) const;
    // Finds a descendant by a path of names separated by '/'.
    Entity* find(std::string_view path) const;
    // Moves this entity under `parent` (nullptr: to the top of its scene). With
    // keepWorld the world position, rotation and scale stay as they were.
    void setParent(Entity* parent, bool keepWorld = true);
    Entity& root();
    // Path from the scene's top, such as "/Canvas/Panel".
    std::string path() const;

    // --- Transform ---------------------------------------------------------------------------
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        edited();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = glm::normalize(q);
        edited();
    }
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) {
        localRotation_ = fromEuler(degrees);
        edited();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        edited();
    }

    // Counts every change of any entity's transform or parent, so that a cache of world
    // placements (the physics world's, for ray casts) knows when it is stale.
    static std::uint64_t transformEdits() { return transformEdits_; }
    // Counts the moves of existing entities to another parent, so that a cache of who holds
    // whom (the physics world's bodies and their colliders) knows when to look again.
    static std::uint64_t reparents() { return reparents_; }
    // Changes whenever this entity's world placement may have changed: its own transform, an
    // ancestor's, or its parent. Equal readings mean the world position, rotation and scale
    // read in between are still those of now.
    std::uint64_t placementStamp() const { return placementStamp_; }

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
    Vec3 lossyScale() const;
    glm::mat4 localToWorld() const;

    Vec3 forward() const { return rotation() * kWorldForward; }
    Vec3 up() const { return rotation() * kWorldUp; }
    Vec3 right() const { return rotation() * kWorldRight; }
    // Turns about an axis given in the entity's own space (or in world space).
    void rotateLocal(Vec3 axis, float degrees);
    void rotateWorld(Vec3 axis, float degrees);
    void translate(Vec3 delta) { setPosition(position() + delta); }
    void lookAt(Vec3 target, Vec3 up = kWorldUp);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // --- Components --------------------------------------------------------------------------
    template <class T, class... Args> T& addComponent(Args&&... args);
    // Adds a component made elsewhere (the content loader); it is not yet created or activated.
    Component& attach(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    // This entity first, then its descendants depth first; inactive ones only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This entity first, then its ancestors.
    template <class T> T* getComponentInParent() const;

    // --- Lifetime ----------------------------------------------------------------------------
    bool survivesLoads() const;
    void setSurvivesLoads() { survivesLoads_ = true; }
    bool markedForDestruction() const { return destroyMarked_; }
    // False while the content loader is still building the tree.
    bool live() const { return live_; }
    int sceneHandle() const { return sceneHandle_; }
    void setSceneHandle(int handle);

  private:
    friend class World;
    template <class T> static bool live(const Component* c);
    void collectLive(std::vector<Component*>& out, bool includeInactive) const;
    void changeActivation(bool nowActive);
    // Works activeInHierarchy out again after this entity's flag or parent changed.
    void refreshActiveInHierarchy();

    // The world placement, worked out from the parent's when first read after a change; a
    // change marks the entity and everything below it (a stale entity's children are stale).
    struct Placement {
        glm::mat4 matrix{1};
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };
    const Placement& placement() const;
    const glm::mat4& worldToLocal() const;
    void edited() {
        ++transformEdits_;
        invalidatePlacement();
    }
    void invalidatePlacement();

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true; // own flag and every ancestor's, kept as they change
    bool survivesLoads_ = false;
    bool destroyMarked_ = false;
    bool live_ = true; // false while the loader builds the tree
    int sceneHandle_ = 0;
    std::size_t treeOrder_ = 0; // place in the whole tree, as last numbered by the world
    Entity* parent_ = nullptr;
    std::vector<std::unique_ptr<Entity>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Placement placement_;
    mutable glm::mat4 inverse_{1};
    mutable bool placementStale_ = true;
    mutable bool inverseStale_ = true;
    std::uint64_t placementStamp_ = 0;
    static inline std::uint64_t transformEdits_ = 0;
    static inline std::uint64_t reparents_ = 0;
};

// dst takes src's world pose, and so on down every child that both have by name (a corpse
// or ragdoll posed like the living model it replaces).
void copyWorldPose(const Entity& src, Entity& dst);

} // namespace platform

#include "platform/scene/component.h"
#include "platform/scene/lifecycle.h"

namespace platform {

// Whether `c` is a T, as dynamic_cast says, asked once per class of component and then
// remembered: scripts and the GUI look for components on many entities every frame, and a
// cast that fails compares the names of every class on the way.
template <class T> bool isKindOf(const Component& c) {
    if constexpr (std::is_base_of_v<T, Component>)
        return true;
    thread_local std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* kind = &typeid(c);
    for (const auto& [k, is] : known)
        if (k == kind)
            return is;
    const bool is = dynamic_cast<const T*>(&c) != nullptr;
    known.emplace_back(kind, is);
    return is;
}

template <class T> bool Entity::live(const Component* c) {
    return !c->removed() && isKindOf<T>(*c);
}

template <class T, class... Args> T& Entity::addComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    attach(std::move(component));
    Lifecycle::apply(ref, Lifecycle::Change::Awake);
    return ref;
}

template <class T> T* Entity::getComponent() const {
    for (const auto& c : components_)
        if (live<T>(c.get()))
            return static_cast<T*>(c.get());
    return nullptr;
}

template <class T> std::vector<T*> Entity::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (live<T>(c.get()))
            out.push_back(static_cast<T*>(c.get()));
    return out;
}

template <class T> T* Entity::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy())
        return nullptr;
    if (T* own = getComponent<T>())
        return own;
    for (const auto& child : children_)
        if (T* found = child->getComponentInChildren<T>(includeInactive))
            return found;
    return nullptr;
}

template <class T> std::vector<T*> Entity::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy())
        return out;
    for (T* own : getComponents<T>())
        out.push_back(own);
    for (const auto& child : children_)
        for (T* found : child->getComponentsInChildren<T>(includeInactive))
            out.push_back(found);
    return out;
}

template <class T> T* Entity::getComponentInParent() const {
    for (const Entity* e = this; e; e = e->parent_)
        if (T* found = e->getComponent<T>())
            return found;
    return nullptr;
}

} // namespace platform
