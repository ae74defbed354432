// Mission 5's frame cost (scripts and physics, no drawing) over a minute of play, and the
// frame in which a falling bullet predicts its path with its two thousand short ray casts.

#include "app/scripts.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scenes.h"
#include "sniper/AS_Bullet.h"
#include "sniper/GunHanddle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The engine with the game's content and its texts, in the level of mission 5.
struct Level {
    Level() : engine(options(), app::registerGameScripts) {
        platform::log::setQuiet(true);
        game::ConstantStrings::installTables(&tables);
        engine.scenes().requestLoad("Mission05");
        engine.runFrame(kFrame);
        engine.runFrame(kFrame);
    }
    ~Level() { game::ConstantStrings::installTables(nullptr); }

    static platform::EngineOptions options() {
        platform::EngineOptions o;
        o.contentDir = SNIPER_CONTENT_DIR;
        return o; // stored settings in memory: the disk is not what is measured
    }
    game::GunHanddle& rig() {
        return *engine.world().findByName("FPSRig")->getComponent<game::GunHanddle>();
    }

    platform::Engine engine;
    game::LanguageTables tables = game::LanguageTables::load(engine.content().root());
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

// A minute of play: the people walk, the first shot at 5 s (straight ahead, into the
// square) alerts the guards, who then advance; another shot every 10 s.
void Mission05Minute(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Level level;
        std::vector<double> frames;
        frames.reserve(3600);
        state.ResumeTiming();
        for (int i = 0; i < 3600; ++i) {
            if (i % 600 == 300)
                level.rig().Shoot();
            const auto start = std::chrono::steady_clock::now();
            level.engine.runFrame(kFrame);
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        state.PauseTiming();
        state.counters["median_us"] = percentile(frames, 0.5);
        state.counters["p99_us"] = percentile(frames, 0.99);
        state.counters["max_us"] = percentile(frames, 1.0);
        state.ResumeTiming();
    }
}
BENCHMARK(Mission05Minute)->Unit(benchmark::kMillisecond)->Iterations(3);

// A bullet with gravity aimed over the roofs: its launch follows the whole falling arc, one
// ray cast per unit of path, without meeting a hit zone.
void GravityBulletLaunchFrame(benchmark::State& state) {
    Level level;
    platform::Entity* camera = level.engine.world().findByName("MainCamera");
    const platform::Template bullet{"prefabs/rifle_bullet.yaml"};
    for (auto _ : state) {
        state.PauseTiming();
        platform::Entity& b =
            platform::scenes::instantiate(bullet, camera->position(), camera->rotation());
        b.lookAt(b.position() + platform::Vec3(0, 0.3f, 1));
        b.getComponent<platform::Rigidbody>()->useGravity = true;
        state.ResumeTiming();
        level.engine.runFrame(kFrame); // the bullet's first frame: the prediction
        state.PauseTiming();
        platform::scenes::destroy(b);
        level.engine.runFrame(kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(GravityBulletLaunchFrame)->Unit(benchmark::kMicrosecond);

// The same frame without the bullet, to set against it.
void QuietFrame(benchmark::State& state) {
    Level level;
    for (auto _ : state)
        level.engine.runFrame(kFrame);
}
BENCHMARK(QuietFrame)->Unit(benchmark::kMicrosecond);

} // namespace
