#pragma once
// The world: every live entity, grouped by the scene instance it came from, and the
// dispatch of lifecycle moments to their components.

#include "platform/content_error.h"
#include "platform/scene/entity.h"
#include "platform/scene/lifecycle.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class World {
  public:
    // Scene handle of entities that survive scene loads.
    static constexpr int kSurvivorScene = -1;

    explicit World(const ComponentRegistry& registry);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const ComponentRegistry& registry() const { return registry_; }
    Sequences& sequences() { return sequences_; }

    // A new active entity at the top of scene `sceneHandle`, or under `parent` (in the
    // parent's scene). It is live at once unless `live` is false: the content loader builds a
    // whole tree first and brings it to life with bringToLife().
    Entity& createEntity(std::string name, Entity* parent = nullptr, int sceneHandle = 0,
                         bool live = true);
    // "created" and "activated" for every active component of the tree, in tree order.
    void bringToLife(Entity& root);

    // Drops every entity that is not live yet (a build that failed half way); no script of
    // theirs has run, so none is called.
    void discardUnborn();

    // Marks `entity` for destruction at the end of the frame, or `delaySeconds` of game time
    // later.
    void destroy(Entity& entity, double delaySeconds = 0);
    // Destroys every marked entity and those whose delay is over (end of frame).
    void destroyMarked(double gameTime);
    void setNow(double gameTime) { lastGameTime_ = gameTime; }
    // Destroys every top entity of the given scene instance at once (scene unload).
    void unloadScene(int sceneHandle);
    void unloadAllBut(int keepSceneHandle);
    // Moves a top entity into the survivor group.
    void keepAcrossLoads(Entity& entity);

    const std::vector<std::unique_ptr<Entity>>& roots() const { return roots_; }
    // The first active entity whose path or name matches ("/A/B", "B").
    Entity* find(std::string_view pathOrName) const;
    // The first entity, active or not, with this name, searching depth first.
    Entity* findByName(std::string_view name, bool includeInactive = true) const;
    std::vector<Entity*> findWithTag(std::string_view tag) const;

    // --- Typed queries -------------------------------------------------------------------------
    // Every component of type T, enabled or not, in tree order (top entities in turn, each one
    // before its children): on active entities only unless `includeInactive`. Entities still
    // being built are not there yet. A list of its own, so callers may change the tree
    // while they go through it.
    //     for (Camera* camera : world.each<Camera>()) ...
    template <class T> std::vector<T*> each(bool includeInactive = false) const;
    // The first of each<T>(includeInactive), or nullptr.
    template <class T> T* first(bool includeInactive = false) const;
    // Every component that is one of the types Ts, in one list in tree order (each entity's
    // own in the order they were added), as each<T> finds them.
    template <class... Ts> std::vector<Component*> eachOfAny(bool includeInactive = false) const;
    // Every entity, active or not, holding a component (enabled or not) that hears the visible
    // and invisible reports, or one of unknown kind, which may: in tree order, from a list kept
    // as each<T>'s are, so finding the few costs nothing while the tree's members stay.
    std::vector<Entity*> visibilityListeners() const;
    // The same for the pointer reports (press, release, release-over, enter, leave).
    std::vector<Entity*> pointerListeners() const;

    // --- Dispatch ------------------------------------------------------------------------------
    // Calls `moment` on every active, enabled, started component that has it, in tree order,
    // of the entities that were active when the pass started; each is checked when its turn
    // comes. A throwing script is logged and the pass goes on.
    void dispatch(FrameMoment moment);
    // The same for any call, through every component of the tree.
    void dispatch(const std::function<void(Component&)>& moment, const char* momentName);
    // "first frame" for every active, enabled component not yet started.
    void runFirstFrames();
    // Runs `call` on one component, logging what it throws. A template, so that the frame
    // moments' calls on every component wrap nothing on the heap.
    template <class Call> static void guarded(Component& c, const char* momentName, Call&& call);

    // Entity tree hooks used by Entity.
    std::unique_ptr<Entity> takeRoot(Entity& entity);
    void addRoot(std::unique_ptr<Entity> entity);
    // An entity was made or moved: the passes put their members in the new order.
    void treeChanged() {
        orderStale_ = true;
        membersChanged();
    }
    // Components or entities came or went, or came to life: the typed queries look again.
    void membersChanged() { ++membersVersion_; }
    // Changes whenever membersChanged() or treeChanged() was called.
    std::uint64_t membersVersion() const { return membersVersion_; }
    // Lifecycle hooks: `c` came to life on an active entity, or stopped being there.
    void listen(Component& c);
    void unlisten(Component& c);
    // `c` was added to an entity: it joins the list of its class.
    void joined(Component& c);

  private:
    static void logFault(const Component& c, const char* momentName, const std::exception& e);
    // Every component of one type on the live tree, in tree order, active or not, kept until
    // the tree's members change: each<T>() then only filters by the cached active flags.
    struct TypedMember {
        Component* component;
        void* typed; // the same object as the queried type
        // Its place in the tree: its entity's, then its own among the entity's components.
        std::size_t entityOrder, indexInEntity;
        bool operator<(const TypedMember& o) const {
            return entityOrder != o.entityOrder ? entityOrder < o.entityOrder
                                                : indexInEntity < o.indexInEntity;
        }
    };
    using TypeMatch = void* (*)(Component&);
    const std::vector<TypedMember>& membersOfType(std::type_index type, TypeMatch match) const;
    // The entities of a list's components that are still there, each once.
    static std::vector<Entity*> entitiesOf(const std::vector<TypedMember>& members);
    template <class T> const std::vector<TypedMember>& membersOfType() const {
        return membersOfType(typeid(T), [](Component& c) -> void* { return dynamic_cast<T*>(&c); });
    }
    static bool counts(const TypedMember& m, bool includeInactive);
    static std::vector<Component*> merged(std::vector<const TypedMember*> members,
                                          bool includeInactive);
    void destroyNow(Entity& entity);
    void markForDestruction(Entity& entity);
    void collect(std::vector<Component*>& out) const;

    // The members of a pass, in tree order: the live components that have its moment (or,
    // for the first frames, that are not started yet). Those that leave stay in the list until
    // the next pass drops them; the order is put right when the tree has changed.
    struct Pass {
        std::vector<Component*> members;
        bool unsorted = false;
        std::uint64_t numbering = 0; // the tree's numbering it was sorted by
    };
    std::vector<Component*> membersOf(Pass& pass);
    void dropLeavers();
    void forget(Entity& entity); // before its memory goes
    // Numbers the entities in tree order, when the tree has changed since it was last done.
    void numberTree() const;
    // Sorts `members` in tree order unless it is so already by the current numbering.
    static void sortByTree(std::vector<Component*>& members);

    // Every component of one class (its exact C++ type) on the tree, live or not, removed or
    // not, in the order they came until a typed list wants them in tree order: a typed list is
    // gathered from the classes that are the queried type instead of by a walk of the tree.
    struct Kind {
        std::vector<Component*> members;
        bool unsorted = false;
        std::uint64_t numbering = 0;
        bool left = false; // some members are leaving
    };
    mutable std::vector<Kind> kinds_;
    std::unordered_map<std::type_index, std::size_t> kindIds_;

    std::array<Pass, kFrameMoments> passes_;
    Pass starting_;
    bool leftPasses_ = false;
    bool leftStarting_ = false;
    bool leftKinds_ = false;
    mutable bool orderStale_ = true;
    mutable std::uint64_t numbering_ = 0; // counts the tree's numberings
    std::uint64_t membersVersion_ = 1;
    struct TypedList {
        std::uint64_t version = 0;
        std::vector<TypedMember> members;
        // Per class (by its index in kinds_): unknown, not the type, or the type.
        std::vector<signed char> isType;
    };
    mutable std::unordered_map<std::type_index, TypedList> typed_;
    // Every entity with a tag, active or not, in tree order, for findWithTag.
    struct TaggedList {
        std::uint64_t version = 0;
        std::vector<Entity*> entities;
    };
    mutable std::unordered_map<std::string, TaggedList> tagged_;
    bool anyMarked_ = false; // an entity may be marked for destruction

    const ComponentRegistry& registry_;
    Sequences sequences_;
    std::vector<std::unique_ptr<Entity>> roots_;
    struct Delayed {
        Entity* entity;
        std::weak_ptr<const void> token;
        double due;
    };
    std::vector<Delayed> delayed_;
    double lastGameTime_ = 0;
};

