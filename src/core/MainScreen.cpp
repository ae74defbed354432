/*
 * Starts a timed sequence on the first frame that waits, then requests "FirstScreen".
 */
#include "core/MainScreen.h"

#include "platform/scene/scenes.h"

namespace game {

void MainScreen::onFirstFrame() {
    startSequence(moveOn());
}

platform::Task MainScreen::moveOn() {
    co_await platform::wait(1.0);
    platform::scenes::load("FirstScreen");
}

} // namespace game
