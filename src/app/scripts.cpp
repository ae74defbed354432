#include "app/scripts.h"

#include "platform/scene/registry.h"

namespace app {

void registerGameScripts(platform::ComponentRegistry& r) {
    (void)r;
}

} // namespace app
