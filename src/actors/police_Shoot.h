#pragma once
// A police officer who, some seconds into the level, draws his gun and fires one bullet
// unless he has been shot first. Registered as "police Shoot".

#include "actors/AnimationController.h"
#include "actors/PersonDeath.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

namespace game {

class police_Shoot : public platform::Component {
  public:
    static constexpr double kDrawSeconds = 0.4;

    platform::Ref<platform::Entity> PolicePerson; // scene data only
    platform::Ref<AnimationController> AnimationController1;
    platform::Ref<PersonDeath> DieAnimationPlayscript; // the officer's own; alive while set
    bool flagToStopUpdate = true;                      // the routine has not been started yet
    int YeildTime = 10;                                // seconds before he draws
    platform::Template bulletTemplate;
    platform::Ref<platform::Entity> BulletSpawn; // the muzzle

    static void describe(platform::Fields<police_Shoot>& f);
    void onFirstFrame() override;
    void onLateFrame() override;

    platform::Task Delay();

  private:
    void Fire();
};

} // namespace game
