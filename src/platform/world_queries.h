#pragma once
// What code outside the physics room may ask of the simulated world, without knowing its
// colliders: its gravity and the solids along a ray. Installing a physics world
// (physics::install) installs its answers; with none installed there are none.

#include "platform/installed.h"
#include "platform/math.h"

#include <vector>

namespace platform {

class Entity;

class WorldQueries {
  public:
    virtual ~WorldQueries() = default;
    // Metres per second squared.
    virtual Vec3 gravity() const = 0;
    // The entity of every solid (not trigger) collider on a layer of `layerMask` that the ray
    // crosses within `length`, nearest first. `direction` need not be of unit length.
    virtual std::vector<Entity*> solidsAlong(Vec3 origin, Vec3 direction, float length,
                                             int layerMask) = 0;
};

namespace world_queries {
inline void install(WorldQueries* queries) { // not owned
    Installed<WorldQueries>::set(queries);
}
inline WorldQueries* installed() {
    return Installed<WorldQueries>::get();
}
} // namespace world_queries

} // namespace platform
