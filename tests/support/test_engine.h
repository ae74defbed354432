#pragma once
// An engine over a tiny content folder, for tests that build their entities in code.

#include "app/scripts.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <filesystem>

namespace testing_support {

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(SNIPER_TEST_FIXTURES) / name;
}

struct TestEngine {
    // `ads` sets how the desktop advertising provider's videos go.
    explicit TestEngine(int width = 960, int height = 640,
                        const std::filesystem::path& content = fixture("minimal"),
                        platform::DesktopAdsSettings ads = {})
        : engine(options(width, height, content, std::move(ads)), app::registerGameScripts) {
        platform::log::setQuiet(true);
    }
    ~TestEngine() { platform::log::setQuiet(false); }

    // Runs `count` frames of `dt` real seconds each.
    void frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i)
            engine.runFrame(dt);
    }
    platform::Entity& entity(const std::string& name, platform::Entity* parent = nullptr) {
        return engine.world().createEntity(name, parent);
    }
    // A press and release of the primary pointer at a point (top-left, y down), one frame each.
    void tap(platform::Vec2 at) {
        using T = platform::InputEvent::Type;
        engine.input().queue({T::Move, 0, at, {}, false});
        engine.input().queue({T::Down, 0, at, {}, false});
        engine.input().queue({T::Up, 0, at, {}, false});
        frames(2);
    }

    platform::Engine engine;

  private:
    static platform::EngineOptions options(int w, int h, const std::filesystem::path& content,
                                           platform::DesktopAdsSettings ads) {
        platform::EngineOptions o;
        o.ads = std::move(ads);
        o.contentDir = content;
        o.width = w;
        o.height = h;
        return o;
    }
};

} // namespace testing_support
