#pragma once
// A volume on the car's route that shows the come-out hint picture when the player's car
// arrives; nothing hides it again.

#include "platform/gui/legacy.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace game {

class TouchHereScript : public platform::Component {
  public:
    platform::Ref<platform::GUITexture> ComeTutorial;

    static void describe(platform::Fields<TouchHereScript>& f) {
        f.field("ComeTutorial", &TouchHereScript::ComeTutorial);
    }
    void onTriggerEnter(platform::Collider& other) override;
};

} // namespace game
