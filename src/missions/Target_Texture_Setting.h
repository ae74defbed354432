#pragma once
// Shows the current mission's target picture in the briefing, once.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class Target_Texture_Setting : public platform::Component {
  public:
    // Element 0 is mission 1's target, element 24 mission 25's.
    std::vector<platform::Picture> Target_Texture_Array;
    platform::Ref<platform::GUITexture> Target_GUITexture;

    static void describe(platform::Fields<Target_Texture_Setting>& f) {
        f.field("Target_Texture_Array", &Target_Texture_Setting::Target_Texture_Array)
            .field("Target_GUITexture", &Target_Texture_Setting::Target_GUITexture);
    }
    void onFirstFrame() override;
};

} // namespace game
