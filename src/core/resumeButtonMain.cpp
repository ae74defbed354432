/*
 * Closes the pause menu with one sequence, started by a release or by Escape. It keeps no copy of
 * the earlier time scale: that value, the pause word and the mission-ended mark are all reached
 * through the pauseScript reference, so Pause must have run first.
 */
#include "core/resumeButtonMain.h"

#include "platform/input.h"
#include "platform/scene/entity.h"
#include "platform/time.h"

namespace game {

namespace {
constexpr std::size_t kPressedPicture = 0;
constexpr std::size_t kRestPicture = 1;
} // namespace

void resumeButtonMain::describe(platform::Fields<resumeButtonMain>& f) {
    using S = resumeButtonMain;
    f.field("pauseScreen", &S::pauseScreen)
        .field("RestartButton", &S::RestartButton)
        .field("HomeButton", &S::HomeButton)
        .field("GUITextureGlow", &S::GUITextureGlow)
        .field("pauseScript", &S::pauseScript);
}

void resumeButtonMain::onFrame() {
    // The pause button listens to the same key; visibility decides which of the two answers.
    if (platform::input::keyDown(game::pauseScript::kKey) && texture().visible()) {
        onPointerPress();
        onPointerRelease();
    }
}

void resumeButtonMain::onPointerPress() {
    showPicture(kPressedPicture);
}

void resumeButtonMain::onPointerRelease() {
    if (resuming_)
        return;
    resuming_ = true;
    startSequence(Resume());
}

platform::Task resumeButtonMain::Resume() {
    // The member pauseScript hides the class of that name here, hence the game:: prefix.
    game::pauseScript& pause = *pauseScript;
    pause.EnablingGUITextsReasonScript->GettingGUITextParameter("");
    platform::time::clock().setPaused(false);
    // Comes before the wait, which counts game seconds: at the paused scale of 0.0001 it would
    // last 10 real seconds.
    platform::time::setTimeScale(pause.TimeScaleBackUp);
    showPicture(kRestPicture);
    co_await platform::wait(game::pauseScript::kMenuSwitchSeconds);
    texture().setEnabled(false);
    pauseScreen->setEnabled(false);
    RestartButton->setEnabled(false);
    HomeButton->setEnabled(false);
    // Read after the wait, so a mission that ends meanwhile still keeps the pause button hidden.
    pause.texture().setEnabled(!pause.hasMissionEnded());
    resuming_ = false;
}

platform::GUITexture& resumeButtonMain::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() +
                                         " is a resume button without a GUITexture");
    return *t;
}

void resumeButtonMain::showPicture(std::size_t index) const {
    if (index >= GUITextureGlow.size())
        throw platform::MissingReference(entity().path() +
                                         ": GUITextureGlow needs a pressed and a rest picture");
    texture().setTexture(GUITextureGlow[index]);
}

} // namespace game
