#pragma once
// A volume that knocks out a wall: when an entity tagged "wall" leaves it, sparks fly where the
// volume is and the wall is removed.

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace game {

class WallHitBullet : public platform::Component {
  public:
    platform::Template sparks;

    static void describe(platform::Fields<WallHitBullet>& f);
    void onTriggerLeave(platform::Collider& other) override;
};

} // namespace game
