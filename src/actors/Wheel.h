#pragma once
// A wheel's data as a plain record; no script fills it in.

#include "platform/physics/wheel_collider.h"

namespace game {

struct Wheel {
    platform::Ref<platform::WheelCollider> collider;
    platform::Ref<platform::Entity> wheelGraphic;
    platform::Ref<platform::Entity> tireGraphic;
    bool driveWheel = true;
    bool steerWheel = true;
    int lastSkidmark = -1;
    platform::Vec3 lastEmitPosition{0};
    float lastEmitTime = 0;
    platform::Vec3 wheelVelo{0};
    platform::Vec3 groundSpeed{0};
};

} // namespace game
