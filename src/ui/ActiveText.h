#pragma once
// Fills its entity's GUI text with one of the active texts, by key, when the level starts, so
// that captions placed in a scene speak the player's language. Whether the caption shows is
// left to the scripts that enable it.

#include "platform/scene/registry.h"

#include <string>

namespace game {

class ActiveText : public platform::Component {
  public:
    std::string key; // a key of the active text set ("Tap_to_Shoot")

    static void describe(platform::Fields<ActiveText>& f) { f.field("key", &ActiveText::key); }
    void onCreated() override;
};

} // namespace game
