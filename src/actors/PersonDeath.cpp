/*
 * Runs a person's death from the bullet's entry to the mission's verdict. A hit starts a timed
 * sequence that swaps in the ragdoll, starts a slow-motion zoom and then shows success or failure;
 * onFrame drives the zoom meanwhile. Subclasses supply the kill count and the collecting flag by
 * reference, plus the sound and display choices, so the same steps serve different levels.
 */
#include "actors/PersonDeath.h"

#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "platform/time.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

#include <algorithm>

namespace game {

namespace {

bool isWithin(const platform::Entity& e, const platform::Entity& top) {
    for (const platform::Entity* at = &e; at; at = at->parent())
        if (at == &top)
            return true;
    return false;
}

} // namespace

void PersonDeath::onFirstFrame() {
    // In DieAnimationPlay and DieAnimationPoilice this count is static, so every person of the
    // class writes it here and the last one wins; their tempPersonDie values must agree.
    remainingKills() = tempPersonDie;
    collecting() = true;
    MissionComplete = ConstantStrings::Mission_Accomplished;
    MissionFail = ConstantStrings::Mission_Failed;
}

void PersonDeath::onTriggerEnter(platform::Collider& other) {
    platform::Entity& bullet = other.entity();
    if (!bullet.compareTag("bullet"))
        return;
    startSequence(Hit(bullet));
}

// One per entering bullet: a second bullet into the dead person runs the outcome again.
platform::Task PersonDeath::Hit(platform::Ref<platform::Entity> bullet) {
    if (AccidentLevel)
        platform::scenes::destroy(*bullet);
    ViewLookAt->target = &entity();
    StopAnimation();
    if (tempDieFlag) {
        BecomeRagdoll();
        // MarkingInnocentFlag marks a required kill here. From a count of 2, the first such death
        // leaves 1 and ends below without a verdict; the second leaves 0 and goes on to success.
        if (MarkingInnocentFlag)
            remainingKills() -= 1;
        co_await platform::wait(kZoomDelaySeconds);
        platform::time::setTimeScale(kSlowMotionScale);
        MakingCameraLerp = true;
    }
    if (MarkingInnocentFlag) {
        if (remainingKills() > 0)
            co_return;
        StopAnimation();
        collecting() = false;
        co_await platform::wait(kSuccessDelaySeconds);
        // Asked after the wait, so a failure that appears during it can still hold the success
        // back in DieAnimationPlay.
        if (showsSuccess())
            Show(true);
        co_return;
    }
    co_await platform::wait(kFailureDelaySeconds);
    Show(false);
}

// The ragdoll takes the living model's pose part by part, and the living model stops being
// drawn, so one body falls from where the person stood; its trigger stays for later hits.
void PersonDeath::BecomeRagdoll() {
    platform::Entity& ragdoll = *RagdollActivate;
    platform::copyWorldPose(entity(), ragdoll);
    ragdoll.setActive(true);
    // The ragdoll may sit below the person, so its own renderers are spared; otherwise the fallen
    // body would vanish too.
    for (auto* renderer : entity().getComponentsInChildren<platform::MeshRenderer>(true))
        if (!isWithin(renderer->entity(), ragdoll))
            renderer->setEnabled(false);
    if (playsDeathSound())
        AudioController::play(ConstantAudio::MAN_DIE);
    // Cleared before Hit first waits, so a second bullet can neither repeat the swap nor count the
    // kill twice.
    tempDieFlag = false;
    auto* body = ragdoll.getComponentInChildren<platform::Rigidbody>();
    if (!body)
        throw platform::MissingReference(ragdoll.path() + " has no Rigidbody to throw");
    body->AddForce(platform::kWorldForward * kRagdollPush);
    platform::scenes::instantiate(blood, ragdoll.position());
}

void PersonDeath::StopAnimation() {
    if (auto* animation = entity().getComponent<platform::Animation>())
        animation->Stop();
}

void PersonDeath::onFrame() {
    if (!MakingCameraLerp)
        return;
    if (auto* camera = platform::Camera::main(entity().world())) {
        // Closes a share of the remaining gap each frame: with t at 0.1, a view of 60 heading for
        // 20 goes to 56. The cap at 1 stops a long frame from overshooting.
        const float t = std::min(1.0f, kZoomRate * platform::time::deltaTime());
        camera->fieldOfView += (static_cast<float>(fieldofview) - camera->fieldOfView) * t;
    }
    startSequence(ZoomEnd());
}

platform::Task PersonDeath::ZoomEnd() {
    // A sequence starts on every zooming frame; the first to finish ends the zoom, and later ones
    // set the same values again.
    co_await platform::wait(kZoomSeconds);
    MakingCameraLerp = false;
    platform::time::setTimeScale(1);
}

void PersonDeath::Show(bool success) {
    LevelResult result;
    result.texture = success ? DieLevelComplete : DieLevelIncomplete;
    result.headlineScript = EnablingGUITextsReasonScript;
    result.headline = success ? MissionComplete : MissionFail;
    result.reasonScript = ReasonForKilledGUIText;
    // Read only now, so the reason shown is whatever StaticVariables holds when the verdict
    // appears.
    result.reason =
        success ? StaticVariables::Mission_Complete_Reason : StaticVariables::Mission_Failed_Reason;
    result.vehicle = CarEntity;
    result.success = success;
    result.playSuccessSound = success && playsSuccessSound();
    result.buttons = HomeNextButtonsEnabling;
    showLevelResult(*this, result);
}

} // namespace game
