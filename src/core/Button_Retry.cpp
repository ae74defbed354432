/*
 * Covers the screen with the loading picture and caption, then requests the current scene again by
 * its build index, so no level name is needed.
 */
#include "core/Button_Retry.h"

#include "platform/scene/scenes.h"

namespace game {

void Button_Retry::describe(platform::Fields<Button_Retry>& f) {
    describeGlow(f);
    f.field("LoadingScreen", &Button_Retry::LoadingScreen)
        .field("LoadingGUIText", &Button_Retry::LoadingGUIText);
}

void Button_Retry::act() {
    LoadingScreen->setEnabled(true);
    LoadingGUIText->setEnabled(true);
    platform::scenes::load(platform::scenes::currentBuildIndex());
}

} // namespace game