template <class Call> void World::guarded(Component& c, const char* momentName, Call&& call) {
    try {
        call();
    } catch (const ContentError&) {
        throw; // bad content stops the load, as a fault found while building does
    } catch (const std::exception& e) {
        logFault(c, momentName, e);
    }
}

inline bool World::counts(const TypedMember& m, bool includeInactive) {
    return !m.component->removed() &&
           (includeInactive || m.component->entity().activeInHierarchy());
}

template <class T> std::vector<T*> World::each(bool includeInactive) const {
    const auto& all =
        membersOfType(typeid(T), [](Component& c) -> void* { return dynamic_cast<T*>(&c); });
    std::vector<T*> out;
    out.reserve(all.size());
    for (const TypedMember& m : all)
        if (counts(m, includeInactive))
            out.push_back(static_cast<T*>(m.typed));
    return out;
}

template <class T> T* World::first(bool includeInactive) const {
    const auto& all =
        membersOfType(typeid(T), [](Component& c) -> void* { return dynamic_cast<T*>(&c); });
    for (const TypedMember& m : all)
        if (counts(m, includeInactive))
            return static_cast<T*>(m.typed);
    return nullptr;
}

template <class... Ts> std::vector<Component*> World::eachOfAny(bool includeInactive) const {
    std::vector<const TypedMember*> members;
    const auto add = [&members](const std::vector<TypedMember>& list) {
        for (const TypedMember& m : list)
            members.push_back(&m);
    };
    (add(membersOfType<Ts>()), ...);
    return merged(std::move(members), includeInactive);
}

} // namespace platform
