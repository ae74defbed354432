#pragma once
// Every script of the game, registered under its exact name for scene data.

namespace platform {
class ComponentRegistry;
}

namespace app {
void registerGameScripts(platform::ComponentRegistry& registry);
}
