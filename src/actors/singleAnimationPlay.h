#pragma once
// A marker on people whose model plays one clip; it has no data and no behaviour.

#include "platform/scene/registry.h"

namespace game {

class singleAnimationPlay : public platform::Component {};

} // namespace game
