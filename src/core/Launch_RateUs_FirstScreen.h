#pragma once
// A script of the home scene that has no behaviour of its own.

#include "platform/scene/registry.h"

namespace game {

class Launch_RateUs_FirstScreen : public platform::Component {};

} // namespace game
