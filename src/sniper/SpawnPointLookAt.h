#pragma once
// The bullet spawn point of a car-ride level, turned towards the selected target by the
// target camera.

#include "platform/scene/registry.h"

namespace game {

class SpawnPointLookAt : public platform::Component {
  public:
    // Turns this entity so that its forward axis points at `targetSpawn`, world up as up.
    void SpawnTargetting(platform::Entity& targetSpawn);
};

} // namespace game
