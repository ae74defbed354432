#pragma once
// A volume on the car's route that shows a picture when the player's car arrives.

#include "platform/gui/legacy.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

namespace game {

class gameOverScript : public platform::Component {
  public:
    platform::Ref<platform::GUITexture> gameOverTexture;

    static void describe(platform::Fields<gameOverScript>& f) {
        f.field("gameOverTexture", &gameOverScript::gameOverTexture);
    }
    void onTriggerEnter(platform::Collider& other) override;
};

} // namespace game
