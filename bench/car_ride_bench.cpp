// The busiest car-ride level (mission 4: four runners, their ragdolls, the car on its wheels)
// over its whole ride, no drawing: the frame cost, and how much of it is Bullet's own step.
// The ride is played as its win playthrough plays it: step out at the zoom volume, then four
// shots with a target change between each, through the slow-motion zooms to the result.

#include "app/scripts.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/engine.h"
#include "platform/gui/legacy.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kRideFrames = 26 * 60; // to past the end volume

struct Ride {
    Ride() : engine(options(), app::registerGameScripts) {
        platform::log::setQuiet(true);
        game::ConstantStrings::installTables(&tables);
        engine.scenes().requestLoad("Mission04");
        engine.runFrame(kFrame);
    }
    ~Ride() { game::ConstantStrings::installTables(nullptr); }

    static platform::EngineOptions options() {
        platform::EngineOptions o;
        o.contentDir = SNIPER_CONTENT_DIR;
        return o;
    }
    // A tap on a screen button, as the input timeline's `click` gives it.
    void click(const char* name) {
        platform::Entity* e = engine.world().findByName(name);
        const platform::Rect r = e->getComponent<platform::GUITexture>()->screenRect();
        const platform::Vec2 at = r.centre();
        using T = platform::InputEvent::Type;
        engine.input().queue({T::Move, 0, at, {}, false});
        engine.input().queue({T::Down, 0, at, {}, false});
        pendingUp = at;
    }
    void frame() {
        engine.runFrame(kFrame);
        if (pendingUp) {
            using T = platform::InputEvent::Type;
            engine.input().queue({T::Up, 0, *pendingUp, {}, false});
            pendingUp.reset();
        }
    }

    platform::Engine engine;
    game::LanguageTables tables = game::LanguageTables::load(engine.content().root());
    std::optional<platform::Vec2> pendingUp;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

// The win playthrough's presses, by frame.
const char* pressAt(int frame) {
    switch (frame) {
    case 852:
        return "ComeOutButton"; // 14.2 s
    case 870:
    case 906:
    case 942:
    case 978:
        return "FireButton";
    case 894:
    case 930:
    case 966:
        return "NextTargetButton";
    default:
        return nullptr;
    }
}

void Mission04WholeRide(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Ride ride;
        std::vector<double> frames;
        frames.reserve(kRideFrames);
        const double bulletBefore = ride.engine.physics().simulationSeconds();
        state.ResumeTiming();
        for (int i = 0; i < kRideFrames; ++i) {
            if (const char* button = pressAt(i))
                ride.click(button);
            const auto start = std::chrono::steady_clock::now();
            ride.frame();
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        state.PauseTiming();
        double total = 0;
        for (double f : frames)
            total += f;
        const double bullet = (ride.engine.physics().simulationSeconds() - bulletBefore) * 1e6;
        state.counters["median_us"] = percentile(frames, 0.5);
        state.counters["p99_us"] = percentile(frames, 0.99);
        state.counters["max_us"] = percentile(frames, 1.0);
        state.counters["bullet_share"] = bullet / total;
        // 1 when the ride ended as its win playthrough does: the presses really played it.
        const auto* success =
            ride.engine.world().findByName("Success")->getComponent<platform::GUITexture>();
        state.counters["won"] = success->isActiveAndEnabled() ? 1 : 0;
        state.ResumeTiming();
    }
}
BENCHMARK(Mission04WholeRide)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
