#pragma once
// A guard that wanders to random points and changes its gait and clip at the rifle's first
// shot.

#include "platform/scene/registry.h"

namespace game {

class Enemy : public platform::Component {
  public:
    // 0 before the level's first alerting shot, 1 after it.
    static inline int isAlert = 0;

    static void describe(platform::Fields<Enemy>& f);
};

} // namespace game
