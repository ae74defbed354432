#pragma once
namespace platform {
class ComponentRegistry;
}
namespace game {
// Registers the sniper room's scripts under their exact names.
void registerSniperScripts(platform::ComponentRegistry& registry);
} // namespace game
