#pragma once
// The end volume of a car ride: when the player's car ("ChangeFOV") arrives while the level's
// required people are not all down, the target has escaped and the mission fails.

#include "actors/DieAnimationPlay.h"
#include "core/HomeNextButtonsEnabling.h"
#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "ui/EnablingGUITextsReason.h"

#include <string>

namespace game {

class levelIncompleteCube : public platform::Component {
  public:
    platform::Ref<platform::Entity> CarEntity;
    platform::Ref<platform::GUITexture> levelIncompleteTexture;
    platform::Ref<DieAnimationPlay> DieAnimationPlayScript;             // scene data only
    platform::Ref<EnablingGUITextsReason> EnablingGUITextsReasonScript; // the reason
    platform::Ref<EnablingGUITextsReason> MissionGUITextScript;         // the headline
    platform::Ref<game::HomeNextButtonsEnabling> HomeNextButtonsEnabling;
    std::string MissionFail;

    static void describe(platform::Fields<levelIncompleteCube>& f);
    void onFirstFrame() override;
    void onTriggerEnter(platform::Collider& other) override;

    // The people's verdict as the death scripts left it; a count below zero is not done.
    static bool targetsDown();
};

} // namespace game
