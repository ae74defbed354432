// The busiest car-ride level (mission 4: four runners, their ragdolls, the car on its wheels)
// over its whole ride, no drawing: the frame cost, and how much of it is Bullet's own step.
// The ride is played by its win playthrough: step out at the zoom volume, then four shots
// with a target change between each, through the slow-motion zooms to the result.

#include "platform/gui/legacy.h"
#include "platform/scene/world.h"
#include "support/level.h"

#include <vector>

namespace {

void Mission04WholeRide(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        bench::Level level("Mission04");
        bench::Replay replay("mission04-win");
        std::vector<double> frames;
        frames.reserve(60 * 30);
        const double bulletBefore = level.physics().simulationSeconds();
        state.ResumeTiming();
        while (replay.running()) {
            replay.beforeFrame(level.engine(), level.engine().clock().realTime() + bench::kFrame);
            frames.push_back(bench::timeUs([&] { level.engine().runFrame(bench::kFrame); }));
        }
        state.PauseTiming();
        double total = 0;
        for (double f : frames)
            total += f;
        const double bullet = (level.physics().simulationSeconds() - bulletBefore) * 1e6;
        state.counters["median_us"] = bench::percentile(frames, 0.5);
        state.counters["p99_us"] = bench::percentile(frames, 0.99);
        state.counters["max_us"] = bench::percentile(frames, 1.0);
        state.counters["bullet_share"] = bullet / total;
        // 1 when the ride ended as its win playthrough does: the presses really played it.
        const auto* success =
            level.world().findByName("Success")->getComponent<platform::GUITexture>();
        state.counters["won"] = success->isActiveAndEnabled() ? 1 : 0;
        state.ResumeTiming();
    }
}
BENCHMARK(Mission04WholeRide)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
