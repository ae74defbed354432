#pragma once
// Marks a car's waypoint container; its spheres were for the level editor, so in the game it
// has no data and no behaviour.

#include "platform/scene/registry.h"

namespace game {

class DrawWaypointGizmos_Scriptt : public platform::Component {};

} // namespace game
