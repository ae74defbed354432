#pragma once
// The scope's own touch widgets on the rig root, beside the five of `FPSInputController`:
// zoom in and zoom out step through the rifle's zoom levels (`GunHanddle.ZoomAdjust`), and a
// finger held on the breath widget steadies the sway (`GunHanddle.HoldBreath` 0 while held, 1
// again when let go). They are drawn, and heard, only while the scope is up, as
// "touchZoomIn", "touchZoomOut" and "touchHoldBreath". On the desktop the named input
// buttons "ZoomIn", "ZoomOut" and "HoldBreath" do the same.

#include "platform/scene/registry.h"
#include "sniper/GunHanddle.h"
#include "sniper/TouchScreenVal.h"

namespace game {

class ScopeControls : public platform::Component {
  public:
    platform::Ref<GunHanddle> gunHanddle; // found on the same entity when created
    TouchScreenVal touchZoomIn;
    TouchScreenVal touchZoomOut;
    TouchScreenVal touchHoldBreath;
    bool breathHeld = false;

    static void describe(platform::Fields<ScopeControls>& f);
    void onCreated() override;
    void onFrame() override;
    void onGui() override;

  private:
    // The selected rifle while its scope is up and it can be used, else nullptr.
    Gun* scopedGun() const;
    void holdBreath(bool held);
};

} // namespace game
