/*
 * Requests the scene "FirstScreen" and sets the global time scale to 1.
 */
#include "core/Button_Home.h"

#include "platform/scene/scenes.h"
#include "platform/time.h"

namespace game {

void Button_Home::act() {
    platform::scenes::load("FirstScreen");
    platform::time::setTimeScale(1.0f);
}

} // namespace game
