#pragma once
// Content files: the scene catalogue (build.yaml), the asset catalogues, and scenes and
// prefabs in YAML, turned into entities with their components' fields set.
//
// A scene or prefab file holds `entities:`, a list of entity entries:
//
//     - name: LaunchButton          # required unless the entry is a prefab instance
//       tag: Untagged               # optional: tag, layer, active, position, rotation, scale
//       position: [0.5, 0.1, 1]
//       components:
//         - GUITexture: {picture: button.launch, pixel_inset: [-60, -20, 120, 40]}
//         - Start_Mission: {LoadingScreen: /Loading}
//       children: [...]
//     - prefab: prefabs/sound_player.yaml   # a copy of the prefab's one top entity
//       overrides: {AudioController: {}}    # field values of its top entity's components
//     - name: Window                # repeated geometry: the entry stands for several copies,
//       position: [-9, 4.6, -6]     # the first one here, each next one a step further
//       repeat: {rows: 3, row_step: [0, 3.3, 0], columns: 8, column_step: [3.25, 0, 0]}
//       children: [...]             # named Window00 ... Window07, Window10 ... Window27
//     - name: Joint                 # one row: Joint0 ... Joint18
//       repeat: {count: 19, step: [4, 0, 0]}
//
// A prefab instance may repeat too (its copies take the prefab's name when the entry gives
// none); a prefab's own entity may not.
//
// References name an entity by path: "/Top/Child" from the file's top level, "." the entity
// holding the field, "./Child" below it. A component reference takes the component of the
// field's type on that entity. Every fault stops the load with a ContentError naming the
// file, the line and the field.

#include "platform/content_error.h"
#include "platform/scene/value.h"
#include "platform/scene/world.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace platform {

struct BuildEntry {
    int index = 0;
    std::string name;
    std::string file; // inside the content folder
};

class ContentLibrary {
  public:
    // Reads build.yaml and the catalogues of pictures, sounds and fonts.
    explicit ContentLibrary(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    const std::vector<BuildEntry>& buildList() const { return build_; }
    const BuildEntry* sceneByName(std::string_view name) const;
    const BuildEntry* sceneByIndex(int index) const;

    bool hasAsset(std::string_view kind, std::string_view id) const;
    // The description of an asset from its catalogue; throws when there is none.
    const Value& asset(std::string_view kind, std::string_view id) const;
    std::vector<std::string> assetIds(std::string_view kind) const;

    // The parsed file at `relative` inside the content folder, read once and kept.
    // `from` and `line` name who asked, for the message when it fails.
    const Value& document(const std::string& relative, const std::string& from = {}, int line = 0,
                          const std::string& field = {});
    // Reads and parses, side by side on worker threads, the content files that `doc` names
    // (any text ending in .yaml that is a file inside the content folder) and those that
    // they name in turn, ahead of their first document() (a level's prefabs and clips). A
    // file that cannot be read or parsed is left for document() to report when it is asked.
    void readAheadNamedIn(const Value& doc);
    // Checks that `relative` stays inside the content folder and names a file there.
    std::filesystem::path resolve(const std::string& relative, const std::string& from, int line,
                                  const std::string& field = {}) const;
    // What `make` builds from the document at `relative` (the clip sets of a clips file),
    // made on the first request only and kept as long as the library. A `make` that throws
    // keeps nothing.
    template <class T, class Make>
    const T& derived(const std::string& relative, Make&& make, const std::string& from = {},
                     int line = 0, const std::string& field = {}) {
        const std::string key = std::string(typeid(T).name()) + '\n' + relative;
        auto it = derived_.find(key);
        if (it == derived_.end()) {
            auto made = std::make_shared<const T>(make(document(relative, from, line, field)));
            it = derived_.emplace(key, std::move(made)).first;
        }
        return *static_cast<const T*>(it->second.get());
    }

  private:
    void loadBuildList();
    void loadCatalogue(const std::string& kind, const std::string& file);

    std::filesystem::path root_;
    std::vector<BuildEntry> build_;
    std::map<std::string, std::map<std::string, Value, std::less<>>, std::less<>> assets_;
    std::map<std::string, Value, std::less<>> documents_;
    std::map<std::string, std::shared_ptr<const void>, std::less<>> derived_;
};

// The content library of the running engine, for components that read content files.
namespace content {
void install(ContentLibrary* library); // not owned
ContentLibrary& library();
ContentLibrary* installed();
} // namespace content

// Parses YAML text into a Value tree, with duplicate keys and over-deep nesting reported.
Value parseYaml(const std::string& text, const std::string& file);

class SceneBuilder {
  public:
    SceneBuilder(World& world, ContentLibrary& library);
    ~SceneBuilder();

    // Builds every entity of a scene file into scene `sceneHandle`; nothing is live yet
    // (World::bringToLife does that). On a fault nothing is left behind.
    std::vector<Entity*> buildScene(const std::string& file, int sceneHandle);
    // Builds a copy of a prefab's top entity under `parent` (or at the top of `sceneHandle`).
    Entity& buildPrefab(const std::string& file, int sceneHandle, Entity* parent = nullptr);
    // Builds, and drops unborn, every prefab that the built content names as a template (and
    // those they name, and so on) and that was not checked before, so that a fault in a prefab
    // only spawned during play stops the load, not the mission. Call it when nothing else is
    // unborn (after the built scene came to life). Throws ContentError.
    void checkReachedPrefabs();
    // The pictures named by what was built since the last call, so that the window can paint
    // them while the level starts rather than when each is first shown.
    std::vector<std::string> takeNamedPictures();

  private:
    struct Scope;
    struct Pending;
    // One of the copies of an entry with `repeat:`: what its name gains, where it moves.
    struct Copy {
        std::string suffix;
        Vec3 offset;
        const Value* repeat;
    };
    // The entity of an entry, or each of its copies when it repeats.
    std::vector<Entity*> buildCopies(const Value& entry, Scope& scope, Entity* parent,
                                     int sceneHandle, std::vector<Pending>& pending);
    Entity& buildEntry(const Value& entry, Scope& scope, Entity* parent, int sceneHandle,
                       std::vector<Pending>& pending, const Copy* copy);
    Entity& buildPrefabEntry(const Value& entry, const std::string& prefabPath, Scope& outer,
                             Entity* parent, int sceneHandle, std::vector<Pending>& pending,
                             const Copy* copy);
    static void placeCopy(Entity& e, const Copy& copy, const std::string& file);
    void buildChildren(Entity& e, const Value& entry, Scope& scope, int sceneHandle,
                       std::vector<Pending>& pending);
    void addComponents(Entity& entity, const Value& list, Scope& scope,
                       std::vector<Pending>& pending);
    void applyFields(const std::vector<Pending>& pending);
    // The rules between fields of each component given values, once all are set.
    void checkRules(const std::vector<Pending>& pending);

    // The scene handle of the copies built only to be checked.
    static constexpr int kCheckScene = -1000;

    World& world_;
    ContentLibrary& library_;
    int prefabDepth_ = 0;
    std::set<std::string> reached_; // templates named by what was built
    std::set<std::string> checked_; // of those, the ones built and dropped already
    std::set<std::string> namedPictures_;
    std::vector<std::unique_ptr<Scope>> scopes_; // prefab scopes, kept until fields are set
};

} // namespace platform
