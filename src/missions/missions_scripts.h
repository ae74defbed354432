#pragma once
namespace platform {
class ComponentRegistry;
}
namespace game {
// Registers the briefing and carousel scripts under their exact names.
void registerMissionScripts(platform::ComponentRegistry& registry);
} // namespace game
