#include "app/app.h"

#include "app/scripts.h"
#include "app/timeline.h"
#include "localisation/ConstantStrings.h"
#include "localisation/DeviceLanguage.h"
#include "localisation/LanguageTable.h"
#include "platform/asset_cache.h"
#include "platform/audio/mixer_audio.h"
#include "platform/catalogue_check.h"
#include "platform/engine.h"
#include "platform/gui/screen.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/scene/parsed_cache.h"
#include "platform/trace.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#ifndef SNIPER_CONTENT_DIR
#define SNIPER_CONTENT_DIR "content"
#endif
#ifndef SNIPER_VERSION
#define SNIPER_VERSION "0"
#endif

namespace app {
using platform::Engine;
using platform::InputEvent;
using Kind = TimelineCommand::Kind;

namespace {

// Taken while the program starts up, before main runs (as the scene loads' times are).
const auto processStart = std::chrono::steady_clock::now();

// Wall-clock seconds since the program started.
double secondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

// A window frame lasts at least 1 / fps (0: no limit): without vsync (Xvfb, some drivers)
// the game would draw as fast as it can.
void holdToTargetFrameRate(int fps, std::chrono::steady_clock::time_point frameStart) {
    if (fps <= 0)
        return;
    std::this_thread::sleep_until(frameStart +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(1.0 / fps)));
}

std::filesystem::path contentDir() {
    if (const char* dir = std::getenv("SNIPER_CONTENT"); dir && *dir)
        return dir;
    return SNIPER_CONTENT_DIR;
}

// The host layer puts the device's language code in the stored settings before the first
// scene, as the language choice expects.
void writeDeviceLanguage(const Options& o) {
    if (o.deviceLang) {
        platform::prefs::setString("language", *o.deviceLang);
        return;
    }
    if (const auto code = game::deviceCodeFromEnvironment())
        platform::prefs::setString("language", *code);
}

// Requests the first scene and returns its entry, or nothing (with `error`) when the command
// line names none of the build list.
const platform::BuildEntry* requestFirstScene(Engine& engine, const Options& o,
                                              std::string& error) {
    // A level or scene that cannot be loaded brings the player home, never leaves them under a
    // loading picture.
    engine.scenes().setFallbackScene("FirstScreen");
    const std::string s = o.scene.value_or("0");
    int index = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), index);
    if (ec == std::errc() && ptr == s.data() + s.size()) {
        const platform::BuildEntry* entry = engine.content().sceneByIndex(index);
        if (!entry) {
            error = "--scene " + s + ": no scene has that build index";
            return nullptr;
        }
        engine.scenes().requestLoad(index);
        return entry;
    }
    const platform::BuildEntry* entry = engine.content().sceneByName(s);
    if (!entry) {
        error = "--scene " + s + ": no scene of that name in the build list";
        return nullptr;
    }
    engine.scenes().requestLoad(s);
    return entry;
}

// The texts in `v` that name pictures of the catalogue.
void collectPictureNames(const platform::ContentLibrary& content, const platform::Value& v,
                         std::vector<std::string>& ids) {
    if (v.kind == platform::Value::Kind::Scalar && content.hasAsset("picture", v.scalar))
        ids.push_back(v.scalar);
    for (const platform::Value& item : v.items)
        collectPictureNames(content, item, ids);
    for (const auto& [key, value] : v.entries)
        collectPictureNames(content, value, ids);
}

// Starts painting the pictures the first scene's file names, so that they are ready when the
// window has opened (its driver takes a while to load). A file that cannot be read paints
// nothing here: its load says what is wrong with it.
platform::Paintings paintFirstScene(platform::ContentLibrary& content,
                                    const platform::BuildEntry& first) {
    platform::Paintings paintings;
    std::vector<std::string> ids;
    try {
        collectPictureNames(content, content.document(first.file), ids);
    } catch (const platform::ContentError&) {
        return paintings;
    }
    platform::paintAhead(content, ids, paintings);
    return paintings;
}

// Plays the input timeline against the engine: input commands before the frame whose real
// time reaches them, dumps and quit after it.
class TimelinePlayer {
  public:
    explicit TimelinePlayer(std::vector<TimelineCommand> commands)
        : commands_(std::move(commands)) {}

