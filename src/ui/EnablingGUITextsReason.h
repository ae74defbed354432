#pragma once
// The text display that result screens, the pause screen and outcome volumes show their
// headlines and reasons through.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <string_view>

namespace game {

class EnablingGUITextsReason : public platform::Component {
  public:
    // Shows `GettingText` exactly as given (the empty text too) in this entity's GUI text.
    void GettingGUITextParameter(std::string_view GettingText);
};

} // namespace game
