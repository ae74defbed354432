#pragma once
// Starts a person's clip on the first frame, shows the marker arrow over the person while the
// target camera aims at it (until its death zoom), and plays its escape clip after the first
// shot of the fire button.

#include "actors/AnimationController.h"
#include "actors/PersonDeath.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"
#include "sniper/SmoothLookAtTarget.h"

namespace game {

class DefaultPlayAnimation : public platform::Component {
  public:
    static constexpr double kAlertClearSeconds = 0.2;

    platform::Ref<platform::Entity> person;
    platform::Ref<platform::Entity> TargetCube; // stands for this person in the selection
    platform::Ref<AnimationController> AnimationControllerScript;
    platform::Ref<SmoothLookAtTarget> SmoothLookAtTargetScript;
    platform::Ref<PersonDeath> DieANimationPlayScript;
    bool ArrowEnabling = true;
    platform::Ref<platform::Entity> ArrowEnablingEntity;
    bool RunningSpeedAnimation = false;
    int AnimationSelection = 0;
    bool FlagForLevel22 = true; // react to the class-wide first-shot alert
    float runningSpeed = 0.5f;

    static void describe(platform::Fields<DefaultPlayAnimation>& f);
    void onFirstFrame() override;
    void onFrame() override;

    void afterFirstBulletShoot();
    platform::Task delay();
};

} // namespace game
