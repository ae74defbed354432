/*
 * Presets set the camera's public state and start its two clocks, one for the take-over and one
 * for the slow motion. Each frame updateTime() eases the time scale and ends whatever has run out.
 * Each physics step place() moves and turns the camera, then testCollision() prepares the wall
 * result that the next place() uses. ActionBullet() saves and disables the other cameras, and
 * ClearTarget() gives them back.
 */
#include "sniper/AS_ActionCamera.h"

#include "platform/audio.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/scene/world.h"
#include "platform/time.h"
#include "sniper/AS_ActionPreset.h"
#include "sniper/AS_BulletHiter.h"

#include <algorithm>

namespace game {

using platform::Camera;
using platform::Vec3;

namespace {

// Every camera of the loaded scenes, enabled or not: the take-over has to give each one its
// own state back, including those switched off now.
std::vector<Camera*> everyCamera(const platform::World& world) {
    return world.each<Camera>(true);
}

platform::AudioListener* listenerOf(const Camera& camera) {
    return camera.entity().getComponent<platform::AudioListener>();
}

// A zero step would never let the clock's fixed-step loop end.
constexpr float kShortestStep = 1e-7f;

} // namespace

void AS_ActionCamera::describe(platform::Fields<AS_ActionCamera>& f) {
    f.field("ActionPresets", &AS_ActionCamera::ActionPresets)
        .field("ObjectLookAt", &AS_ActionCamera::ObjectLookAt)
        .field("TimeDuration", &AS_ActionCamera::TimeDuration)
        .atLeast(0)
        .field("SlowTimeDuration", &AS_ActionCamera::SlowTimeDuration)
        .atLeast(0)
        .field("PresetIndex", &AS_ActionCamera::PresetIndex)
        .field("RandomIndex", &AS_ActionCamera::RandomIndex)
        .field("InAction", &AS_ActionCamera::InAction)
        .field("Detected", &AS_ActionCamera::Detected)
        .field("HitTarget", &AS_ActionCamera::HitTarget)
        .field("timeScaleTarget", &AS_ActionCamera::timeScaleTarget)
        .atLeast(0)
        .field("Follow", &AS_ActionCamera::Follow)
        .field("Length", &AS_ActionCamera::Length)
        .atLeast(0)
        .field("LengthMult", &AS_ActionCamera::LengthMult)
        .field("lengthCast", &AS_ActionCamera::lengthCast)
        .field("Damping", &AS_ActionCamera::Damping)
        .field("IgnoreCameraLayer", &AS_ActionCamera::IgnoreCameraLayer)
        .field("ColliderOffset", &AS_ActionCamera::ColliderOffset)
        .field("SpotLight", &AS_ActionCamera::SpotLight)
        .field("MainCamera", &AS_ActionCamera::MainCamera)
        .field("CameraOffset", &AS_ActionCamera::CameraOffset)
        .field("LookAtOffset", &AS_ActionCamera::LookAtOffset)
        .field("lookAtPosition", &AS_ActionCamera::lookAtPosition)
        .field("CollisionEnabled", &AS_ActionCamera::CollisionEnabled);
}

AS_ActionCamera* AS_ActionCamera::find(const platform::World& world) {
    return world.first<AS_ActionCamera>();
}

// The step length read here is the full-speed base that updateTime() multiplies, so it has to be
// read while time runs normally. It is static, so all action cameras share it.
void AS_ActionCamera::onFirstFrame() {
    for (const auto& preset : ActionPresets)
        if (AS_ActionPreset* p = preset.get())
            p->Initialize();
    MainCamera = entity().getComponent<Camera>();
    initialFixedTimeStep = platform::time::fixedDeltaTime();
    cameraPosition = entity().position();
}

void AS_ActionCamera::onFrame() {
    updateTime();
}

// Its clocks run on playing time and it leaves the time scale alone while the game is
// paused: the pause holds, and the slow motion it interrupted resumes where it stopped.
void AS_ActionCamera::updateTime() {
    namespace time = platform::time;
    // Half the remaining gap closes per frame: from 1 towards 0.2 the scale goes 0.6, 0.4, 0.3.
    // The physics step shrinks with it, so a step of 0.02 becomes 0.002 at scale 0.1.
    if (!time::paused()) {
        const float scale = time::timeScale();
        time::setTimeScale(scale + (timeScaleTarget - scale) * 0.5f);
        // Physics keeps its steps per game second in slow motion.
        time::clock().setFixedDeltaTime(
            std::max(initialFixedTimeStep * time::timeScale(), kShortestStep));
    }

    const double now = time::playingTime();
    // Once the window has passed this runs on every frame, so camera state set without a running
    // ActionBullet window lasts only until the next frame.
    if (now >= timeTemp + TimeDuration)
        ClearTarget();
    // Only the target changes here; the scale climbs back over the following frames.
    if (now >= slowtimeTemp + SlowTimeDuration)
        timeScaleTarget = 1;
    // Cameras that other scripts switch on during the take-over go off again.
    if (cameraTemp)
        for (const auto& ref : cams)
            if (Camera* c = ref.get(); c && c != MainCamera.get())
                c->setEnabled(false);
    if (MainCamera && SpotLight)
        SpotLight->setEnabled(MainCamera->enabled());
}

void AS_ActionCamera::onPhysicsStep() {
    place();
    testCollision();
}

// Works with the wall result and lengthCast of the previous step. The position is set before the
// turn, and the look-at point is refreshed after it, so the view trails a moving object by one
// step.
void AS_ActionCamera::place() {
    platform::Entity& self = entity();
    if (onWallCollision) {
        cameraPosition = lookAtPosition - self.forward() * lengthCast;
        self.setPosition(cameraPosition);
    } else {
        // The clamp makes any Damping of 1 or more, such as the default 10, jump the whole way in
        // one step; 0.25 would cover a quarter of the gap per step.
        self.setPosition(
            glm::mix(self.position(), cameraPosition, std::clamp(Damping, 0.0f, 1.0f)));
    }
    self.lookAt(lookAtPosition + LookAtOffset);
    if (ObjectLookAt)
        lookAtPosition = ObjectLookAt->position();
    // Uses the fresh look-at point and the direction just turned to, so the camera keeps its
    // distance along its own line of sight.
    if (Follow)
        cameraPosition = lookAtPosition - self.forward() * lengthCast + CameraOffset;
    // Undoes any shortening by a wall; testCollision() shortens it again if the wall is still
    // there.
    lengthCast = Length * LengthMult;
}

// The camera's own entity is left out, or a collider on it would block its own rays.
bool AS_ActionCamera::blocksView(const platform::Entity& e) const {
    return &e != &entity() && e.layer() != IgnoreCameraLayer;
}

void AS_ActionCamera::testCollision() {
    onWallCollision = false;
    const platform::Entity& self = entity();
    const Vec3 from = lookAtPosition + LookAtOffset;
    float d = glm::distance(from, self.position());
    // A camera sitting exactly on the look-at point still gets a short ray to test.
    if (!(d > 0))
        d = 0.01f;
    // With Length 15 and ColliderOffset 1 the ray reaches at most 16 units, so a wall just behind
    // the camera counts too.
    d = std::min(d, Length);
    if (InAction) {
        // A wall between the look-at point and the camera pulls the camera in front of it;
        // people (hit zones) never do, or the camera would jump in front of its own target.
        platform::RaycastHit hit;
        if (platform::physics::raycastFirst(
                from, -self.forward(), d + ColliderOffset, platform::kDefaultRaycastLayers,
                [this](const platform::Collider& c) {
                    return blocksView(c.entity()) && !c.entity().getComponent<AS_BulletHiter>();
                },
                hit)) {
            // place() puts the camera at this distance from the look-at point on the next step.
            lengthCast = hit.distance;
            onWallCollision = true;
        }
        // Stay at least a unit above the ground.
        if (platform::physics::raycastFirst(
                self.position(), {0, -1, 0}, 1, platform::kDefaultRaycastLayers,
                [this](const platform::Collider& c) { return blocksView(c.entity()); }, hit))
            cameraPosition.y = hit.point.y + 1;
    }
    if (!CollisionEnabled)
        onWallCollision = false;
}

// Returns nullptr for an empty list, and also when the chosen reference no longer leads to a
// preset, so callers must check.
AS_ActionPreset* AS_ActionCamera::GetPresets() const {
    if (ActionPresets.empty())
        return nullptr;
    const int count = static_cast<int>(ActionPresets.size());
    int index = platform::random::range(0, count);
    // An index outside the list falls back to the random pick: with three presets, PresetIndex 3
    // gives any of them.
    if (!RandomIndex && PresetIndex >= 0 && PresetIndex < count)
        index = PresetIndex;
    return ActionPresets[static_cast<std::size_t>(index)].get();
}

// A repeated call restarts the window instead of adding to it: 10 seconds begun at 0, then a call
// with 3 at second 4, ends at 7.
void AS_ActionCamera::ActionBullet(float actionduration) {
    TimeDuration = actionduration;
    CollisionEnabled = true;
    timeTemp = platform::time::playingTime();
    setTarget();
}

void AS_ActionCamera::setTarget() {
    InAction = true;
    // Must come before the camera's own switch-on, because it disables every camera, this one
    // included.
    CameraActive();
    if (auto* own = entity().getComponent<Camera>()) {
        own->setEnabled(true);
        if (auto* listener = listenerOf(*own))
            listener->setEnabled(true);
    }
}

void AS_ActionCamera::CameraActive() {
    // A second pass during a take-over would save the cameras as disabled, and the real states
    // would be lost.
    if (cameraTemp)
        return;
    cams.clear();
    cameraEnabledTemp.clear();
    audiolistenerEnabledTemp.clear();
    for (Camera* c : everyCamera(entity().world())) {
        auto* listener = listenerOf(*c);
        // The three lists grow together, so one index means the same camera in each. States are
        // read before the switch-off below.
        cams.emplace_back(c);
        cameraEnabledTemp.push_back(c->enabled());
        audiolistenerEnabledTemp.push_back(listener && listener->enabled());
        c->setEnabled(false);
        if (listener)
            listener->setEnabled(false);
    }
    cameraTemp = true;
}

// A camera made or destroyed meanwhile breaks the match of saved states to cameras by index,
// so then nothing is restored.
void AS_ActionCamera::CameraRestore() {
    if (!cameraTemp)
        return;
    // Cleared even when nothing can be restored, so updateTime() stops switching cameras off and
    // the next take-over saves fresh states.
    cameraTemp = false;
    const std::vector<Camera*> found = everyCamera(entity().world());
    cams.assign(found.begin(), found.end());
    if (found.empty() || found.size() != cameraEnabledTemp.size())
        return;
    for (std::size_t i = 0; i < found.size(); ++i) {
        found[i]->setEnabled(cameraEnabledTemp[i]);
        if (auto* listener = listenerOf(*found[i]))
            listener->setEnabled(audiolistenerEnabledTemp[i]);
    }
}

// Can run any number of times: without a take-over CameraRestore() returns at once. Time scale and
// both clocks are left as they are, so a running slow motion goes on.
void AS_ActionCamera::ClearTarget() {
    Follow = false;
    InAction = false;
    HitTarget = false;
    Detected = false;
    ObjectLookAt = nullptr;
    LengthMult = 1;
    lengthCast = 0;
    LookAtOffset = Vec3(0);
    CameraOffset = Vec3(0);
    CameraRestore();
}

// Sets the goal only; updateTime() eases towards it and returns it to 1 when the duration is over.
void AS_ActionCamera::Slowmotion(float timescale, float slowduration) {
    timeScaleTarget = timescale;
    SlowTimeDuration = slowduration;
    slowtimeTemp = platform::time::playingTime();
}

void AS_ActionCamera::SlowmotionNow(float timescale, float slowduration) {
    Slowmotion(timescale, slowduration);
    // Skips the easing, so the very next moment already runs at the new speed.
    platform::time::setTimeScale(timescale);
}

void AS_ActionCamera::SlowmotionOnce(float timescale, float slowduration) {
    // Asking again for the same scale does not restart the clock, so repeated calls cannot prolong
    // the slow motion.
    if (timescale != timeScaleTarget)
        Slowmotion(timescale, slowduration);
}

// The slow-motion clock is not restarted, so the value holds only until the current
// SlowTimeDuration runs out.
void AS_ActionCamera::TimeSet(float scale) {
    timeScaleTarget = scale;
}

void AS_ActionCamera::TimeSetNow(float scale) {
    timeScaleTarget = scale;
    platform::time::setTimeScale(scale);
}

void AS_ActionCamera::SetPosition(Vec3 position, bool blend) {
    cameraPosition = position;
    // Moving the entity as well leaves place() no gap to close, which makes this a cut.
    if (!blend)
        entity().setPosition(position);
}

// Backs off along the current view direction, so the result depends on how the camera is turned at
// the call. CameraOffset is scaled by the distance here: at 15 units an offset of 0.1 upwards
// raises the camera by 1.5.
void AS_ActionCamera::SetPositionDistance(Vec3 position, bool blend) {
    lengthCast = Length * LengthMult;
    SetPosition(position + (-entity().forward() + CameraOffset) * lengthCast, blend);
}

void AS_ActionCamera::SetLookAtPosition(Vec3 pos) {
    lookAtPosition = pos;
    // Otherwise place() would overwrite the point with the object's position on the next step.
    ObjectLookAt = nullptr;
}

} // namespace game
