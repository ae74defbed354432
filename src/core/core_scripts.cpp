/*
 * Ties each concrete game-flow script to the name by which scene data asks for it. The shared
 * bases GlowButton and NavigationButton are left out, since they serve only as parents of the
 * buttons listed here.
 */
#include "core/core_scripts.h"

#include "core/Button_Help_load.h"
#include "core/Button_Home.h"
#include "core/Button_NextLevel.h"
#include "core/Button_Retry.h"
#include "core/CheckEssential.h"
#include "core/Constant_Init.h"
#include "core/Help_Back_Button.h"
#include "core/HomeNextButtonsEnabling.h"
#include "core/Launch_RateUs_FirstScreen.h"
#include "core/MainScreen.h"
#include "core/MissionTexts.h"
#include "core/NewUIManager.h"
#include "core/NextLevleButton_Special.h"
#include "core/PlayerPref_DeleteKeys.h"
#include "core/StaticVariables.h"
#include "core/To_Load_Scene.h"
#include "core/missionStatusCheck.h"
#include "core/pauseScript.h"
#include "core/resumeButtonMain.h"

namespace game {

// Each string must match the scene data letter for letter, including spellings such as
// "NextLevleButton_Special", so renaming a class must not change its string.
// Launch_RateUs_FirstScreen and MissionTexts have no behaviour but stay registered because scenes
// can name them.
void registerCoreScripts(platform::ComponentRegistry& r) {
    r.add<StaticVariables>("StaticVariables");
    r.add<Constant_Init>("Constant_Init");
    r.add<PlayerPref_DeleteKeys>("PlayerPref_DeleteKeys");
    r.add<CheckEssential>("CheckEssential");
    r.add<NewUIManager>("NewUIManager");
    r.add<MainScreen>("MainScreen");
    r.add<To_Load_Scene>("To_Load_Scene");
    r.add<Button_Help_load>("Button_Help_load");
    r.add<Help_Back_Button>("Help_Back_Button");
    r.add<Button_Home>("Button_Home");
    r.add<Launch_RateUs_FirstScreen>("Launch_RateUs_FirstScreen");
    r.add<missionStatusCheck>("missionStatusCheck");
    r.add<MissionTexts>("MissionTexts");
    r.add<HomeNextButtonsEnabling>("HomeNextButtonsEnabling");
    r.add<Button_NextLevel>("Button_NextLevel");
    r.add<Button_Retry>("Button_Retry");
    r.add<NextLevleButton_Special>("NextLevleButton_Special");
    r.add<pauseScript>("pauseScript");
    r.add<resumeButtonMain>("resumeButtonMain");
}

} // namespace game
