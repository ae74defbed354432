/*
 * Frames each derived button's act() with sound and pictures; the normal picture returns first
 * because act() may leave the scene.
 */
#include "core/NavigationButton.h"

#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

void NavigationButton::onPointerPress() {
    AudioController::play(ConstantAudio::BUTTON_PRESS);
    showGlow();
}

void NavigationButton::onPointerRelease() {
    showNormal();
    act();
}

} // namespace game
