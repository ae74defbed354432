#pragma once
// The standard smooth look-at camera behaviour: in every late frame the entity turns towards
// its target's position (world up as up), either at once or smoothly, by a spherical
// interpolation of `damping` x frame time. Without a target it does nothing. When its entity
// has a Rigidbody, that body's rotation is frozen on the first frame, so physics never turns
// it.

#include "platform/scene/registry.h"

namespace platform {

class SmoothLookAt : public Component {
  public:
    Ref<Entity> target;
    float damping = 6;
    bool smooth = true;

    static void describe(Fields<SmoothLookAt>& f);
    void onFirstFrame() override;
    void onLateFrame() override;
};

} // namespace platform
