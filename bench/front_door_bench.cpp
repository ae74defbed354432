// Start-up to the first frame of the home scene, and the cost of one scene load.

#include "app/scripts.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <benchmark/benchmark.h>

namespace {

platform::EngineOptions options() {
    platform::EngineOptions o;
    o.contentDir = SNIPER_CONTENT_DIR;
    return o; // stored settings in memory: the disk is not what is measured
}

// Everything the binary does before its first frame, then frames until "FirstScreen" runs.
void StartupToHomeScene(benchmark::State& state) {
    platform::log::setQuiet(true);
    for (auto _ : state) {
        platform::Engine engine(options(), app::registerGameScripts);
        const auto tables = game::LanguageTables::load(engine.content().root());
        game::ConstantStrings::initialiseMissionTexts(tables.table(0));
        game::ConstantStrings::installTables(&tables);
        engine.scenes().requestLoad(0);
        int frames = 0;
        while (engine.scenes().currentName() != "FirstScreen" && frames < 1000) {
            engine.runFrame(1.0 / 60.0);
            ++frames;
        }
        engine.runFrame(1.0 / 60.0); // the home scene's first frame
        state.counters["frames"] = frames;
        game::ConstantStrings::installTables(nullptr);
    }
}
BENCHMARK(StartupToHomeScene)->Unit(benchmark::kMillisecond);

// One frame that unloads the current scene and builds the named one.
void SceneLoad(benchmark::State& state, const char* scene) {
    platform::log::setQuiet(true);
    platform::Engine engine(options(), app::registerGameScripts);
    const auto tables = game::LanguageTables::load(engine.content().root());
    game::ConstantStrings::installTables(&tables);
    for (auto _ : state) {
        engine.scenes().requestLoad(scene);
        engine.runFrame(1.0 / 60.0);
    }
    game::ConstantStrings::installTables(nullptr);
}
BENCHMARK_CAPTURE(SceneLoad, FirstScreen, "FirstScreen")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneLoad, Story_Target, "Story_Target")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SceneLoad, Language, "Language")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