    void beforeFrame(Engine& engine, double frameTime) {
        while (next_ < commands_.size() && commands_[next_].time <= frameTime + 1e-9) {
            const TimelineCommand& c = commands_[next_];
            if (c.kind == Kind::Dump || c.kind == Kind::Screenshot || c.kind == Kind::Quit) {
                after_.push_back(c);
            } else {
                act(engine, c);
            }
            ++next_;
        }
        // Releases of held elements that are due.
        for (auto it = releases_.begin(); it != releases_.end();) {
            if (it->first <= frameTime + 1e-9) {
                engine.input().queue({InputEvent::Type::Up, 0, it->second, {}, false});
                it = releases_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Returns false when the timeline says quit. `shoot` saves a screenshot, or returns false
    // when there is no window to take one of.
    bool afterFrame(Engine& engine, const std::function<bool(const std::string&)>& shoot) {
        bool keepGoing = true;
        for (const TimelineCommand& c : after_) {
            if (c.kind == Kind::Dump)
                platform::trace::Event("ui").addRaw("elements", engine.gui().dumpJson()).emit();
            else if (c.kind == Kind::Screenshot && !shoot(c.name))
                platform::log::error("input timeline line " + std::to_string(c.line) +
                                     ": a screenshot needs the window (run without --headless)");
            else if (c.kind == Kind::Quit)
                keepGoing = false;
        }
        after_.clear();
        return keepGoing;
    }

  private:
    void act(Engine& engine, const TimelineCommand& c) {
        auto& in = engine.input();
        switch (c.kind) {
        case Kind::Down:
            in.queue({InputEvent::Type::Down, c.id, c.point, {}, false});
            break;
        case Kind::Move:
            in.queue({InputEvent::Type::Move, c.id, c.point, {}, false});
            break;
        case Kind::Up:
            in.queue({InputEvent::Type::Up, c.id, c.point, {}, false});
            break;
        case Kind::Tap:
            tap(in, c.point);
            break;
        case Kind::Key:
            in.queue({InputEvent::Type::Key, 0, {}, c.name, c.keyDown});
            break;
        case Kind::Click:
        case Kind::Hold: {
            const platform::GuiElement* e = engine.gui().findByName(c.name);
            const std::optional<platform::Vec2> onCollider =
                e ? std::nullopt : colliderOnScreen(engine, c.name);
            if (!e && !onCollider) {
                platform::log::error("input timeline line " + std::to_string(c.line) +
                                     ": no element or collider named \"" + c.name +
                                     "\" is on screen");
                return;
            }
            const platform::Vec2 centre = e ? e->rect.centre() : *onCollider;
            if (c.kind == Kind::Click) {
                tap(in, centre);
            } else {
                in.queue({InputEvent::Type::Move, 0, centre, {}, false});
                in.queue({InputEvent::Type::Down, 0, centre, {}, false});
                releases_.emplace_back(c.time + c.seconds, centre);
            }
            break;
        }
        default:
            break;
        }
    }

    // Where the main camera sees the centre of the first active entity named `name` that has
    // a collider (top-left, y down), if it is in front of the camera and on the screen.
    static std::optional<platform::Vec2> colliderOnScreen(Engine& engine, const std::string& name) {
        const platform::Camera* camera = platform::Camera::main(engine.world());
        if (!camera)
            return std::nullopt;
        for (const platform::Collider* collider : engine.world().each<platform::Collider>()) {
            const platform::Entity& e = collider->entity();
            if (e.name() != name || !collider->isActiveAndEnabled())
                continue;
            const int w = platform::screen::width(), h = platform::screen::height();
            const platform::Vec3 p =
                camera->worldToScreenPoint(e.transformPoint(collider->center), w, h);
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= static_cast<float>(w) ||
                p.y >= static_cast<float>(h))
                return std::nullopt;
            return platform::Vec2(p.x, static_cast<float>(h) - p.y);
        }
        return std::nullopt;
    }

    static void tap(platform::Input& in, platform::Vec2 p) {
        // The pointer moves there first, so hover reports come before the press.
        in.queue({InputEvent::Type::Move, 0, p, {}, false});
        in.queue({InputEvent::Type::Down, 0, p, {}, false});
        in.queue({InputEvent::Type::Up, 0, p, {}, false});
    }

    std::vector<TimelineCommand> commands_;
    std::size_t next_ = 0;
    std::vector<TimelineCommand> after_;
    std::vector<std::pair<double, platform::Vec2>> releases_;
};

} // namespace

int run(const Options& o) {
    if (o.help) {
        std::cout << usage();
        return kExitOk;
    }
    if (o.version) {
        std::cout << "sniper " << SNIPER_VERSION << "\n";
        return kExitOk;
    }

    std::ofstream traceFile;
    if (o.traceFile == "-") {
        platform::trace::setSink(&std::cout);
    } else if (!o.traceFile.empty()) {
        traceFile.open(o.traceFile, std::ios::trunc);
        if (!traceFile) {
            std::cerr << "sniper: cannot write the trace to " << o.traceFile << "\n";
            return kExitUsage;
        }
        platform::trace::setSink(&traceFile);
    }
    struct SinkReset {
        ~SinkReset() { platform::trace::setSink(nullptr); }
    } sinkReset;

    std::vector<TimelineCommand> commands;
    if (!o.inputFile.empty()) {
        std::string error;
        const auto text = readTimelineFile(o.inputFile, error);
        auto parsed = text ? parseTimeline(*text, o.inputFile, error) : std::nullopt;
        if (!parsed) {
            std::cerr << "sniper: " << error << "\n";
            return kExitUsage;
        }
        commands = std::move(*parsed);
    }
    if (!o.screenshotFile.empty() && o.headless) {
        std::cerr << "sniper: --screenshot needs the window; drop --headless\n";
        return kExitUsage;
    }

    try {
        // Content files as an earlier run read them (headless too: a playthrough reads its
        // level and prefabs, and the start reads the catalogues and language tables).
        std::optional<platform::ParsedCache> parsed;
        struct ParsedReset {
            ~ParsedReset() { platform::parsedCache::install(nullptr); }
        } parsedReset;
        if (const auto folder = platform::AssetCache::defaultFolder()) {
            parsed.emplace(*folder);
            platform::parsedCache::install(&*parsed);
        }
        platform::EngineOptions eo;
        eo.contentDir = contentDir();
        eo.dataDir = o.dataDir;
        eo.width = o.width;
        eo.height = o.height;
        eo.seed = o.seed;
        eo.ads.behaviour = o.ads;
        Engine engine(eo, registerGameScripts);
        platform::checkCatalogues(engine.content()); // a bad picture or sound stops every build

        const auto tables = game::LanguageTables::load(engine.content().root());
        game::ConstantStrings::initialiseMissionTexts(tables.table(0));
        game::ConstantStrings::installTables(&tables);
        struct TablesReset {
            ~TablesReset() { game::ConstantStrings::installTables(nullptr); }
        } tablesReset;

        writeDeviceLanguage(o);
        std::string error;
        const platform::BuildEntry* firstScene = requestFirstScene(engine, o, error);
        if (!firstScene) {
            std::cerr << "sniper: " << error << "\n";
            return kExitUsage;
        }

        // Pictures and sounds painted and synthesised by an earlier run (the window build only:
        // headless makes neither).
        std::optional<platform::AssetCache> cache;
        struct CacheReset {
            ~CacheReset() { platform::assetCache::install(nullptr); }
        } cacheReset;
        if (!o.headless)
            if (const auto folder = platform::AssetCache::defaultFolder()) {
                std::vector<std::string> fonts;
                for (const std::string& id : engine.content().assetIds("font"))
                    if (const auto* file = engine.content().asset("font", id).find("file"))
                        fonts.push_back(file->scalar);
                cache.emplace(*folder, platform::AssetCache::withFiles(
                                           platform::AssetCache::codeVersion(), fonts));
                platform::assetCache::install(&*cache);
            }
        std::unique_ptr<platform::Window> window;
        std::unique_ptr<platform::Renderer> renderer;
        std::unique_ptr<platform::AudioDevice> audio;
        std::optional<platform::AudioOpener> audioOpener; // one-shots before it is done are dropped
        if (!o.headless) {
            platform::Paintings firstPictures = paintFirstScene(engine.content(), *firstScene);
            window = platform::Window::open(o.width, o.height, "Sniper Missions", error);
            if (!window) {
                std::cerr << "sniper: cannot open the window: " << error
                          << " (--headless runs without one)\n";
                return kExitUsage;
            }
            renderer = std::make_unique<platform::Renderer>(*window, engine.content(),
                                                            engine.gui().fonts());
            renderer->adoptPaintings(std::move(firstPictures));
            engine.setDrawer(renderer.get());
            platform::log::dev("drawing with " + platform::Renderer::describeDriver());
            platform::MixerAudio::Catalogue sounds;
            for (const std::string& id : engine.content().assetIds("sound"))
                sounds.emplace_back(id, engine.content().asset("sound", id));
            audioOpener.emplace(std::move(sounds));
        }
        // The engine outlives the window, the renderer and the sound device below.
        struct Unhook {
            Engine& engine;
            ~Unhook() {
                engine.setDrawer(nullptr);
                engine.setAudio(nullptr);
            }
        } unhook{engine};
        const auto shoot = [&](const std::string& file) {
            if (!renderer)
                return false;
            if (!platform::writePng(renderer->readPixels(window->width(), window->height()), file))
                platform::log::error("cannot write the screenshot " + file);
            else
                platform::trace::Event("screenshot").add("file", file).emit();
            return true;
        };

        // Started after the first frame, so the start does not wait for it.
        std::optional<platform::CacheFiller> filler;
        const auto fillCache = [&] {
            std::vector<std::pair<std::string, const platform::Value*>> pictures;
            for (const std::string& id : engine.content().assetIds("picture"))
                pictures.emplace_back(id, &engine.content().asset("picture", id));
            filler.emplace(std::move(pictures));
        };
        TimelinePlayer player(std::move(commands));
        bool drawnOnce = false;
        auto last = std::chrono::steady_clock::now();
        while (true) {
            // Headless frames last exactly --dt; a window's last as long as they really took,
            // unless --dt was given.
            double dt = o.dt;
            const auto frameStart = std::chrono::steady_clock::now();
            if (window && !o.fixedDt) {
                dt = std::chrono::duration<double>(frameStart - last).count();
                if (dt <= 0)
                    dt = 1e-4;
            }
            last = frameStart;
            const double frameEnd = engine.clock().realTime() + dt;
            if (o.seconds && frameEnd > *o.seconds + 1e-9)
                break;
            if (window && !window->pollEvents(engine.input()))
                break;
            if (audioOpener) {
                audio = audioOpener->takeIfReady();
                if (audio) {
                    engine.setAudio(audio.get());
                    audioOpener.reset();
                }
            }
            player.beforeFrame(engine, frameEnd);
            engine.runFrame(dt);
            platform::assetCache::logNotes();
            platform::parsedCache::logNotes();
            bool keepGoing = player.afterFrame(engine, shoot);
            if (keepGoing && o.screenshotAt &&
                engine.clock().realTime() >= *o.screenshotAt - 1e-9) {
                shoot(o.screenshotFile);
                keepGoing = false;
            }
            // The swap waits for the display's next refresh, where there is one.
            if (window && keepGoing)
                window->swap();
            if (window && !drawnOnce) { // start-up as a player feels it: the first frame shown
                drawnOnce = true;
                platform::trace::Event("drawn").add("wall", secondsSinceStart()).emit();
                if (cache && keepGoing)
                    fillCache();
            }
            if (!keepGoing)
                break;
            if (window)
                holdToTargetFrameRate(engine.clock().targetFrameRate(), frameStart);
        }
        platform::trace::Event("end")
            .add("frames", engine.clock().frameCount())
            .add("real", engine.clock().realTime())
            .emit();
    } catch (const platform::ContentError& e) {
        std::cerr << "sniper: bad content: " << e.what() << "\n";
        return kExitContent;
    }
    return kExitOk;
}

} // namespace app
