#pragma once
namespace platform {
class ComponentRegistry;
}
namespace game {
// Registers the actors room's scripts under their exact names.
void registerActorScripts(platform::ComponentRegistry& registry);
} // namespace game
