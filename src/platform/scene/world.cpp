#include "platform/scene/world.h"

#include "platform/content_error.h"
#include "platform/log.h"

#include <algorithm>

namespace platform {

World::World(const ComponentRegistry& registry) : registry_(registry) {}

World::~World() {
    // Sequences refer to entities' scripts: end them before the entities go.
    for (const auto& root : roots_)
        sequences_.endOwnedBy(root.get());
    while (!roots_.empty())
        destroyNow(*roots_.back());
}

Entity& World::createEntity(std::string name, Entity* parent, int sceneHandle, bool live) {
    auto entity = std::make_unique<Entity>(*this, std::move(name));
    entity->live_ = live;
    Entity& ref = *entity;
    if (parent) {
        entity->parent_ = parent;
        entity->sceneHandle_ = parent->sceneHandle_;
        parent->children_.push_back(std::move(entity));
    } else {
        entity->sceneHandle_ = sceneHandle;
        roots_.push_back(std::move(entity));
    }
    return ref;
}

void World::bringToLife(Entity& root) {
    // Every entity of the tree exists before any script is created, as after a scene load.
    std::function<void(Entity&)> markLive = [&](Entity& e) {
        e.live_ = true;
        for (const auto& c : e.children_)
            markLive(*c);
    };
    markLive(root);
    if (root.activeInHierarchy())
        root.changeActivation(true);
}

void World::guarded(Component& c, const char* momentName, const std::function<void()>& call) {
    try {
        call();
    } catch (const ContentError&) {
        throw; // bad content stops the load, as a fault found while building does
    } catch (const std::exception& e) {
        log::error(c.typeName() + " on " + c.entity().path() + " (" + momentName +
                   "): " + e.what());
    }
}

void World::collect(std::vector<Component*>& out) const {
    for (const auto& root : roots_)
        root->collectLive(out, false);
}

void World::dispatch(const std::function<void(Component&)>& moment, const char* momentName) {
    std::vector<Component*> snapshot;
    collect(snapshot);
    for (Component* c : snapshot)
        if (c->isActiveAndEnabled() && c->created_ && c->started_)
            guarded(*c, momentName, [&] { moment(*c); });
}

void World::runFirstFrames() {
    std::vector<Component*> snapshot;
    collect(snapshot);
    for (Component* c : snapshot) {
        if (c->started_ || !c->created_ || !c->isActiveAndEnabled())
            continue;
        c->started_ = true;
        guarded(*c, "first frame", [c] { c->onFirstFrame(); });
    }
}

void World::discardUnborn() {
    std::function<void(std::vector<std::unique_ptr<Entity>>&)> prune =
        [&](std::vector<std::unique_ptr<Entity>>& list) {
            std::erase_if(list, [](const auto& e) { return !e->live_; });
            for (auto& e : list)
                prune(e->children_);
        };
    prune(roots_);
}

void World::destroy(Entity& entity, double delaySeconds) {
    if (delaySeconds > 0)
        delayed_.push_back({&entity, entity.lifeToken(), lastGameTime_ + delaySeconds});
    else
        entity.destroyMarked_ = true;
}

void World::destroyMarked(double gameTime) {
    lastGameTime_ = gameTime;
    for (auto& d : delayed_)
        if (!d.token.expired() && gameTime >= d.due - 1e-6)
            d.entity->destroyMarked_ = true;
    std::erase_if(delayed_,
                  [](const Delayed& d) { return d.token.expired() || d.entity->destroyMarked_; });

    std::vector<Entity*> marked;
    std::function<void(Entity&)> gather = [&](Entity& e) {
        if (e.destroyMarked_) {
            marked.push_back(&e);
            return; // its children go with it
        }
        for (const auto& c : e.children_)
            gather(*c);
    };
    for (const auto& root : roots_)
        gather(*root);
    for (Entity* e : marked)
        destroyNow(*e);
}

void World::destroyNow(Entity& entity) {
    // Deactivated and destroyed calls for the whole tree, then the memory goes.
    std::vector<Component*> all;
    entity.collectLive(all, true);
    for (Component* c : all)
        if (c->activeCalled_) {
            c->activeCalled_ = false;
            guarded(*c, "deactivated", [c] { c->onDeactivated(); });
        }
    for (Component* c : all)
        if (c->created_ && !c->removed_)
            guarded(*c, "destroyed", [c] { c->onDestroyed(); });
    std::function<void(Entity&)> endSequences = [&](Entity& e) {
        sequences_.endOwnedBy(&e);
        for (const auto& c : e.children_)
            endSequences(*c);
    };
    endSequences(entity);

    if (Entity* parent = entity.parent_) {
        std::erase_if(parent->children_, [&](const auto& c) { return c.get() == &entity; });
    } else {
        std::erase_if(roots_, [&](const auto& r) { return r.get() == &entity; });
    }
}

void World::unloadScene(int sceneHandle) {
    std::vector<Entity*> doomed;
    for (const auto& root : roots_)
        if (root->sceneHandle_ == sceneHandle)
            doomed.push_back(root.get());
    for (Entity* e : doomed)
        destroyNow(*e);
}

void World::unloadAllBut(int keepSceneHandle) {
    std::vector<Entity*> doomed;
    for (const auto& root : roots_)
        if (root->sceneHandle_ != keepSceneHandle && !root->survivesLoads_)
            doomed.push_back(root.get());
    for (Entity* e : doomed)
        destroyNow(*e);
}

void World::keepAcrossLoads(Entity& entity) {
    Entity& root = entity.root();
    root.survivesLoads_ = true;
    root.setSceneHandle(kSurvivorScene);
}

Entity* World::find(std::string_view pathOrName) const {
    if (pathOrName.starts_with('/')) {
        const auto rest = pathOrName.substr(1);
        const auto slash = rest.find('/');
        const auto top = rest.substr(0, slash);
        for (const auto& root : roots_) {
            if (root->name() != top || !root->activeInHierarchy())
                continue;
            Entity* found =
                slash == std::string_view::npos ? root.get() : root->find(rest.substr(slash + 1));
            if (found && found->activeInHierarchy())
                return found;
        }
        return nullptr;
    }
    return findByName(pathOrName, false);
}

Entity* World::findByName(std::string_view name, bool includeInactive) const {
    std::function<Entity*(Entity&)> search = [&](Entity& e) -> Entity* {
        if (!includeInactive && !e.activeSelf())
            return nullptr;
        if (e.name() == name)
            return &e;
        for (const auto& c : e.children())
            if (Entity* found = search(*c))
                return found;
        return nullptr;
    };
    for (const auto& root : roots_)
        if (Entity* found = search(*root))
            return found;
    return nullptr;
}

std::vector<Entity*> World::findWithTag(std::string_view tag) const {
    std::vector<Entity*> out;
    std::function<void(Entity&)> search = [&](Entity& e) {
        if (!e.activeSelf())
            return;
        if (e.tag() == tag)
            out.push_back(&e);
        for (const auto& c : e.children())
            search(*c);
    };
    for (const auto& root : roots_)
        search(*root);
    return out;
}

std::unique_ptr<Entity> World::takeRoot(Entity& entity) {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [&](const auto& r) { return r.get() == &entity; });
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void World::addRoot(std::unique_ptr<Entity> entity) {
    roots_.push_back(std::move(entity));
}

} // namespace platform
