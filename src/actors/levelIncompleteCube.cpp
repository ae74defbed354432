/*
 * Turns the arrival of the "ChangeFOV" collider into a failed mission unless targetsDown says the
 * work is done. The verdict is read from DieAnimationPlay's class-wide state at the moment of
 * entry, and the result goes to showLevelResult as one filled-in record.
 */
#include "actors/levelIncompleteCube.h"

#include "actors/LevelResultDisplay.h"
#include "localisation/ConstantStrings.h"
#include "platform/physics/physics.h"
#include "platform/scene/entity.h"

namespace game {

void levelIncompleteCube::describe(platform::Fields<levelIncompleteCube>& f) {
    f.field("CarEntity", &levelIncompleteCube::CarEntity)
        .field("levelIncompleteTexture", &levelIncompleteCube::levelIncompleteTexture)
        .field("DieAnimationPlayScript", &levelIncompleteCube::DieAnimationPlayScript)
        .field("EnablingGUITextsReasonScript", &levelIncompleteCube::EnablingGUITextsReasonScript)
        .field("MissionGUITextScript", &levelIncompleteCube::MissionGUITextScript)
        .field("HomeNextButtonsEnabling", &levelIncompleteCube::HomeNextButtonsEnabling)
        .field("MissionFail", &levelIncompleteCube::MissionFail);
}

void levelIncompleteCube::onFirstFrame() {
    // Replaces any text the scene data gave.
    MissionFail = ConstantStrings::Mission_Failed;
}

bool levelIncompleteCube::targetsDown() {
    // A count of 0 with the flag clear passes; 1 or -1 fails, and so does 0 with
    // innocentPersonFlag set. The count DieAnimationPoilice keeps is not consulted.
    return DieAnimationPlay::personDieNumber == 0 && !DieAnimationPlay::innocentPersonFlag;
}

void levelIncompleteCube::onTriggerEnter(platform::Collider& other) {
    if (!other.entity().compareTag("ChangeFOV") || targetsDown())
        return;
    LevelResult escaped;
    escaped.texture = levelIncompleteTexture;
    escaped.headlineScript = MissionGUITextScript;
    escaped.headline = MissionFail;
    escaped.reasonScript = EnablingGUITextsReasonScript;
    escaped.reason = ConstantStrings::Mission_Target_Escaped;
    escaped.vehicle = CarEntity;
    escaped.buttons = HomeNextButtonsEnabling;
    showLevelResult(*this, escaped);
}

} // namespace game
