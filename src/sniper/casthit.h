#pragma once
// One accepted result of a bullet's hit ray, as the bullet orders them: nearest to where the
// bullet was spawned first.

#include <string>

namespace game {

struct casthit {
    int index = 0;      // position in the ray cast's result list
    float distance = 0; // from the bullet's spawn position to the hit point
    std::string name;   // the struck collider's entity
};

} // namespace game
