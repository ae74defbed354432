#include "actors/LevelResultDisplay.h"

#include "core/pauseScript.h"
#include "missions/MissionStringSelection.h"
#include "platform/physics/physics.h"
#include "platform/prefs.h"
#include "platform/scene/entity.h"
#include "ui/AudioController.h"
#include "ui/ConstantAudio.h"

namespace game {

namespace {
constexpr int kLastMission = 25;
}

int nextMission(int mission) {
    const int next = platform::nextCount(mission);
    return next <= kLastMission ? next : 1;
}

void showLevelResult(platform::Component& caller, const LevelResult& result) {
    result.texture->setEnabled(true);
    pauseScript::OnMissionEndedIn(caller.entity().world());
    if (result.playSuccessSound)
        AudioController::play(ConstantAudio::MISSION_ACCOMPLISHED);
    auto* body = result.vehicle->getComponent<platform::Rigidbody>();
    if (!body)
        throw platform::MissingReference(result.vehicle->path() +
                                         " has no Rigidbody to stop at the level's result");
    body->isKinematic = true;
    result.headlineScript->GettingGUITextParameter(result.headline);
    result.reasonScript->GettingGUITextParameter(result.reason);
    // The next-level button briefs whatever is stored, so a success has to store the next
    // mission; the current number stays as it is for the buttons' unlock.
    if (result.success)
        platform::prefs::setInt("LevelSelectionValue",
                                nextMission(MissionStringSelection::LevelSelection));
    caller.startSequence(result.buttons->EnablingButtons(result.success));
}

} // namespace game
