#include "actors/actors_scripts.h"

#include "platform/scene/registry.h"

namespace game {

void registerActorScripts(platform::ComponentRegistry& r) {
    (void)r;
}

} // namespace game
