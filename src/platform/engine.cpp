#include "platform/engine.h"

#include "platform/animation/animation.h"
#include "platform/gui/canvas.h"
#include "platform/gui/legacy.h"
#include "platform/gui/screen.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/visibility.h"
#include "platform/smooth_look_at.h"
#include "platform/trace.h"

#include <algorithm>

namespace platform {

namespace {
// Whether some entity holding a collider (active or not) holds a component that hears the
// pointer reports, or may.
bool anyColliderHearsPointer(const World& world) {
    const std::vector<Entity*> listeners = world.pointerListeners();
    return std::any_of(listeners.begin(), listeners.end(),
                       [](const Entity* e) { return e->getComponent<Collider>() != nullptr; });
}
} // namespace

void registerPlatformComponents(ComponentRegistry& r) {
    r.add<GUITexture>("GUITexture");
    r.add<GUIText>("GUIText");
    r.add<Canvas>("Canvas");
    r.add<CanvasRect>("CanvasRect");
    r.add<CanvasImage>("CanvasImage");
    r.add<CanvasText>("CanvasText");
    r.add<CanvasButton>("CanvasButton");
    r.add<AudioSource>("AudioSource");
    r.add<Camera>("Camera");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Light>("Light");
    r.add<SceneLighting>("SceneLighting");
    r.add<ParticleEmitter>("ParticleEmitter");
    r.add<LineRenderer>("LineRenderer");
    r.add<AudioListener>("AudioListener");
    r.add<SmoothLookAt>("SmoothLookAt");
    registerGestureComponents(r);
    registerAnimationComponents(r);
    registerPhysicsComponents(r);
}

Engine::Engine(const EngineOptions& options,
               const std::function<void(ComponentRegistry&)>& registerGame) {
    registerPlatformComponents(registry_);
    if (registerGame)
        registerGame(registry_);
    screen::setSize(options.width, options.height);
    random::seed(options.seed);
    prefs_ = options.dataDir.empty() ? PrefsStore::inMemory() : PrefsStore::open(options.dataDir);
    analytics_ = std::make_unique<Analytics>(options.dataDir);
    ads_ = std::make_unique<Ads>(options.ads);
    content_ = std::make_unique<ContentLibrary>(options.contentDir);
    loadFonts();
    world_ = std::make_unique<World>(registry_);
    scenes_ = std::make_unique<SceneManager>(*world_, *content_, clock_);

    physics::install(&physics_);
    content::install(content_.get());
    tween::install(&tweens_);
    // Pointer reports and gestures on 3D colliders: a ray from the main camera through the
    // pointer or touch.
    const auto picker = [this](Vec2 pointYUp) -> Entity* {
        const Camera* camera = Camera::main(*world_);
        if (!camera)
            return nullptr;
        const Ray ray = camera->screenPointToRay(pointYUp, screen::width(), screen::height());
        RaycastHit hit;
        if (!physics_.raycast(ray.origin, ray.direction, hit, camera->farClip))
            return nullptr;
        return &hit.entity();
    };
    // The pointer is looked for under the colliders every frame, but only a collider whose
    // entity hears the pointer reports can take them: with none in the level the ray is left
    // out, and only what moved is placed, as the ray's query would have placed it.
    const auto pointerPicker = [this, picker](Vec2 pointYUp) -> Entity* {
        if (anyColliderHearsPointer(*world_))
            return picker(pointYUp);
        if (const Camera* camera = Camera::main(*world_); camera && camera->farClip > 0)
            physics_.placeMoved();
        return nullptr;
    };
    pointer_.setWorldPicker(pointerPicker);
    gestures_.setWorldPicker(picker);
    time::install(&clock_);
    input::install(&input_);
    gui::install(&gui_);
    prefs::install(prefs_.get());
    analytics::install(analytics_.get());
    ads::install(ads_.get());
    audio::install(&silence_);
    scenes::install(scenes_.get());
    trace::setStamp([this] { return std::pair{clock_.realTime(), clock_.frameCount()}; });
}

Engine::~Engine() {
    world_.reset(); // scripts' "destroyed" moments may still use the services below
    trace::setStamp(nullptr);
    scenes::install(nullptr);
    audio::install(nullptr);
    prefs::install(nullptr);
    analytics::install(nullptr);
    ads::install(nullptr);
    gui::install(nullptr);
    input::install(nullptr);
    time::install(nullptr);
    physics::install(nullptr);
    content::install(nullptr);
    tween::install(nullptr);
}

void Engine::loadFonts() {
    for (const std::string& id : content_->assetIds("font")) {
        const Value& description = content_->asset("font", id);
        const Value* file = description.find("file");
        if (!file || file->kind != Value::Kind::Scalar)
            throw ContentError("fonts.yaml", description.line, id, "a font needs its file");
        try {
            gui_.fonts().add(id, file->scalar);
        } catch (const std::runtime_error& e) {
            throw ContentError("fonts.yaml", file->line, id, e.what());
        }
    }
}

void Engine::setAudio(AudioDevice* device) {
    audio::install(device ? device : &silence_);
}

// The frame order. Many behaviours of the game rest on it; tests/frame_order_test.cpp pins it.
void Engine::runFrame(double realSeconds) {
    clock_.beginFrame(realSeconds);
    world_->sequences().setNow(clock_.gameTime(), clock_.frameCount());
    world_->setNow(clock_.gameTime());

    // 1. Scene loads requested during the last frame: unload, build, created and activated
    //    in file order, then "a scene has loaded" for the survivors.
    scenes_->applyPending();
    if (auto pictures = scenes_->takeNamedPictures(); drawer_ && !pictures.empty())
        drawer_->preparePictures(pictures);
    if (drawer_ && scenes_->loadCount() != preparedLoads_) {
        preparedLoads_ = scenes_->loadCount();
        drawer_->prepareScene(*world_);
    }
    // 2. Input.
    input_.sample(screen::height());
    //    Then the advertising service, by real time: a load that is due reports, a shown
    //    video plays or is closed; their callbacks run here.
    const Vec2 screenSize{static_cast<float>(screen::width()),
                          static_cast<float>(screen::height())};
    // A video on screen takes the pointer, the press that closes it included: the game
    // beneath gets no press, release or click in this frame.
    const bool covered = ads_->coversScreen();
    ads_->advance(realSeconds, input_, screenSize);
    // 3. "First frame" for every active script not yet started, so that one created during
    //    the last frame starts before this frame's physics steps. A script gets no other
    //    frame moment (physics step, every frame, late frame, GUI pass) before its first frame,
    //    so one created later in this frame waits for the next frame's step 3.
    world_->runFirstFrames();
    // 4. The fixed steps that are due: physics-step callbacks, then the simulation and its
    //    reports (trigger, collision).
    for (int steps = clock_.takeFixedSteps(); steps > 0; --steps) {
        world_->dispatch(FrameMoment::PhysicsStep);
        physics_.step(clock_.fixedDeltaTime());
    }
    // 5. Pointer press, release, enter and leave on screen elements; then the touch gestures
    //    (a touch that begins on a screen element is not theirs). Neither while a video
    //    covers the screen.
    if (!covered) {
        pointer_.dispatch(*world_, input_, screen::height());
        gestures_.update(*world_, input_, gui_, screen::height(), clock_.realTime());
    }
    // 6. "Every frame".
    world_->dispatch(FrameMoment::Frame);
    // 7. Timed sequences, in the order they were started.
    world_->sequences().resumeDue();
    //    Then the tweens, by the frame's game time.
    tweens_.update(clock_.deltaTime());
    // 8. Animation: clips advance by the frame's game time and write their poses, after the
    //    tweens moved things and before "late frame" scripts read the poses.
    animation::advanceAll(*world_, clock_.deltaTime());
    //    Particles emit and move by the frame's game time, before late-frame scripts see them;
    //    then the particle hits of every emitter are reported.
    particles::advanceAll(*world_, clock_.deltaTime());
    // 9. "Late frame".
    world_->dispatch(FrameMoment::LateFrame);
    // 10. Cameras draw by depth. Then, drawn or not (headless), the mesh renderers whose
    //     visibility to the cameras changed tell their entities: visible or invisible.
    if (drawer_)
        drawer_->drawCameras(*world_, gui_);
    visibility::reportChanges(*world_, screen::width(), screen::height());
    // 11. The GUI pass: immediate-mode GUI, then the frame's element list.
    const Vec2 pressAt = input_.pointerPressPosition();
    const Vec2 at = input_.pointerPosition();
    const float h = static_cast<float>(screen::height());
    gui_.setPointerClick(!covered && input_.pointerReleasedThisFrame(), {pressAt.x, h - pressAt.y},
                         {at.x, h - at.y});
    gui_.beginImmediatePass();
    world_->dispatch(FrameMoment::Gui);
    gui_.setOverlay(ads_->screen(screenSize));
    gui_.buildFrame(*world_);
    if (drawer_)
        drawer_->drawGui(gui_);
    // 12. Entities marked for destruction go.
    world_->destroyMarked(clock_.gameTime());
}

} // namespace platform
