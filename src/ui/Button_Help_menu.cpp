/*
 * Writes five strings from ConstantStrings into the linked texts; nothing here refreshes them if
 * the strings change later.
 */
#include "ui/Button_Help_menu.h"

#include "localisation/ConstantStrings.h"

namespace game {

void Button_Help_menu::onFirstFrame() {
    GUIText_Help->text = ConstantStrings::Help_Screen;
    GUIText_Comeout->text = ConstantStrings::ComeOut;
    GUIText_Shoot->text = ConstantStrings::Shoot;
    GUIText_NextTarget->text = ConstantStrings::NextTarget;
    GUIText_PreviousTarget->text = ConstantStrings::PreviousTarget;
}

} // namespace game
