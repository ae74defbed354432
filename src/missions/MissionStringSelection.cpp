/*
 * Fills the briefing in one pass on the first frame: fixed labels first, then the texts that
 * belong to the mission number kept in the preferences. The number is also published through the
 * static LevelSelection, and the two result sentences go to StaticVariables, so both can be read
 * without this component.
 */
#include "missions/MissionStringSelection.h"

#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "platform/prefs.h"

namespace game {

void MissionStringSelection::describe(platform::Fields<MissionStringSelection>& f) {
    using M = MissionStringSelection;
    f.field("GUIText_Screen_Target", &M::GUIText_Screen_Target)
        .field("GUIText_Screen_Mission", &M::GUIText_Screen_Mission)
        .field("GUIText_Screen_Objective", &M::GUIText_Screen_Objective)
        .field("GUIText_Screen_Intel", &M::GUIText_Screen_Intel)
        .field("GUIText_Main_Mission", &M::GUIText_Main_Mission)
        .field("GUIText_loading_screen", &M::GUIText_loading_screen)
        .field("GUIText_Target", &M::GUIText_Target)
        .field("GUIText_Intel", &M::GUIText_Intel)
        .field("GUIText_Objective", &M::GUIText_Objective)
        .field("MissionCount", &M::MissionCount);
}

void MissionStringSelection::onFirstFrame() {
    GUIText_Screen_Target->text = ConstantStrings::Mission_Screen_Target;
    GUIText_Screen_Mission->text = ConstantStrings::Mission_Screen_Mission;
    GUIText_Screen_Objective->text = ConstantStrings::Mission_Screen_Objective;
    GUIText_Screen_Intel->text = ConstantStrings::Mission_Screen_Intel;
    GUIText_Main_Mission->text = ConstantStrings::Mission_Screen_Mission;
    GUIText_loading_screen->text = ConstantStrings::Loading_Text;

    const int n = platform::prefs::getInt("LevelSelectionValue", 1);
    // Taken over before the range check, so a number without a mission still reaches
    // LevelSelection and the counter: a stored 30 reads "30 / 25" while the texts below stay
    // untouched.
    LevelSelection = n;
    MissionCount->text = std::to_string(n) + " / " + std::to_string(ConstantStrings::missionCount);

    // Outside 1 to 25 the scene's texts and the earlier reasons stay.
    if (n < 1 || n > ConstantStrings::missionCount)
        return;
    // Mission numbers count from 1 here, and the check above guarantees that n names an existing
    // entry.
    const MissionTexts& mission = ConstantStrings::mission(n);
    GUIText_Target->text = mission.Mission_Target;
    GUIText_Intel->text = mission.Mission_Intel;
    GUIText_Objective->text = mission.Mission_Objective;
    StaticVariables::Mission_Complete_Reason = mission.Mission_Complete_Reason;
    StaticVariables::Mission_Failed_Reason = mission.Mission_Failed_Reason;
}

} // namespace game
