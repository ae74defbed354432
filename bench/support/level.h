#pragma once
// What the benches share: the engine with the game's content and texts in one level, as the
// binary starts it; input timelines played against it as the binary plays them; frame times
// gathered and reported as distributions.

#include "app/scripts.h"
#include "app/timeline.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/engine.h"
#include "platform/gui/gui.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline constexpr double kFrame = 1.0 / 60.0;

// The engine in one level after its load: settings in memory (the disk is not what is
// measured), English texts, seed 1, as the playthroughs run.
class Level {
  public:
    explicit Level(const std::string& scene) : engine_(options(), app::registerGameScripts) {
        platform::log::setQuiet(true);
        game::ConstantStrings::initialiseMissionTexts(tables_.table(0));
        game::ConstantStrings::installTables(&tables_);
        platform::prefs::setString("language", "en");
        engine_.scenes().requestLoad(scene);
        engine_.runFrame(kFrame);
        engine_.runFrame(kFrame);
    }
    ~Level() { game::ConstantStrings::installTables(nullptr); }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    platform::Engine& engine() { return engine_; }
    platform::World& world() { return engine_.world(); }
    platform::PhysicsWorld& physics() { return engine_.physics(); }

  private:
    static platform::EngineOptions options() {
        platform::EngineOptions o;
        o.contentDir = SNIPER_CONTENT_DIR;
        return o;
    }

    platform::Engine engine_;
    game::LanguageTables tables_ = game::LanguageTables::load(engine_.content().root());
};

// A playthrough's input timeline, fed to the engine before the frames whose time reaches each
// command, as the binary feeds it. Dumps and screenshots are not what is measured.
class Replay {
  public:
    explicit Replay(const std::string& name) {
        const std::string file = std::string(SNIPER_PLAYTHROUGHS) + "/" + name + ".timeline";
        std::string error;
        const auto text = app::readTimelineFile(file, error);
        auto parsed = text ? app::parseTimeline(*text, file, error) : std::nullopt;
        if (!parsed)
            throw std::runtime_error(error);
        commands_ = std::move(*parsed);
    }

    // False once the timeline has said quit.
    bool running() const { return !quit_; }

    void beforeFrame(platform::Engine& engine, double frameEnd) {
        using Kind = app::TimelineCommand::Kind;
        while (next_ < commands_.size() && commands_[next_].time <= frameEnd + 1e-9) {
            const app::TimelineCommand& c = commands_[next_++];
            if (c.kind == Kind::Quit)
                quit_ = true;
            else
                act(engine, c);
        }
        for (auto it = releases_.begin(); it != releases_.end();) {
            if (it->first > frameEnd + 1e-9) {
                ++it;
                continue;
            }
            engine.input().queue({Type::Up, 0, it->second, {}, false});
            it = releases_.erase(it);
        }
    }

  private:
    using Type = platform::InputEvent::Type;

    void act(platform::Engine& engine, const app::TimelineCommand& c) {
        using Kind = app::TimelineCommand::Kind;
        platform::Input& in = engine.input();
        switch (c.kind) {
        case Kind::Down:
            in.queue({Type::Down, c.id, c.point, {}, false});
            break;
        case Kind::Move:
            in.queue({Type::Move, c.id, c.point, {}, false});
            break;
        case Kind::Up:
            in.queue({Type::Up, c.id, c.point, {}, false});
            break;
        case Kind::Tap:
            tap(in, c.point);
            break;
        case Kind::Key:
            in.queue({Type::Key, 0, {}, c.name, c.keyDown});
            break;
        case Kind::Click:
        case Kind::Hold: {
            const platform::GuiElement* e = engine.gui().findByName(c.name);
            if (!e)
                throw std::runtime_error("no element named " + c.name + " is on screen");
            const platform::Vec2 centre = e->rect.centre();
            if (c.kind == Kind::Click) {
                tap(in, centre);
            } else {
                in.queue({Type::Move, 0, centre, {}, false});
                in.queue({Type::Down, 0, centre, {}, false});
                releases_.emplace_back(c.time + c.seconds, centre);
            }
            break;
        }
        default:
            break;
        }
    }

    static void tap(platform::Input& in, platform::Vec2 p) {
        in.queue({Type::Move, 0, p, {}, false});
        in.queue({Type::Down, 0, p, {}, false});
        in.queue({Type::Up, 0, p, {}, false});
    }

    std::vector<app::TimelineCommand> commands_;
    std::size_t next_ = 0;
    bool quit_ = false;
    std::vector<std::pair<double, platform::Vec2>> releases_;
};

// Microseconds that `f` took.
template <typename F> double timeUs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

// The distribution's p50 and p99 (and its worst) as the benchmark's counters.
inline void reportDistribution(benchmark::State& state, const std::vector<double>& us) {
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
    state.counters["max_us"] = percentile(us, 1.0);
}

} // namespace bench
