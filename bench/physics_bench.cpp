// Physics in mission 5's frame: the whole frame with no drawing (SimFrame) set against the
// Bullet steps inside those same frames (BulletOnly), over a minute of play with a shot every
// ten seconds. The gap is what the physics wrapper costs around Bullet.

#include "app/scripts.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "sniper/GunHanddle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMinute = 3600;

struct Played {
    std::vector<double> frameUs, bulletUs;
};

// A minute of mission 5 after its load, each frame timed whole and for its Bullet steps.
Played playMission05() {
    platform::log::setQuiet(true);
    platform::EngineOptions o;
    o.contentDir = SNIPER_CONTENT_DIR;
    platform::Engine engine(o, app::registerGameScripts);
    game::LanguageTables tables = game::LanguageTables::load(engine.content().root());
    game::ConstantStrings::installTables(&tables);
    engine.scenes().requestLoad("Mission05");
    engine.runFrame(kFrame);
    engine.runFrame(kFrame);
    platform::PhysicsWorld& physics = platform::physics::world();
    auto& rig = *engine.world().findByName("FPSRig")->getComponent<game::GunHanddle>();
    Played out;
    out.frameUs.reserve(kMinute);
    out.bulletUs.reserve(kMinute);
    for (int i = 0; i < kMinute; ++i) {
        if (i % 600 == 300)
            rig.Shoot();
        const double bulletBefore = physics.simulationSeconds();
        const auto start = std::chrono::steady_clock::now();
        engine.runFrame(kFrame);
        out.frameUs.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        out.bulletUs.push_back((physics.simulationSeconds() - bulletBefore) * 1e6);
    }
    game::ConstantStrings::installTables(nullptr);
    return out;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

void report(benchmark::State& state, const std::vector<double>& us) {
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
}

void SimFrame_Mission05(benchmark::State& state) {
    for (auto _ : state) {
        const Played p = playMission05();
        state.PauseTiming();
        report(state, p.frameUs);
        state.ResumeTiming();
    }
}
BENCHMARK(SimFrame_Mission05)
    ->Name("SimFrame/Mission05")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BulletOnly_Mission05(benchmark::State& state) {
    for (auto _ : state) {
        const Played p = playMission05();
        state.PauseTiming();
        report(state, p.bulletUs);
        state.ResumeTiming();
    }
}
BENCHMARK(BulletOnly_Mission05)
    ->Name("BulletOnly/Mission05")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
