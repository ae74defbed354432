#include "actors/actors_scripts.h"

#include "actors/Enemy.h"
#include "actors/HumanAlert.h"
#include "actors/enablingGunShotEffects.h"
#include "platform/scene/registry.h"

namespace game {

void registerActorScripts(platform::ComponentRegistry& r) {
    r.add<Enemy>("Enemy");
    r.add<enablingGunShotEffects>("enablingGunShotEffects");
    r.add<HumanAlert>("HumanAlert");
}

} // namespace game
