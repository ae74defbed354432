#pragma once
// How the car-ride levels present a result inside the level, on the screen GUI: the result
// picture, the headline and reason, the player's car frozen, and the result buttons revealed.
// The death scripts, vehicle scripts and end volumes all show their verdict through it.

#include "core/HomeNextButtonsEnabling.h"
#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "ui/EnablingGUITextsReason.h"

#include <string>

namespace game {

struct LevelResult {
    platform::Ref<platform::GUITexture> texture; // hidden until now
    platform::Ref<EnablingGUITextsReason> headlineScript;
    std::string headline;
    platform::Ref<EnablingGUITextsReason> reasonScript;
    std::string reason;
    platform::Ref<platform::Entity> vehicle; // the player's car, with a Rigidbody
    bool success = false;
    bool playSuccessSound = false;
    platform::Ref<HomeNextButtonsEnabling> buttons;
};

// Shows `result` now. The buttons' reveal runs as a timed sequence of `caller`'s entity, so it
// ends with that entity. A success also stores the next mission to brief.
void showLevelResult(platform::Component& caller, const LevelResult& result);

// The mission after `mission`, wrapping to the first after the last.
int nextMission(int mission);

} // namespace game
