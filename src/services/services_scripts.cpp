/*
 * Registers the two service components under the names by which the registry knows them.
 */
#include "services/services_scripts.h"

#include "platform/scene/registry.h"
#include "services/JCBridge.h"
#include "services/MobileAdsHandler.h"

namespace game {

void registerServiceScripts(platform::ComponentRegistry& r) {
    r.add<MobileAdsHandler>("MobileAdsHandler");
    r.add<JCBridge>("JCBridge");
}

} // namespace game
