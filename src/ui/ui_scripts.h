#pragma once
// The screen widgets, screen adaptation, prompts, spinners and the sound player.

namespace platform {
class ComponentRegistry;
}

namespace game {
void registerUiScripts(platform::ComponentRegistry& registry);
}
