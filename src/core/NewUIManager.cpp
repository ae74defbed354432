#include "core/NewUIManager.h"

#include "core/missionStatusCheck.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "services/JCBridge.h"
#include "services/MobileAdsHandler.h"

#include <utility>

namespace game {

void NewUIManager::describe(platform::Fields<NewUIManager>& f) {
    f.field("continueButton", &NewUIManager::continueButton)
        .field("restartButton", &NewUIManager::restartButton)
        .field("skipbutton", &NewUIManager::skipbutton)
        .operation("Continue", &NewUIManager::Continue)
        .operation("Restart", &NewUIManager::Restart)
        .operation("SkipLevel", &NewUIManager::SkipLevel);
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

// A duplicate is on its way out (it destroyed itself when created): only the registered
// manager listens.
void NewUIManager::onFirstFrame() {
    if (!(instance == this))
        return;
    completedToken_ = missionStatusCheck::OnCompleted.subscribe(
        [this](bool isCompleted) { OnCompleted(isCompleted); });
}

// Only the registered manager ever subscribed.
void NewUIManager::onDestroyed() {
    if (completedToken_ != 0)
        missionStatusCheck::OnCompleted.unsubscribe(std::exchange(completedToken_, 0));
}

void NewUIManager::OnCompleted(bool isCompleted) {
    DeactiveButtons();
    (isCompleted ? continueButton : restartButton)->setActive(true);
    deadCount = isCompleted ? 0 : platform::nextCount(deadCount);
    if (deadCount < 2)
        return;
    // Decided once, as it appears: a video that finishes loading later does not enable it.
    const MobileAdsHandler* ads = MobileAdsHandler::instance.get();
    skipbutton->entity().setActive(true);
    skipbutton->interactable = ads && ads->rewardBasedVideo && ads->rewardBasedVideo->isLoaded();
}

void NewUIManager::Continue() {
    platform::scenes::load("Story_Target");
}

// Nothing was stored, so the briefing shows the same mission again.
void NewUIManager::Restart() {
    platform::scenes::load("Story_Target");
}

void NewUIManager::SkipLevel() {
    JCBridge::LaunchRewardVideoAd();
}

void NewUIManager::DeactiveButtons() {
    continueButton->setActive(false);
    restartButton->setActive(false);
    skipbutton->entity().setActive(false);
}

} // namespace game
