/*
 * Opens the scene "Help" as the release action of a navigation button.
 */
#include "core/Button_Help_load.h"

#include "platform/scene/scenes.h"

namespace game {

void Button_Help_load::act() {
    platform::scenes::load("Help");
}

} // namespace game
