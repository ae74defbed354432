/*
 * Drives the launch button: a press gives sound and glow, and the release starts a coroutine that
 * waits without blocking the frame.
 */
#include "missions/Start_Mission.h"

#include "platform/prefs.h"
#include "platform/scene/scenes.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

void Start_Mission::describe(platform::Fields<Start_Mission>& f) {
    describeGlow(f);
    f.field("LoadingScreen", &Start_Mission::LoadingScreen)
        .field("loadingCanvas", &Start_Mission::loadingCanvas);
}

void Start_Mission::onPointerPress() {
    AudioController::play(ConstantAudio::MISSION_BUTTON);
    showGlow();
}

platform::Task Start_Mission::launch() {
    showNormal();
    LoadingScreen->setEnabled(true);
    loadingCanvas->setActive(true);
    co_await platform::wait(2.0);
    // The mission number doubles as the scene number, so the two must stay aligned.
    platform::scenes::load(platform::prefs::getInt("LevelSelectionValue", 1));
    loadingCanvas->setActive(false);
}

} // namespace game
