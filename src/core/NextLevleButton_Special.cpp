/*
 * Requests the scene after the current build index, then shows the loading picture and hides it
 * again after kLoadingSeconds if the sequence is still running.
 */
#include "core/NextLevleButton_Special.h"

#include "platform/scene/scenes.h"

namespace game {

void NextLevleButton_Special::describe(platform::Fields<NextLevleButton_Special>& f) {
    f.field("LoadingTexture", &NextLevleButton_Special::LoadingTexture);
}

platform::Task NextLevleButton_Special::loadNext() {
    platform::scenes::load(platform::scenes::currentBuildIndex() + 1);
    LoadingTexture->setEnabled(true);
    co_await platform::wait(kLoadingSeconds);
    LoadingTexture->setEnabled(false);
}

} // namespace game
