#pragma once
// Switches the guards' muzzle-fire effects on at the rifle's first alerting shot, once.

#include "platform/scene/registry.h"

#include <vector>

namespace game {

class enablingGunShotEffects : public platform::Component {
  public:
    std::vector<platform::Ref<platform::Entity>> humanGunsEffect; // inactive at the start
    bool stopUpdate = false; // set on the first frame, cleared once the effects are on

    static void describe(platform::Fields<enablingGunShotEffects>& f);
    void onFirstFrame() override { stopUpdate = true; }
    void onFrame() override;
};

} // namespace game
