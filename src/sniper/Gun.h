#pragma once
// A rifle of the player's rig: fire rate, bolt cycle, magazine, reload, zoom levels, sway,
// scope overlay, and the alert of the guards at its first shot.

#include "platform/scene/registry.h"

namespace game {

class Gun : public platform::Component {
  public:
    bool Active = true;

    // The current rifle (the last one created); the mission logic switches it off.
    static inline platform::Ref<Gun> thisInstance;
    static inline bool EnemyAlert = true;

    static void describe(platform::Fields<Gun>& f);
};

} // namespace game
