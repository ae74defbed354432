#pragma once
// A volume on the car's route that selects a fixed entry of its own target list when the
// player's car enters it.

#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/smooth_look_at.h"
#include "sniper/SmoothLookAtTarget.h"

#include <vector>

namespace game {

class NextTargetTrigger : public platform::Component {
  public:
    platform::Ref<SmoothLookAtTarget> SmoothLookAtTargetScript;
    platform::Ref<platform::SmoothLookAt> ViewLookAtScript;
    std::vector<platform::Ref<platform::Entity>> PersonTargets;
    int TargetedPerson = 0;

    static void describe(platform::Fields<NextTargetTrigger>& f);
    void onTriggerEnter(platform::Collider& other) override;
};

} // namespace game
