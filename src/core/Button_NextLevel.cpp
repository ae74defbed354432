/*
 * Advances the mission number in memory and opens "Story_Target"; nothing is written to the stored
 * settings here.
 */
#include "core/Button_NextLevel.h"

#include "localisation/ConstantStrings.h"
#include "missions/MissionStringSelection.h"
#include "platform/prefs.h"
#include "platform/scene/scenes.h"

namespace game {

void Button_NextLevel::describe(platform::Fields<Button_NextLevel>& f) {
    describeGlow(f);
    f.field("LoadingScreen", &Button_NextLevel::LoadingScreen)
        .field("LoadingGUIText", &Button_NextLevel::LoadingGUIText);
}

void Button_NextLevel::onFirstFrame() {
    // The base call remembers the button's own picture as the normal one; without it, release
    // would show whatever textureNormal held before.
    NavigationButton::onFirstFrame();
    LoadingGUIText->text = ConstantStrings::Loading_Text;
}

void Button_NextLevel::act() {
    LoadingScreen->setEnabled(true);
    LoadingGUIText->setEnabled(true);
    // Past the last mission the briefing falls back to the stored mission.
    MissionStringSelection::LevelSelection =
        platform::nextCount(MissionStringSelection::LevelSelection);
    platform::scenes::load("Story_Target");
}

} // namespace game
