#pragma once
// The rig's rifle selection: hands the view camera to every rifle, keeps one of them out and
// forwards the controls to it.

#include "platform/render/camera.h"
#include "platform/scene/registry.h"
#include "sniper/Gun.h"

#include <vector>

namespace game {

class GunHanddle : public platform::Component {
  public:
    platform::Ref<platform::Camera> FPScamera;
    std::vector<platform::Ref<Gun>> Guns; // empty: every rifle under the rig
    int GunIndex = 0;
    platform::Ref<Gun> CurrentGun;

    static void describe(platform::Fields<GunHanddle>& f);
    void onFirstFrame() override;

    void Zoom();
    void Reload();
    void ZoomAdjust(int delta);
    void OffsetAdjust(platform::Vec2 delta);
    void Shoot();
    void HoldBreath(int noiseMult);
    // Puts every rifle away and takes out the one at `index` (if there is one); nothing
    // while the view camera is off.
    void SwitchGun(int index);
    // The next rifle, round to the first after the last.
    void SwitchGun();
};

} // namespace game
