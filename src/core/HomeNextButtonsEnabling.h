#pragma once
// Reveals the in-level result buttons of a car-ride level two seconds after its outcome, and
// tags the level's bullet template so that every bullet spawned from it is a "bullet".

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"
#include "ui/AdjustGUI.h"

namespace game {

class HomeNextButtonsEnabling : public platform::Component {
  public:
    static constexpr float kRevealDelaySeconds = 2;
    // Where the retry button moves on a failure, in 480 x 320 reference pixels.
    static constexpr float kRetryX = 410;

    platform::Ref<game::AdjustGUI> AdjustGUI;
    platform::Ref<platform::GUITexture> HomeGUI;
    platform::Ref<platform::GUITexture> NextGUI;
    platform::Ref<platform::GUITexture> RetryGUI;
    platform::Ref<platform::GUITexture> Restart;
    platform::Template bulletTemplate;

    static void describe(platform::Fields<HomeNextButtonsEnabling>& f);
    void onFirstFrame() override;

    // FeedBackFlag: the mission succeeded. Started by the level result display as a timed
    // sequence of the calling script's entity.
    platform::Task EnablingButtons(bool FeedBackFlag);
};

} // namespace game
