/*
 * Queues requested scenes and, when the queue is applied, replaces or extends the world's content
 * with each in turn. A request is looked up in the library at once, so an unknown scene is refused
 * when asked for, not when applied. Entities are built first and brought to life afterwards, with
 * the current scene's name, index and handle set in between, so that scripts wake into a finished
 * state. Prefab copies follow the same order, but at once.
 */
#include "platform/scene/scenes.h"

#include "platform/installed.h"
#include "platform/log.h"
#include "platform/trace.h"

#include <chrono>
#include <stdexcept>

namespace platform {
namespace {
// Taken while the program starts up, before main runs: scene loads are timed from there.
const auto processStart = std::chrono::steady_clock::now();

double secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}
} // namespace

SceneManager::SceneManager(World& world, ContentLibrary& library, Clock& clock)
    : world_(world), library_(library), clock_(clock), builder_(world, library) {}

void SceneManager::requestLoad(std::string_view name, bool additive) {
    const BuildEntry* entry = library_.sceneByName(name);
    if (!entry) {
        refuse("scene \"" + std::string(name) + "\"");
        return;
    }
    // The entry is kept as a bare pointer until the load is applied, so the library's entry must
    // stay in place until then.
    pending_.push_back({entry, additive});
}

void SceneManager::requestLoad(int buildIndex) {
    const BuildEntry* entry = library_.sceneByIndex(buildIndex);
    if (!entry) {
        refuse("the scene of build index " + std::to_string(buildIndex));
        return;
    }
    pending_.push_back({entry, false});
}

// The fallback is looked up here and not through requestLoad: an unknown fallback would otherwise
// be refused over and over.
void SceneManager::refuse(const std::string& what) {
    log::error("cannot load " + what + ": it is not in the build list (content/build.yaml)");
    const BuildEntry* home = fallback_.empty() ? nullptr : library_.sceneByName(fallback_);
    if (!home)
        return;
    log::error("going back to \"" + fallback_ + "\"");
    pending_.push_back({home, false});
}

void SceneManager::applyPending() {
    while (!pending_.empty()) {
        // Copied and removed before it is applied: a load that a script requests meanwhile joins
        // the end of the queue, and this loop still takes it up.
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
        .add("wall", secondsSinceStart())
        .emit();
    // The old scene has to go before the new one is built, or the new entities would be unloaded
    // with it.
    if (!r.additive)
        world_.unloadAllBut(World::kSurvivorScene);
    const int handle = nextHandle_++;
    const std::vector<Entity*> tops = builder_.buildScene(r.entry->file, handle);
    // An additive scene leaves these as they were, so later prefab copies still get the handle of
    // the last plain load.
    if (!r.additive) {
        currentIndex_ = r.entry->index;
        currentName_ = r.entry->name;
        currentHandle_ = handle;
        clock_.markLevelLoaded();
    }
    for (Entity* top : tops)
        if (top->sceneHandle() == handle) // a script may have moved it among the survivors
            world_.bringToLife(*top);
    builder_.checkReachedPrefabs();

    std::vector<Component*> survivors = world_.each<Component>();
    std::erase_if(survivors, [](const Component* c) { return !c->entity().survivesLoads(); });
    // Asked right before each call, since an earlier survivor's call may have switched this one
    // off.
    for (Component* c : survivors)
        if (c->isActiveAndEnabled())
            World::guarded(*c, "scene loaded", [c] { c->onSceneLoaded(); });
}

Entity& SceneManager::instantiate(const Template& prefab, Vec3 position, Quat rotation,
                                  Entity* parent) {
    Entity& e = builder_.buildPrefab(prefab.path, currentHandle_, parent);
    // Tag, position and rotation are set before bringToLife, so the copy's scripts find them in
    // their first calls.
    if (auto tag = templateTags_.find(prefab.path); tag != templateTags_.end())
        e.setTag(tag->second);
    e.setPosition(position);
    e.setRotation(rotation);
    world_.bringToLife(e);
    return e;
}

void SceneManager::setTemplateTag(const Template& prefab, std::string tag) {
    if (prefab.empty())
        throw MissingReference("a template's tag set, but no template given");
    // Filed by path: every Template naming this prefab shares the tag, while copies already made
    // keep theirs.
    templateTags_[prefab.path] = std::move(tag);
}

std::string SceneManager::templateTag(const Template& prefab) {
    if (auto tag = templateTags_.find(prefab.path); tag != templateTags_.end())
        return tag->second;
    // The prefab's own: its one top entity's tag, "Untagged" when it names none.
    const Value& document = library_.document(prefab.path);
    if (const Value* entities = document.find("entities");
        entities && entities->kind == Value::Kind::List && !entities->items.empty())
        if (const Value* tag = entities->items.front().find("tag");
            tag && tag->kind == Value::Kind::Scalar)
            return tag->scalar;
    return "Untagged";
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
