#pragma once
// The previous-target button of the car-ride levels: steps back through the next-target
// button's list, never below its first entry, and points the target camera and the view at
// the chosen one.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"
#include "platform/smooth_look_at.h"
#include "sniper/NextTargetButton.h"
#include "sniper/SmoothLookAtTarget.h"

namespace game {

class PreviousTargetButton : public platform::Component {
  public:
    platform::Ref<SmoothLookAtTarget> SmoothLookAtTargetScript;
    platform::Ref<platform::SmoothLookAt> ViewLookAtScript;
    platform::Ref<NextTargetButton> NextTargetButtonScript;
    platform::Picture textureNormal;
    platform::Picture textureGlow;

    static void describe(platform::Fields<PreviousTargetButton>& f);
    void onFirstFrame() override;
    void onPointerPress() override;
    void onPointerRelease() override;

  private:
    platform::GUITexture& texture() const;
};

} // namespace game
