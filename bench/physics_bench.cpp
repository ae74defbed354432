// A level's whole frame with no drawing (SimFrame) set against the Bullet steps inside those
// same frames (BulletOnly): the gap is what scripts, animation, the GUI and the physics
// wrapper cost around Bullet. Mission 5 is the busiest sniper level, played for a minute with
// a shot every ten seconds; mission 21 the largest crowd; mission 4 the busiest car ride (of
// missions 1 to 4 it has the highest frame p99), played as its win playthrough plays it.

#include "sniper/GunHanddle.h"
#include "support/level.h"

#include <functional>
#include <string>
#include <vector>

namespace {

struct Played {
    std::vector<double> frameUs, bulletUs;
};

// Runs `frames` frames after the load; `beforeFrame` gets the frame's number first and says
// whether to go on.
Played play(bench::Level& level, int frames,
            const std::function<bool(bench::Level&, int)>& beforeFrame) {
    platform::PhysicsWorld& physics = level.physics();
    Played out;
    out.frameUs.reserve(static_cast<std::size_t>(frames));
    out.bulletUs.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames && beforeFrame(level, i); ++i) {
        const double bulletBefore = physics.simulationSeconds();
        out.frameUs.push_back(bench::timeUs([&] { level.engine().runFrame(bench::kFrame); }));
        out.bulletUs.push_back((physics.simulationSeconds() - bulletBefore) * 1e6);
    }
    return out;
}

// A minute of a sniper level: the people walk, the first shot at 5 s (straight ahead; in
// mission 5 into the square) alerts the guards, who then advance; another shot every 10 s.
Played playSniper(const std::string& scene) {
    bench::Level level(scene);
    auto& rig = *level.world().findByName("FPSRig")->getComponent<game::GunHanddle>();
    return play(level, 3600, [&](bench::Level&, int i) {
        if (i % 600 == 300)
            rig.Shoot();
        return true;
    });
}

// A car ride to its end, driven by its win playthrough.
Played playRide(const std::string& scene) {
    bench::Level level(scene);
    std::string number = scene.substr(scene.size() - 2);
    bench::Replay replay("mission" + number + "-win");
    return play(level, 60 * 60, [&](bench::Level& l, int) {
        replay.beforeFrame(l.engine(), l.engine().clock().realTime() + bench::kFrame);
        return replay.running();
    });
}

// Missions 1 to 4 are the car rides; the others are sniper levels.
Played playLevel(const std::string& scene) {
    const bool ride = scene >= "Mission01" && scene <= "Mission04";
    return ride ? playRide(scene) : playSniper(scene);
}

// Both distributions gather every iteration's frames.
void SimFrame(benchmark::State& state, const std::string& scene) {
    std::vector<double> all;
    for (auto _ : state) {
        const Played p = playLevel(scene);
        all.insert(all.end(), p.frameUs.begin(), p.frameUs.end());
    }
    bench::reportDistribution(state, all);
}

void BulletOnly(benchmark::State& state, const std::string& scene) {
    std::vector<double> all;
    for (auto _ : state) {
        const Played p = playLevel(scene);
        all.insert(all.end(), p.bulletUs.begin(), p.bulletUs.end());
    }
    bench::reportDistribution(state, all);
}

BENCHMARK_CAPTURE(SimFrame, Mission05, std::string("Mission05"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BulletOnly, Mission05, std::string("Mission05"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// The court house (a walker on his path) and the long shot (the widest city), against it.
BENCHMARK_CAPTURE(SimFrame, Mission17, std::string("Mission17"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(SimFrame, Mission18, std::string("Mission18"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// The crowd of seventeen (fourteen listeners, the leader and his two guards).
BENCHMARK_CAPTURE(SimFrame, Mission21, std::string("Mission21"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BulletOnly, Mission21, std::string("Mission21"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(SimFrame, Mission04, std::string("Mission04"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BulletOnly, Mission04, std::string("Mission04"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
