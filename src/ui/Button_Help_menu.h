/*
 * Holds references to five GUI texts, which describe exposes to scene data and onFirstFrame fills
 * with strings.
 */
#pragma once
// Fills the captions of the help page from the active language on its first frame.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

namespace game {

class Button_Help_menu : public platform::Component {
  public:
    // The scene must link all five, because onFirstFrame writes through each of them
    // unconditionally.
    platform::Ref<platform::GUIText> GUIText_Help;
    platform::Ref<platform::GUIText> GUIText_Comeout;
    platform::Ref<platform::GUIText> GUIText_Shoot;
    platform::Ref<platform::GUIText> GUIText_NextTarget;
    platform::Ref<platform::GUIText> GUIText_PreviousTarget;

    // The quoted names are the field names for scene data, so renaming a member should leave its
    // string as it is.
    static void describe(platform::Fields<Button_Help_menu>& f) {
        f.field("GUIText_Help", &Button_Help_menu::GUIText_Help)
            .field("GUIText_Comeout", &Button_Help_menu::GUIText_Comeout)
            .field("GUIText_Shoot", &Button_Help_menu::GUIText_Shoot)
            .field("GUIText_NextTarget", &Button_Help_menu::GUIText_NextTarget)
            .field("GUIText_PreviousTarget", &Button_Help_menu::GUIText_PreviousTarget);
    }

    void onFirstFrame() override;
};

} // namespace game
