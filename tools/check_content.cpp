// Checks the game's content folder: the catalogues (every picture and sound description read
// as painting and synthesis read it), the eight language tables, and that every scene of the
// build list and every prefab builds, and that every scene comes to life. Prints
// each fault with its file, line and field; exits 0 when all is well, 3 otherwise.
//
//     build/tools/check_content [CONTENT_DIR]

#include "app/scripts.h"
#include "localisation/LanguageTable.h"
#include "platform/catalogue_check.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    const std::filesystem::path content = argc > 1 ? argv[1] : SNIPER_CONTENT_DIR;
    platform::log::setQuiet(true);
    int faults = 0;
    const auto report = [&](const std::exception& e) {
        std::cerr << e.what() << "\n";
        ++faults;
    };
    try {
        game::LanguageTables::load(content);
    } catch (const platform::ContentError& e) {
        report(e);
    }
    try {
        platform::EngineOptions options;
        options.contentDir = content;
        platform::Engine engine(options, app::registerGameScripts);
        try {
            platform::checkCatalogues(engine.content());
        } catch (const platform::ContentError& e) {
            report(e);
        }
        platform::SceneBuilder builder(engine.world(), engine.content());
        for (const auto& scene : engine.content().buildList()) {
            try {
                for (platform::Entity* e : builder.buildScene(scene.file, 1000 + scene.index))
                    engine.world().destroy(*e);
            } catch (const platform::ContentError& e) {
                report(e);
            }
        }
        // Brought to life, components check what they read on creation (clip paths, say).
        for (const auto& scene : engine.content().buildList()) {
            try {
                engine.scenes().requestLoad(scene.name);
                engine.runFrame(1.0 / 60.0);
            } catch (const platform::ContentError& e) {
                report(e);
            }
        }
        const auto prefabs = engine.content().root() / "prefabs";
        if (std::filesystem::exists(prefabs))
            for (const auto& file : std::filesystem::directory_iterator(prefabs)) {
                try {
                    engine.world().destroy(
                        builder.buildPrefab("prefabs/" + file.path().filename().string(), 999));
                } catch (const platform::ContentError& e) {
                    report(e);
                }
            }
        engine.world().destroyMarked(0);
    } catch (const platform::ContentError& e) {
        report(e);
    }
    if (faults == 0)
        std::cout << "content is sound: " << content.string() << "\n";
    return faults == 0 ? 0 : 3;
}
