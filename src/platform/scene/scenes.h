#pragma once
// The scene catalogue at run time: load by name or build index, add on top, the current build
// index, and copies of prefabs. A load requested during a frame takes effect at the start of
// the next one.

#include "platform/scene/content.h"
#include "platform/time.h"

#include <deque>
#include <map>
#include <string>

namespace platform {

class SceneManager {
  public:
    SceneManager(World& world, ContentLibrary& library, Clock& clock);

    // Unknown scenes are refused with a logged error; the fallback scene is loaded instead
    // (the game's home, so that a missing level never leaves the player under a loading
    // picture), or without one the game goes on where it is.
    void requestLoad(std::string_view name, bool additive = false);
    void requestLoad(int buildIndex);
    void setFallbackScene(std::string name) { fallback_ = std::move(name); }
    bool hasPending() const { return !pending_.empty(); }
    // Applies the requests in the order they came: unload the old scene (all but survivors)
    // for a plain load, build the new one, bring it to life in file order, then tell the
    // survivors that a scene has loaded. Throws ContentError for bad content.
    void applyPending();
    // The pictures named by the scenes and prefabs built since the last call.
    std::vector<std::string> takeNamedPictures() { return builder_.takeNamedPictures(); }
    // How many scenes have been built (plain or additive) since the start.
    int loadCount() const { return nextHandle_ - 1; }

    int currentBuildIndex() const { return currentIndex_; }
    const std::string& currentName() const { return currentName_; }

    // A copy of a prefab, live at once.
    Entity& instantiate(const Template& prefab, Vec3 position, Quat rotation,
                        Entity* parent = nullptr);
    // A template's tag: what the top entity of every later copy carries. It starts as the
    // prefab's own and, like a prefab asset's, a change lasts for the rest of the run.
    void setTemplateTag(const Template& prefab, std::string tag);
    std::string templateTag(const Template& prefab);

  private:
    struct Request {
        const BuildEntry* entry;
        bool additive;
    };
    void apply(const Request& r);
    void refuse(const std::string& what);

    World& world_;
    ContentLibrary& library_;
    Clock& clock_;
    SceneBuilder builder_;
    std::deque<Request> pending_;
    std::map<std::string, std::string, std::less<>> templateTags_;
    int currentIndex_ = -1;
    std::string currentName_;
    std::string fallback_;
    int currentHandle_ = 0;
    int nextHandle_ = 1;
};

// For the game's scripts.
namespace scenes {
void install(SceneManager* manager); // not owned
SceneManager& manager();
inline void load(std::string_view name) {
    manager().requestLoad(name, false);
}
inline void load(int buildIndex) {
    manager().requestLoad(buildIndex);
}
inline void add(std::string_view name) {
    manager().requestLoad(name, true);
}
inline int currentBuildIndex() {
    return manager().currentBuildIndex();
}
Entity& instantiate(const Template& prefab, Vec3 position, Quat rotation = Quat(1, 0, 0, 0));
inline void setTemplateTag(const Template& prefab, std::string tag) {
    manager().setTemplateTag(prefab, std::move(tag));
}
inline std::string templateTag(const Template& prefab) {
    return manager().templateTag(prefab);
}
// Destroys at the end of this frame, or `delaySeconds` of game time later.
void destroy(Entity& entity, double delaySeconds = 0);
// Marks an entity (its top entity) to survive scene loads.
void dontDestroyOnLoad(Entity& entity);
} // namespace scenes

} // namespace platform
