#pragma once
// The come-out button of the car-ride levels: the player steps out of the car to shoot. Its
// release shows the shooting controls (the fire button) and takes away itself and its hint, so
// that a shot is only fired once the zoom volume has brought the scene near.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <vector>

namespace game {

class ComeOutOfCar : public platform::Component {
  public:
    std::vector<platform::Ref<platform::GUITexture>> Controls; // shown on release
    std::vector<platform::Ref<platform::GUITexture>> Hide;     // hidden on release, besides itself

    static void describe(platform::Fields<ComeOutOfCar>& f) {
        f.field("Controls", &ComeOutOfCar::Controls).field("Hide", &ComeOutOfCar::Hide);
    }
    void onPointerPress() override;
    void onPointerRelease() override;
};

} // namespace game
