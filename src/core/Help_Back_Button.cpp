/*
 * Opens the scene "FirstScreen" as the release action of a navigation button.
 */
#include "core/Help_Back_Button.h"

#include "platform/scene/scenes.h"

namespace game {

void Help_Back_Button::act() {
    platform::scenes::load("FirstScreen");
}

} // namespace game
