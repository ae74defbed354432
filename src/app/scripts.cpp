/*
 * Gathers the component scripts of the game's separate areas into one registry by passing it to
 * each area's own register function, so that the engine needs to be given only this one function.
 */
#include "app/scripts.h"

#include "actors/actors_scripts.h"
#include "core/core_scripts.h"
#include "localisation/localisation_scripts.h"
#include "missions/missions_scripts.h"
#include "platform/scene/registry.h"
#include "services/services_scripts.h"
#include "sniper/sniper_scripts.h"
#include "ui/ui_scripts.h"

namespace app {

void registerGameScripts(platform::ComponentRegistry& r) {
    game::registerCoreScripts(r);
    game::registerLocalisationScripts(r);
    game::registerMissionScripts(r);
    game::registerUiScripts(r);
    game::registerSniperScripts(r);
    game::registerActorScripts(r);
    game::registerServiceScripts(r);
}

} // namespace app
