#pragma once
// A view script without input: holds its entity at the rest rotation plus a decaying pitch
// kick set through Stun.

#include "platform/scene/registry.h"

namespace game {

class MouseLooking : public platform::Component {
  public:
    float sensitivityX = 15;
    float sensitivityY = 15;
    float minimumX = -360;
    float maximumX = 360;
    float minimumY = -60;
    float maximumY = 60;
    float delayMouse = 3;
    float noiseX = 0.1f;
    float noiseY = 0.1f;
    bool Noise = false;
    float rotationX = 0;
    float rotationY = 0;
    float rotationXtemp = 0;
    float rotationYtemp = 0;
    platform::Quat originalRotation{1, 0, 0, 0};
    float noisedeltaX = 0;
    float noisedeltaY = 0;
    float stunY = 0;
    float breathHolderValtarget = 1;
    float breathHolderVal = 1;

    static void describe(platform::Fields<MouseLooking>& f);
    void onFirstFrame() override;
    void onFrame() override;

    void Holdbreath(float val) { breathHolderValtarget = val; }
    void Stun(float val) { stunY = val; }
    static float ClampAngle(float angle, float min, float max);
};

} // namespace game
