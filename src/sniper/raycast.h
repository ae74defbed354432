#pragma once
// A marker that carries a ray origin in scene data; nothing reads it at run time.

#include "platform/scene/registry.h"

namespace game {

class raycast : public platform::Component {
  public:
    platform::Vec3 origin{0};

    static void describe(platform::Fields<raycast>& f) { f.field("origin", &raycast::origin); }
};

} // namespace game
