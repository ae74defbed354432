/*
 * Fills the component registry with the user interface scripts, pairing each class with a text
 * name spelled like the class, odd spellings included. It only adds entries; the scripts'
 * behaviour stays in their own classes.
 */
#include "ui/ui_scripts.h"

#include "platform/scene/registry.h"
#include "ui/ActiveText.h"
#include "ui/AdjustGUI.h"
#include "ui/AudioController.h"
#include "ui/ButtonPress.h"
#include "ui/ButtonTesting.h"
#include "ui/Button_Help_menu.h"
#include "ui/ComeOutOfCar.h"
#include "ui/EnablingGUITextsReason.h"
#include "ui/OvCanvasScaler.h"
#include "ui/RotaingLoadingCircle.h"
#include "ui/RotateCircle.h"
#include "ui/TapTutorialGUIText.h"
#include "ui/TouchHereScript.h"
#include "ui/TouchHereScriptLevel02.h"
#include "ui/ZoomingGUIButtons.h"
#include "ui/makingComeTutorialHide.h"

namespace game {

// Scenes refer to components by these strings, so a class can be renamed in code as long as its
// string stays as it is.
void registerUiScripts(platform::ComponentRegistry& r) {
    r.add<ButtonPress>("ButtonPress");
    r.add<ZoomingGUIButtons>("ZoomingGUIButtons");
    r.add<ButtonTesting>("ButtonTesting");
    r.add<AdjustGUI>("AdjustGUI");
    r.add<OvCanvasScaler>("OvCanvasScaler");
    r.add<RotateCircle>("RotateCircle");
    r.add<RotaingLoadingCircle>("RotaingLoadingCircle");
    r.add<AudioController>("AudioController");
    r.add<EnablingGUITextsReason>("EnablingGUITextsReason");
    r.add<TapTutorialGUIText>("TapTutorialGUIText");
    r.add<Button_Help_menu>("Button_Help_menu");
    // Removing this entry because the class does nothing would break the loading of scenes that
    // still name it.
    r.add<makingComeTutorialHide>("makingComeTutorialHide");
    r.add<TouchHereScript>("TouchHereScript");
    r.add<TouchHereScriptLevel02>("TouchHereScriptLevel02");
    r.add<ActiveText>("ActiveText");
    r.add<ComeOutOfCar>("ComeOutOfCar");
}

} // namespace game
