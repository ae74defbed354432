#include "platform/scene/scenes.h"

#include "platform/installed.h"
#include "platform/log.h"
#include "platform/trace.h"

#include <stdexcept>

namespace platform {

SceneManager::SceneManager(World& world, ContentLibrary& library, Clock& clock)
    : world_(world), library_(library), clock_(clock), builder_(world, library) {}

void SceneManager::requestLoad(std::string_view name, bool additive) {
    const BuildEntry* entry = library_.sceneByName(name);
    if (!entry) {
        log::error("cannot load scene \"" + std::string(name) +
                   "\": it is not in the build list (content/build.yaml)");
        return;
    }
    pending_.push_back({entry, additive});
}

void SceneManager::requestLoad(int buildIndex) {
    const BuildEntry* entry = library_.sceneByIndex(buildIndex);
    if (!entry) {
        log::error("cannot load the scene of build index " + std::to_string(buildIndex) +
                   ": it is not in the build list (content/build.yaml)");
        return;
    }
    pending_.push_back({entry, false});
}

void SceneManager::applyPending() {
    while (!pending_.empty()) {
        const Request r = pending_.front();
        pending_.pop_front();
        apply(r);
    }
}

void SceneManager::apply(const Request& r) {
    trace::Event("scene")
        .add("name", r.entry->name)
        .add("index", r.entry->index)
        .add("additive", r.additive)
        .emit();
    if (!r.additive)
        world_.unloadAllBut(World::kSurvivorScene);
    const int handle = nextHandle_++;
    const std::vector<Entity*> tops = builder_.buildScene(r.entry->file, handle);
    if (!r.additive) {
        currentIndex_ = r.entry->index;
        currentName_ = r.entry->name;
        currentHandle_ = handle;
        clock_.markLevelLoaded();
    }
    for (Entity* top : tops)
        if (top->sceneHandle() == handle) // a script may have moved it among the survivors
            world_.bringToLife(*top);

    std::vector<Component*> survivors;
    for (const auto& root : world_.roots())
        if (root->survivesLoads() && root->activeInHierarchy())
            for (Component* c : root->getComponentsInChildren<Component>())
                survivors.push_back(c);
    for (Component* c : survivors)
        if (c->isActiveAndEnabled())
            World::guarded(*c, "scene loaded", [c] { c->onSceneLoaded(); });
}

Entity& SceneManager::instantiate(const Template& prefab, Vec3 position, Quat rotation,
                                  Entity* parent) {
    Entity& e = builder_.buildPrefab(prefab.path, currentHandle_, parent);
    e.setPosition(position);
    e.setRotation(rotation);
    world_.bringToLife(e);
    return e;
}

namespace scenes {
void install(SceneManager* m) {
    Installed<SceneManager>::set(m);
}
SceneManager& manager() {
    return Installed<SceneManager>::require("scene manager");
}
Entity& instantiate(const Template& prefab, Vec3 position, Quat rotation) {
    return manager().instantiate(prefab, position, rotation);
}
void destroy(Entity& entity, double delaySeconds) {
    entity.world().destroy(entity, delaySeconds);
}
void dontDestroyOnLoad(Entity& entity) {
    entity.world().keepAcrossLoads(entity);
}
} // namespace scenes

} // namespace platform
