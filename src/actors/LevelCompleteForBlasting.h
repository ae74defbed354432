#pragma once
// The end volume of the blast levels: when the player's car ("ChangeFOV") arrives, the blast
// verdict decides the mission; a blast never set off fails it.

#include "actors/OnParticleCollision.h"
#include "core/HomeNextButtonsEnabling.h"
#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "ui/EnablingGUITextsReason.h"

#include <string>

namespace game {

class LevelCompleteForBlasting : public platform::Component {
  public:
    platform::Ref<game::OnParticleCollision> OnParticleCollisionScript;
    platform::Ref<platform::GUITexture> levelCompleteTexture;
    platform::Ref<platform::GUITexture> levelInCompleteTexture;
    platform::Ref<platform::Entity> StopCar;
    platform::Ref<game::EnablingGUITextsReason> ReasonForKilledGUIText; // the reason
    platform::Ref<game::EnablingGUITextsReason> EnablingGUITextsReason; // the headline
    platform::Ref<game::HomeNextButtonsEnabling> HomeNextButtonsEnabling;
    std::string MissionComplete;
    std::string MissionFail;

    static void describe(platform::Fields<LevelCompleteForBlasting>& f);
    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;
};

} // namespace game
