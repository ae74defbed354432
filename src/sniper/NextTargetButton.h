#pragma once
// The next-target button of the car-ride levels: steps forward through its list of targets
// and points the target camera and the view at the chosen one. The previous-target button
// shares its list and index.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/smooth_look_at.h"
#include "sniper/SmoothLookAtTarget.h"

#include <vector>

namespace game {

class NextTargetButton : public platform::Component {
  public:
    platform::Ref<SmoothLookAtTarget> SmoothLookAtTargetScript;
    platform::Ref<platform::SmoothLookAt> ViewLookAtScript;
    std::vector<platform::Ref<platform::Entity>> PersonTargets;
    int TargetedPerson = 0;
    platform::Picture textureNormal;
    platform::Picture textureGlow;

    static void describe(platform::Fields<NextTargetButton>& f);
    void onFirstFrame() override;
    void onPointerPress() override;
    void onPointerRelease() override;

    // Points the target camera and the view at entry `index` of `targets`; an index outside
    // the list changes nothing.
    static void aim(SmoothLookAtTarget& camera, platform::SmoothLookAt& view,
                    const std::vector<platform::Ref<platform::Entity>>& targets, int index);

  private:
    platform::GUITexture& texture() const;
};

} // namespace game
