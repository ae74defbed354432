#pragma once
// Places one of the three localised tap captions at its spot of the 480 x 320 layout and shows
// it; any other text is ignored.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "ui/AdjustGUI.h"

#include <string_view>

namespace game {

class TapTutorialGUIText : public platform::Component {
  public:
    // The scene's layout adapter; it has removed itself by now but keeps its factors.
    platform::Ref<game::AdjustGUI> AdjustGUI;

    static void describe(platform::Fields<TapTutorialGUIText>& f) {
        f.field("AdjustGUI", &TapTutorialGUIText::AdjustGUI);
    }

    // Compared by exact content with the active texts only.
    void GUITextTapTutorial(std::string_view GettingText);
};

} // namespace game
