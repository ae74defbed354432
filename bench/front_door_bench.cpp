// Start-up to the first frame of the home scene, and the cost of loading each scene: the first
// load (nothing of it read yet, as a player meets it), the same with the content cache an
// earlier run left, and a reload.

#include "app/scripts.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene/content.h"
#include "platform/scene/parsed_cache.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

platform::EngineOptions options() {
    platform::EngineOptions o;
    o.contentDir = SNIPER_CONTENT_DIR;
    return o; // stored settings in memory: the disk is not what is measured
}

// Everything the binary does before its first frame, then frames until "FirstScreen" runs.
void StartToFirstFrame(benchmark::State& state) {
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
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond);

struct LoadedEngine {
    platform::Engine engine{options(), app::registerGameScripts};
    game::LanguageTables tables = game::LanguageTables::load(engine.content().root());
    LoadedEngine() {
        game::ConstantStrings::initialiseMissionTexts(tables.table(0));
        game::ConstantStrings::installTables(&tables);
    }
    ~LoadedEngine() { game::ConstantStrings::installTables(nullptr); }
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;
};

// Times the frame that builds the named scene, each time in a fresh engine made and dropped
// outside the timing.
void timeLoads(benchmark::State& state, const std::string& scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = std::make_unique<LoadedEngine>();
        state.ResumeTiming();
        loaded->engine.scenes().requestLoad(scene);
        loaded->engine.runFrame(1.0 / 60.0);
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
}

// The frame that builds the named scene in a fresh engine: its files are read for the first
// time, as when a player first enters the level.
void SceneLoad(benchmark::State& state, const std::string& scene) {
    platform::log::setQuiet(true);
    timeLoads(state, scene);
}

// The same with the content cache an earlier run left (as every start after a player's first
// finds it): the files are read back as parsed trees instead of as YAML.
void SceneLoadCached(benchmark::State& state, const std::string& scene) {
    platform::log::setQuiet(true);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("sniper_bench_cache_" + std::to_string(::getpid()));
    platform::ParsedCache cache(folder);
    platform::parsedCache::install(&cache);
    {
        LoadedEngine earlier; // the run that filled the cache
        earlier.engine.scenes().requestLoad(scene);
        earlier.engine.runFrame(1.0 / 60.0);
    }
    timeLoads(state, scene);
    platform::parsedCache::install(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// One frame that unloads the current scene and builds the named one again.
void SceneReload(benchmark::State& state, const std::string& scene) {
    platform::log::setQuiet(true);
    LoadedEngine loaded;
    for (auto _ : state) {
        loaded.engine.scenes().requestLoad(scene);
        loaded.engine.runFrame(1.0 / 60.0);
    }
}

// A load bench for every scene of the build list, so a new level is measured as it lands.
void registerSceneLoads() {
    const platform::ContentLibrary content(SNIPER_CONTENT_DIR);
    for (const platform::BuildEntry& entry : content.buildList()) {
        benchmark::RegisterBenchmark(
            ("SceneLoad/" + entry.name).c_str(),
            [name = entry.name](benchmark::State& state) { SceneLoad(state, name); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("SceneLoadCached/" + entry.name).c_str(),
            [name = entry.name](benchmark::State& state) { SceneLoadCached(state, name); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("SceneReload/" + entry.name).c_str(),
            [name = entry.name](benchmark::State& state) { SceneReload(state, name); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    registerSceneLoads();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
