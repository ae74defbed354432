#pragma once
// The zoom volume on the car's route: when the player's car arrives it shows the come-out and
// target buttons and starts pulling the main camera's field of view towards its own, for the
// rest of the level.

#include "platform/gui/legacy.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace game {

class OnEnterChangeFOV : public platform::Component {
  public:
    int fieldofview = 50;
    bool makingLerp = false;
    platform::Ref<platform::GUITexture> comeOutButton;
    platform::Ref<platform::GUITexture> PreviousButton;
    platform::Ref<platform::GUITexture> NextTargetButton;
    bool flagForNextButton = true;

    static void describe(platform::Fields<OnEnterChangeFOV>& f);
    void onTriggerEnter(platform::Collider& other) override;
    void onFrame() override;
};

} // namespace game
