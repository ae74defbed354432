#pragma once
// A marker on the guards of the alert levels; it has no data and no behaviour.

#include "platform/scene/registry.h"

namespace game {

class HumanAlert : public platform::Component {};

} // namespace game
