#pragma once
// The carousel's drag area: a pan drags the row, and a release flings it on (inertia) when it
// was fast enough, else snaps it to the nearest card.

#include "platform/gestures.h"

namespace game {

class DetectSimplePan : public platform::Component {
  public:
    float Threshold = 0.1f; // release speed, local units per update, that starts inertia

    static void describe(platform::Fields<DetectSimplePan>& f) {
        f.field("Threshold", &DetectSimplePan::Threshold).atLeast(0);
    }
    void onActivated() override;
    void onDeactivated() override;

  private:
    void stateChanged(platform::GestureState state);

    platform::Ref<platform::PanGesture> pan_;
    int subscription_ = 0;
};

} // namespace game
