#pragma once
// The engine: one world with its clock, input, screen GUI, sound, stored settings and scene
// catalogue, run frame by frame in the one frame order that every script relies on (see
// Engine::runFrame).

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/gestures.h"
#include "platform/gui/gui.h"
#include "platform/gui/pointer.h"
#include "platform/input.h"
#include "platform/physics/physics.h"
#include "platform/prefs.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "platform/tween.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace platform {

struct EngineOptions {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir; // empty: stored settings live in memory only, no analytics log
    int width = 960;
    int height = 640;
    std::uint32_t seed = 1;
    DesktopAdsSettings ads;
};

// Draws a frame, in the window build: the cameras at their place in the frame order, then
// the GUI pass's elements. The cameras may leave out what the covers the GUI declared for
// the frame will hide (GuiSystem::declareCover).
class FrameDrawer {
  public:
    virtual ~FrameDrawer() = default;
    virtual void drawCameras(const World& world, const GuiSystem& gui) = 0;
    virtual void drawGui(const GuiSystem& gui) = 0;
    // The pictures a scene just loaded names: a drawer may get them ready before they show.
    virtual void preparePictures(const std::vector<std::string>& /*ids*/) {}
    // A scene just loaded into `world`: a drawer may get ready to draw what it holds.
    virtual void prepareScene(const World& /*world*/) {}
};

class Engine {
  public:
    // Registers the platform's components, then the game's through `registerGame`, and reads
    // the content catalogues. Throws ContentError for bad content. Only one engine runs at a
    // time: it installs itself behind the scripts' free functions (time::, scenes::, ...).
    Engine(const EngineOptions& options,
           const std::function<void(ComponentRegistry&)>& registerGame);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // One frame that took `realSeconds`. Throws ContentError when a scene fails to load.
    void runFrame(double realSeconds);

    World& world() { return *world_; }
    Clock& clock() { return clock_; }
    Input& input() { return input_; }
    GuiSystem& gui() { return gui_; }
    SceneManager& scenes() { return *scenes_; }
    ContentLibrary& content() { return *content_; }
    PrefsStore& prefs() { return *prefs_; }
    Analytics& analytics() { return *analytics_; }
    Ads& ads() { return *ads_; }
    const ComponentRegistry& registry() const { return registry_; }
    PointerRouter& pointer() { return pointer_; }
    PhysicsWorld& physics() { return physics_; }
    // Sound goes to `device` from now on (not owned); nullptr: silence.
    void setAudio(AudioDevice* device);
    // Frames are drawn by `drawer` from now on (not owned); nullptr: not drawn (headless).
    void setDrawer(FrameDrawer* drawer) { drawer_ = drawer; }

  private:
    void loadFonts();

    ComponentRegistry registry_;
    Clock clock_;
    Input input_;
    GuiSystem gui_;
    PointerRouter pointer_;
    GestureSystem gestures_;
    SilentAudio silence_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Ads> ads_;
    std::unique_ptr<ContentLibrary> content_;
    Tweens tweens_;
    PhysicsWorld physics_; // before the world: it outlives the entities' colliders
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    FrameDrawer* drawer_ = nullptr;
    int preparedLoads_ = 0; // the scene loads the drawer has been told of
};

// Registers the platform's own components (GUI, canvas, audio) under their content names.
void registerPlatformComponents(ComponentRegistry& registry);

} // namespace platform
