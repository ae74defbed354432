#pragma once
// The briefing's texts: the labels, the current mission's target, intelligence report,
// objective and counter in the active language, and the mission's two result sentences for
// the level's result screens.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

namespace game {

class MissionStringSelection : public platform::Component {
  public:
    // The current mission number.
    static inline int LevelSelection = 1;

    platform::Ref<platform::GUIText> GUIText_Screen_Target;
    platform::Ref<platform::GUIText> GUIText_Screen_Mission;
    platform::Ref<platform::GUIText> GUIText_Screen_Objective;
    platform::Ref<platform::GUIText> GUIText_Screen_Intel;
    platform::Ref<platform::GUIText> GUIText_Main_Mission;
    platform::Ref<platform::GUIText> GUIText_loading_screen;
    platform::Ref<platform::GUIText> GUIText_Target;
    platform::Ref<platform::GUIText> GUIText_Intel;
    platform::Ref<platform::GUIText> GUIText_Objective;
    platform::Ref<platform::GUIText> MissionCount;

    static void describe(platform::Fields<MissionStringSelection>& f);
    void onFirstFrame() override;
};

} // namespace game
