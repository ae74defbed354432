#pragma once
// A volume that swallows the fire button's bullets (a car body that must not pass them on).

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace game {

class HitBulletCar : public platform::Component {
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

} // namespace game
