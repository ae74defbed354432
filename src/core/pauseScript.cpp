/*
 * Opens the pause menu and animates its resume button. A release, or Escape while the button
 * shows, starts Pause, which saves the time scale, hides this button, slows the game and switches
 * the menu on, then starts Pulse as a separate sequence. Waits count game seconds, so their place
 * relative to the time scale change matters. The resume button later reads TimeScaleBackUp and the
 * mission-ended mark from here.
 */
#include "core/pauseScript.h"

#include "localisation/ConstantStrings.h"
#include "platform/input.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "platform/time.h"

namespace game {

namespace {
constexpr std::size_t kPressedPicture = 0;
constexpr std::size_t kRestPicture = 1;
} // namespace

void pauseScript::describe(platform::Fields<pauseScript>& f) {
    using S = pauseScript;
    f.field("pauseScreen", &S::pauseScreen)
        .field("ResumeButton", &S::ResumeButton)
        .field("RestartButton", &S::RestartButton)
        .field("HomeButton", &S::HomeButton)
        .field("GuiTextureGlow", &S::GuiTextureGlow)
        .field("EnablingGUITextsReasonScript", &S::EnablingGUITextsReasonScript)
        .field("TimeScaleBackUp", &S::TimeScaleBackUp)
        .atLeast(0)
        .field("ConstantPercentage", &S::ConstantPercentage)
        .atLeast(0)
        .field("ValueOfX", &S::ValueOfX)
        .field("ValueOfY", &S::ValueOfY)
        .field("ActualWidth", &S::ActualWidth)
        .field("ActualHeight", &S::ActualHeight)
        .field("width", &S::width)
        .field("height", &S::height);
}

void pauseScript::onFirstFrame() {
    // Measured before a pulse alters the inset, since Pulse restores exactly these values.
    const platform::Rect& inset = ResumeButton->pixelInset;
    ValueOfX = inset.x;
    ValueOfY = inset.y;
    ActualHeight = inset.height;
    ActualWidth = inset.width;
    // The amount taken off, not the shrunken size: an inset 200 high at 10 percent gives 20.
    height = ActualHeight * ConstantPercentage / 100;
    width = ActualWidth * ConstantPercentage / 100;
}

void pauseScript::onFrame() {
    if (platform::input::keyDown(kKey) && texture().visible()) {
        onPointerPress();
        onPointerRelease();
    }
}

void pauseScript::onPointerPress() {
    if (missionEnded_)
        return;
    showPicture(kPressedPicture);
}

void pauseScript::onPointerRelease() {
    if (pausing_ || missionEnded_)
        return;
    // Set before the sequence starts; otherwise a second release during the wait would start a
    // second Pause, and with it a second Pulse shrinking the same inset.
    pausing_ = true;
    startSequence(Pause());
}

platform::Task pauseScript::Pause() {
    // Must be read before setTimeScale below, or resuming would restore the standstill.
    TimeScaleBackUp = platform::time::timeScale();
    showPicture(kRestPicture);
    // Waits at the old scale; at kPauseTimeScale these 0.001 game seconds would last 10 real ones.
    co_await platform::wait(kMenuSwitchSeconds);
    texture().setEnabled(false);
    platform::time::clock().setPaused(true);
    platform::time::setTimeScale(kPauseTimeScale);
    pauseScreen->setEnabled(true);
    ResumeButton->setEnabled(true);
    RestartButton->setEnabled(true);
    HomeButton->setEnabled(true);
    EnablingGUITextsReasonScript->GettingGUITextParameter(ConstantStrings::Pause_String);
    pausing_ = false;
    startSequence(Pulse());
}

// Shrinks the resume button by ConstantPercentage around its centre for a moment, then
// restores it, until the button is hidden.
platform::Task pauseScript::Pulse() {
    // Tested only after the restore, so the loop ends with the inset at full size.
    while (ResumeButton->visible()) {
        platform::Rect& inset = ResumeButton->pixelInset;
        // Half the removed size keeps the centre: x 100 and width 200 become x 110 and width 180,
        // centred on 200 both times.
        inset.x = ValueOfX + width * 0.5f;
        inset.y = ValueOfY + height * 0.5f;
        inset.height -= height;
        inset.width -= width;
        co_await platform::wait(kPulseShrunkSeconds);
        // Assigning the saved values, not adding the difference back, keeps rounding errors from
        // building up.
        inset = {ValueOfX, ValueOfY, ActualWidth, ActualHeight};
        co_await platform::wait(kPulseNormalSeconds);
    }
}

void pauseScript::OnMissionEnded() {
    // Nothing here clears this mark; press and release both test it.
    missionEnded_ = true;
    texture().setEnabled(false);
}

void pauseScript::OnMissionEndedIn(const platform::World& world) {
    if (pauseScript* pause = world.first<pauseScript>())
        pause->OnMissionEnded();
}

platform::GUITexture& pauseScript::texture() const {
    auto* t = entity().getComponent<platform::GUITexture>();
    if (!t)
        throw platform::MissingReference(entity().path() +
                                         " is a pause button without a GUITexture");
    return *t;
}

void pauseScript::showPicture(std::size_t index) const {
    // With a single picture the press still works, and the throw comes when Pause asks for the
    // rest picture.
    if (index >= GuiTextureGlow.size())
        throw platform::MissingReference(entity().path() +
                                         ": GuiTextureGlow needs a pressed and a rest picture");
    texture().setTexture(GuiTextureGlow[index]);
}

} // namespace game
