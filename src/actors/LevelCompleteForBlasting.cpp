/*
 * Turns the state left by the blast's checks into the mission's result when the tagged car enters
 * the volume. It only reads the two flags of OnParticleCollision at that moment and does not wait
 * for a check still pending, so arriving before the first check has run counts as a failure. The
 * chosen picture, texts and sound go to showLevelResult, which presents them.
 */
#include "actors/LevelCompleteForBlasting.h"

#include "actors/LevelResultDisplay.h"
#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "platform/physics/physics.h"
#include "platform/scene/entity.h"

namespace game {

void LevelCompleteForBlasting::describe(platform::Fields<LevelCompleteForBlasting>& f) {
    using S = LevelCompleteForBlasting;
    f.field("OnParticleCollisionScript", &S::OnParticleCollisionScript)
        .field("levelCompleteTexture", &S::levelCompleteTexture)
        .field("levelInCompleteTexture", &S::levelInCompleteTexture)
        .field("StopCar", &S::StopCar)
        .field("ReasonForKilledGUIText", &S::ReasonForKilledGUIText)
        .field("EnablingGUITextsReason", &S::EnablingGUITextsReason)
        .field("HomeNextButtonsEnabling", &S::HomeNextButtonsEnabling)
        .field("MissionComplete", &S::MissionComplete)
        .field("MissionFail", &S::MissionFail);
}

void LevelCompleteForBlasting::onFirstFrame() {
    // Overwrites the scene's values for both headlines, so editing those fields in the level has
    // no effect.
    MissionComplete = ConstantStrings::Mission_Accomplished;
    MissionFail = ConstantStrings::Mission_Failed;
}

void LevelCompleteForBlasting::onTriggerEnter(platform::Collider& other) {
    if (!other.entity().compareTag("ChangeFOV"))
        return;
    const OnParticleCollision& blast = *OnParticleCollisionScript;
    // Needs one ragdoll found active and none found inactive. With two listed and one still
    // inactive at a check, checkingBlast is cleared but FlagForLevelLexture is set, so the mission
    // fails.
    const bool cleared = !blast.FlagForLevelLexture && !blast.checkingBlast;
    LevelResult result;
    result.texture = cleared ? levelCompleteTexture : levelInCompleteTexture;
    result.headlineScript = EnablingGUITextsReason;
    result.headline = cleared ? MissionComplete : MissionFail;
    result.reasonScript = ReasonForKilledGUIText;
    result.reason = cleared ? StaticVariables::Mission_Complete_Reason
                            : ConstantStrings::Mission_Target_Escaped;
    result.vehicle = StopCar;
    result.success = cleared;
    result.playSuccessSound = cleared;
    result.buttons = HomeNextButtonsEnabling;
    showLevelResult(*this, result);
}

} // namespace game
