#include "missions/missions_scripts.h"

#include "missions/MissionStringSelection.h"
#include "missions/Start_Mission.h"
#include "missions/Target_Texture_Setting.h"

namespace game {

void registerMissionScripts(platform::ComponentRegistry& r) {
    r.add<MissionStringSelection>("MissionStringSelection");
    r.add<Target_Texture_Setting>("Target_Texture_Setting");
    r.add<Start_Mission>("Start_Mission");
}

} // namespace game
