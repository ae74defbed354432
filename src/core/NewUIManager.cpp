#include "core/NewUIManager.h"

#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"

namespace game {

void NewUIManager::describe(platform::Fields<NewUIManager>& f) {
    f.field("continueButton", &NewUIManager::continueButton)
        .field("restartButton", &NewUIManager::restartButton)
        .operation("Continue", &NewUIManager::Continue)
        .operation("Restart", &NewUIManager::Restart);
}

void NewUIManager::onCreated() {
    if (instance) {
        platform::scenes::destroy(entity());
        return;
    }
    DeactiveButtons();
    instance = this;
    platform::scenes::dontDestroyOnLoad(entity());
}

void NewUIManager::OnCompleted(bool isCompleted) {
    DeactiveButtons();
    (isCompleted ? continueButton : restartButton)->setActive(true);
    deadCount = isCompleted ? 0 : deadCount + 1;
}

void NewUIManager::Continue() {
    platform::scenes::load("Story_Target");
}

// Nothing was stored, so the briefing shows the same mission again.
void NewUIManager::Restart() {
    platform::scenes::load("Story_Target");
}

void NewUIManager::DeactiveButtons() {
    continueButton->setActive(false);
    restartButton->setActive(false);
}

} // namespace game
