#include "core/HomeNextButtonsEnabling.h"

#include "missions/MissionStringSelection.h"
#include "platform/prefs.h"
#include "platform/scene/scenes.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

#include <string>

namespace game {

void HomeNextButtonsEnabling::describe(platform::Fields<HomeNextButtonsEnabling>& f) {
    f.field("AdjustGUI", &HomeNextButtonsEnabling::AdjustGUI)
        .field("HomeGUI", &HomeNextButtonsEnabling::HomeGUI)
        .field("NextGUI", &HomeNextButtonsEnabling::NextGUI)
        .field("RetryGUI", &HomeNextButtonsEnabling::RetryGUI)
        .field("Restart", &HomeNextButtonsEnabling::Restart)
        .field("bulletTemplate", &HomeNextButtonsEnabling::bulletTemplate);
}

void HomeNextButtonsEnabling::onFirstFrame() {
    // The people, vehicles and explosives recognise the fire button's bullets by this tag.
    platform::scenes::setTemplateTag(bulletTemplate, "bullet");
}

namespace {

// The sequence runs on the caller's entity, so it holds the buttons' script by a reference
// that reads null should that script go first.
platform::Task reveal(platform::Ref<HomeNextButtonsEnabling> self, bool FeedBackFlag) {
    co_await platform::wait(HomeNextButtonsEnabling::kRevealDelaySeconds);
    if (!self)
        co_return;
    HomeNextButtonsEnabling& s = *self;
    AudioController::play(ConstantAudio::COME_OUT);
    if (FeedBackFlag) {
        s.HomeGUI->setEnabled(true);
        s.NextGUI->setEnabled(true);
        s.Restart->setEnabled(true);
        // Unlocks the next mission's card in the carousel.
        platform::prefs::setInt(
            "Mission-" + std::to_string(platform::nextCount(MissionStringSelection::LevelSelection)), 0);
    } else {
        s.HomeGUI->setEnabled(true);
        platform::Rect inset = s.RetryGUI->pixelInset;
        inset.x = HomeNextButtonsEnabling::kRetryX * s.AdjustGUI->wmult;
        s.RetryGUI->pixelInset = inset;
        s.RetryGUI->setEnabled(true);
        s.NextGUI->setEnabled(false);
    }
}

} // namespace

platform::Task HomeNextButtonsEnabling::EnablingButtons(bool FeedBackFlag) {
    return reveal(platform::Ref<HomeNextButtonsEnabling>(this), FeedBackFlag);
}

} // namespace game
