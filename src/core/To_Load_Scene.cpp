/*
 * Release starts a sequence that hides the canvas, restores the normal picture and shows the
 * loading picture, then waits before requesting levelName, so the loading picture is visible
 * during the delay.
 */
#include "core/To_Load_Scene.h"

#include "platform/scene/scenes.h"

namespace game {

void To_Load_Scene::describe(platform::Fields<To_Load_Scene>& f) {
    describeGlow(f);
    f.field("loadingScreen", &To_Load_Scene::loadingScreen)
        .field("loadingCanvas", &To_Load_Scene::loadingCanvas)
        .field("levelName", &To_Load_Scene::levelName);
}

platform::Task To_Load_Scene::load() {
    loadingCanvas->setActive(false);
    showNormal();
    loadingScreen->setEnabled(true);
    co_await platform::wait(2.0);
    platform::scenes::load(levelName);
}

} // namespace game
