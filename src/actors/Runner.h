#pragma once
// What the two exit runners share: they wait for the fire button's first shot, run to their
// exit point while alive, and there vanish or kneel. Not a script; runningTowardsPoint steps
// every physics step, runningTowardsPoint1 every frame.

#include "actors/AnimationController.h"
#include "actors/PersonDeath.h"
#include "platform/scene/registry.h"
#include "sniper/BulletShooting.h"

namespace game {

class Runner : public platform::Component {
  public:
    platform::Ref<platform::Entity> RunningPersons; // scene data only
    platform::Ref<platform::Entity> EndPoint;
    platform::Ref<AnimationController> AnimationControllerScript;
    platform::Ref<PersonDeath> DieAnimationPlayScript;
    platform::Ref<BulletShooting> BulletShootingScript;
    float Speed = 0.09f;
    bool RunningPersonSelection = false; // true: vanish at the exit; false: kneel there

    template <class T> static void describeRunner(platform::Fields<T>& f) {
        f.field("RunningPersons", &Runner::RunningPersons)
            .field("EndPoint", &Runner::EndPoint)
            .field("AnimationControllerScript", &Runner::AnimationControllerScript)
            .field("DieAnimationPlayScript", &Runner::DieAnimationPlayScript)
            .field("BulletShootingScript", &Runner::BulletShootingScript)
            .field("Speed", &Runner::Speed)
            .atLeast(0)
            .field("RunningPersonSelection", &Runner::RunningPersonSelection);
    }

  protected:
    void Run();
};

} // namespace game
