#pragma once
// A walker: walks straight to its end point, then raises its hands for good. It stands
// still while the game is paused.

#include "actors/AnimationController.h"
#include "platform/scene/registry.h"

namespace game {

class movingPerson : public platform::Component {
  public:
    platform::Ref<platform::Entity> movingPerson_; // scene data only
    bool StopMoving = true;                        // true while still walking
    platform::Ref<game::AnimationController> AnimationController;
    platform::Ref<platform::Entity> EndPoint;
    float Speed = 0.03f; // units per frame

    static void describe(platform::Fields<movingPerson>& f);
    void onFrame() override;
};

} // namespace game
