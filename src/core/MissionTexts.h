#pragma once
// A level script that carries nothing and does nothing; level scenes still name it.

#include "platform/scene/registry.h"

namespace game {

class MissionTexts : public platform::Component {};

} // namespace game
