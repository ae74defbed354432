/*
 * A tagged collider entering the volume sets a flag, and from then on each frame moves the main
 * camera's field of view part of the way to the wanted value. Nothing in this code clears the
 * flag, so leaving the volume does not stop the pull.
 */
#include "sniper/OnEnterChangeFOV.h"

#include "platform/render/camera.h"
#include "platform/scene/entity.h"
#include "platform/time.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

#include <algorithm>

namespace game {

void OnEnterChangeFOV::describe(platform::Fields<OnEnterChangeFOV>& f) {
    f.field("fieldofview", &OnEnterChangeFOV::fieldofview)
        .above(0)
        .below(180)
        .field("makingLerp", &OnEnterChangeFOV::makingLerp)
        .field("comeOutButton", &OnEnterChangeFOV::comeOutButton)
        .field("PreviousButton", &OnEnterChangeFOV::PreviousButton)
        .field("NextTargetButton", &OnEnterChangeFOV::NextTargetButton)
        .field("flagForNextButton", &OnEnterChangeFOV::flagForNextButton);
}

void OnEnterChangeFOV::onTriggerEnter(platform::Collider& other) {
    if (!other.entity().compareTag("ChangeFOV"))
        return;
    AudioController::play(ConstantAudio::COME_OUT);
    comeOutButton->setEnabled(true);
    // This one is set from the flag rather than switched on, so a volume can also hide the button.
    NextTargetButton->setEnabled(flagForNextButton);
    PreviousButton->setEnabled(true);
    makingLerp = true;
}

void OnEnterChangeFOV::onFrame() {
    if (!makingLerp)
        return;
    platform::Camera* view = platform::Camera::main(entity().world());
    if (!view)
        return;
    // Scaled frame time: the pull slows with slow motion and stops with the pause.
    const float t = std::clamp(platform::time::deltaTime(), 0.0f, 1.0f);
    // With a view of 60, a goal of 50 and a frame of 0.02 s, the result is 59.8. The clamp to 1
    // keeps a very long frame from overshooting the goal.
    view->fieldOfView += (static_cast<float>(fieldofview) - view->fieldOfView) * t;
}

} // namespace game
