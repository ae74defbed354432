#pragma once
namespace platform {
class ComponentRegistry;
}
namespace game {
// Registers the game-flow scripts under their exact names.
void registerCoreScripts(platform::ComponentRegistry& registry);
} // namespace game
