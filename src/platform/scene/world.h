#pragma once
// The world: every live entity, grouped by the scene instance it came from, and the
// dispatch of lifecycle moments to their components.

#include "platform/scene/entity.h"
#include "platform/scene/lifecycle.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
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

    // --- Dispatch ------------------------------------------------------------------------------
    // Calls `moment` on every active, enabled, started component that has it, in tree order,
    // of the entities that were active when the pass started; each is checked when its turn
    // comes. A throwing script is logged and the pass goes on.
    void dispatch(FrameMoment moment);
    // The same for any call, through every component of the tree.
    void dispatch(const std::function<void(Component&)>& moment, const char* momentName);
    // "first frame" for every active, enabled component not yet started.
    void runFirstFrames();
    // Runs `call` on one component, logging what it throws.
    static void guarded(Component& c, const char* momentName, const std::function<void()>& call);

    // Entity tree hooks used by Entity.
    std::unique_ptr<Entity> takeRoot(Entity& entity);
    void addRoot(std::unique_ptr<Entity> entity);
    // An entity was made or moved: the passes put their members in the new order.
    void treeChanged() { orderStale_ = true; }
    // Lifecycle hooks: `c` came to life on an active entity, or stopped being there.
    void listen(Component& c);
    void unlisten(Component& c);

  private:
    // Calls `visit` on every T of the live tree in tree order until it returns false.
    template <class T, class Visit>
    bool visitEach(const Entity& e, bool includeInactive, Visit& visit) const;
    void destroyNow(Entity& entity);
    void collect(std::vector<Component*>& out) const;

    // The members of a pass, in tree order: the live components that have its moment (or,
    // for the first frames, that are not started yet). Those that leave stay in the list until
    // the next pass drops them; the order is put right when the tree has changed.
    struct Pass {
        std::vector<Component*> members;
        bool unsorted = false;
    };
    std::vector<Component*> membersOf(Pass& pass);
    void dropLeavers();
    void forget(Entity& entity); // before its memory goes
    void numberTree();

    std::array<Pass, kFrameMoments> passes_;
    Pass starting_;
    bool leftPasses_ = false;
    bool leftStarting_ = false;
    bool orderStale_ = true;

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

template <class T, class Visit>
bool World::visitEach(const Entity& e, bool includeInactive, Visit& visit) const {
    if (!e.live() || (!includeInactive && !e.activeSelf()))
        return true;
    for (const auto& c : e.components())
        if (!c->removed())
            if (T* t = dynamic_cast<T*>(c.get()); t && !visit(*t))
                return false;
    for (const auto& child : e.children())
        if (!visitEach<T>(*child, includeInactive, visit))
            return false;
    return true;
}

template <class T> std::vector<T*> World::each(bool includeInactive) const {
    std::vector<T*> out;
    auto add = [&out](T& t) {
        out.push_back(&t);
        return true;
    };
    for (const auto& root : roots_)
        visitEach<T>(*root, includeInactive, add);
    return out;
}

template <class T> T* World::first(bool includeInactive) const {
    T* found = nullptr;
    auto take = [&found](T& t) {
        found = &t;
        return false;
    };
    for (const auto& root : roots_)
        if (!visitEach<T>(*root, includeInactive, take))
            break;
    return found;
}

} // namespace platform
