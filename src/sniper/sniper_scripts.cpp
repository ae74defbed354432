#include "sniper/sniper_scripts.h"

#include "platform/scene/registry.h"

namespace game {

void registerSniperScripts(platform::ComponentRegistry& r) {
    (void)r;
}

} // namespace game
