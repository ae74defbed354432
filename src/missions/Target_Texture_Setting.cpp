#include "missions/Target_Texture_Setting.h"

#include "platform/log.h"
#include "platform/prefs.h"

namespace game {

void Target_Texture_Setting::onFirstFrame() {
    const int n = platform::prefs::getInt("LevelSelectionValue", 1);
    if (n >= 1 && n <= static_cast<int>(Target_Texture_Array.size()))
        Target_GUITexture->setTexture(Target_Texture_Array[static_cast<std::size_t>(n - 1)]);
    else // never stored by the game; the scene's picture stays
        platform::log::error("no target picture for mission " + std::to_string(n));
    remove();
}

} // namespace game
