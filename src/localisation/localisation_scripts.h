#pragma once
namespace platform {
class ComponentRegistry;
}
namespace game {
// Registers the language-choice scripts under their exact names.
void registerLocalisationScripts(platform::ComponentRegistry& registry);
} // namespace game
