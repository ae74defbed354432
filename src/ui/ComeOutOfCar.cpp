/*
 * Sounds the button on press and does the switching on release, wherever the pointer handler
 * reports it.
 */
#include "ui/ComeOutOfCar.h"

#include "platform/scene/entity.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

void ComeOutOfCar::onPointerPress() {
    AudioController::play(ConstantAudio::BUTTON_PRESS);
}

void ComeOutOfCar::onPointerRelease() {
    for (const auto& control : Controls)
        control->setEnabled(true);
    for (const auto& other : Hide)
        other->setEnabled(false);
    // The entity's own texture is optional; the two lists are switched either way.
    if (auto* own = entity().getComponent<platform::GUITexture>())
        own->setEnabled(false);
}

} // namespace game
