#pragma once
// A person that swallows every bullet reaching it and answers the first shot with a log line.

#include "actors/AnimationController.h"
#include "platform/scene/registry.h"
#include "sniper/BulletShooting.h"

namespace game {

class killingPerson : public platform::Component {
  public:
    bool alert = false;                                 // scene data only
    platform::Ref<platform::Entity> LookAtTarget;       // scene data only
    bool IamAtMyPosition = false;                       // scene data only
    platform::Ref<platform::Entity> personAnimation;    // scene data only
    int randomNumber = 0;                               // the last draw of RandomAnimations
    platform::Ref<AnimationController> AnimCont;        // scene data only
    platform::Ref<BulletShooting> BulletShootingScript; // scene data only
    int i = 0;                                          // scene data only

    static void describe(platform::Fields<killingPerson>& f);
    void onTriggerEnter(platform::Collider& other) override;
    void onLateFrame() override;

    // Draws 1 .. 5 into randomNumber and logs the person's name.
    void RandomAnimations();
};

} // namespace game
