/*
 * Ties the mission script types to the names they are registered under; a further script needs its
 * header included above and its own add line with a matching name.
 */
#include "missions/missions_scripts.h"

#include "missions/DetectSimplePan.h"
#include "missions/DetectTap.h"
#include "missions/FlowView.h"
#include "missions/MissionStringSelection.h"
#include "missions/Start_Mission.h"
#include "missions/Target_Texture_Setting.h"

namespace game {

void registerMissionScripts(platform::ComponentRegistry& r) {
    r.add<MissionStringSelection>("MissionStringSelection");
    r.add<Target_Texture_Setting>("Target_Texture_Setting");
    r.add<Start_Mission>("Start_Mission");
    r.add<FlowView>("FlowView");
    r.add<DetectTap>("DetectTap");
    r.add<DetectSimplePan>("DetectSimplePan");
}

} // namespace game
