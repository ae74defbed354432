#pragma once

namespace platform {
class ComponentRegistry;
}

namespace game {
// The rewarded-video handler and the service bridge.
void registerServiceScripts(platform::ComponentRegistry& registry);
} // namespace game
