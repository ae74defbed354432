#pragma once
// Gives every body of a freshly spawned corpse the same starting velocity, so it falls the
// way the shot pushed it.

#include "platform/scene/registry.h"

namespace game {

class RagdollForce : public platform::Component {
  public:
    platform::Vec3 startingVelocity{0};

    static void describe(platform::Fields<RagdollForce>& f) {
        f.field("startingVelocity", &RagdollForce::startingVelocity);
    }
    void onFirstFrame() override;
};

} // namespace game
