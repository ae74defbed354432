#pragma once
// The rig's touch input: five widgets queried every frame, their results handed to the view
// controller (aim, move, jump) and to the rifle selection (fire, scope toggle); the aim, fire
// and zoom widgets are drawn in the GUI pass as "touchAim", "touchShoot" and "touchZoom".

#include "platform/scene/registry.h"
#include "sniper/FPSController.h"
#include "sniper/GunHanddle.h"
#include "sniper/TouchScreenVal.h"

namespace game {

class FPSInputController : public platform::Component {
  public:
    platform::Ref<GunHanddle> gunHanddle;
    platform::Ref<FPSController> FPSmotor;
    TouchScreenVal touchMove;
    TouchScreenVal touchAim;
    TouchScreenVal touchShoot;
    TouchScreenVal touchZoom;
    TouchScreenVal touchJump;
    float TouchSensMult = 0.05f;

    static void describe(platform::Fields<FPSInputController>& f);
    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onGui() override;
};

} // namespace game
