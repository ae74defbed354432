/*
 * Keeps a list of rifles that share one view camera and passes each control to CurrentGun.
 * onFirstFrame fills the list, gives every rifle the camera and its hip field of view, then takes
 * out the first. Switching puts all rifles away before activating one, so at most one is active
 * afterwards. Controls are ignored while there is no current rifle.
 */
#include "sniper/GunHanddle.h"

#include "platform/scene/entity.h"
#include "sniper/FPSController.h"

namespace game {

void GunHanddle::describe(platform::Fields<GunHanddle>& f) {
    // SwitchGun is overloaded, so the cast picks the version without arguments for the named
    // operation.
    f.field("FPScamera", &GunHanddle::FPScamera)
        .field("Guns", &GunHanddle::Guns)
        .field("GunIndex", &GunHanddle::GunIndex)
        .operation("Zoom", &GunHanddle::Zoom)
        .operation("Reload", &GunHanddle::Reload)
        .operation("Shoot", &GunHanddle::Shoot)
        .operation("ZoomAdjust", &GunHanddle::ZoomAdjust)
        .operation("OffsetAdjust", &GunHanddle::OffsetAdjust)
        .operation("HoldBreath", &GunHanddle::HoldBreath)
        .operation("SwitchGun", static_cast<void (GunHanddle::*)()>(&GunHanddle::SwitchGun));
}

void GunHanddle::onFirstFrame() {
    // A list set in the scene is kept as it is; the search runs only when there is none.
    if (Guns.empty())
        for (Gun* gun : entity().getComponentsInChildren<Gun>())
            Guns.emplace_back(gun);
    if (platform::Camera* camera = FPScamera.get())
        for (const auto& gun : Guns)
            if (Gun* g = gun.get()) {
                g->NormalCamera = camera;
                // Has to be set before SwitchGun below, because SetActive writes fovTemp into the
                // shared camera.
                g->fovTemp = camera->fieldOfView;
            }
    // Starts with the first rifle whatever GunIndex the scene holds.
    SwitchGun(0);
}

void GunHanddle::SwitchGun(int index) {
    if (const platform::Camera* camera = FPScamera.get(); camera && !camera->enabled())
        return;
    for (const auto& gun : Guns)
        if (Gun* g = gun.get())
            g->SetActive(false);
    // An index outside the list leaves all rifles inactive, while GunIndex and CurrentGun keep
    // their old values.
    if (index >= 0 && index < static_cast<int>(Guns.size())) {
        GunIndex = index;
        CurrentGun = Guns[static_cast<std::size_t>(index)];
        if (Gun* g = CurrentGun.get())
            g->SetActive(true);
    }
}

void GunHanddle::SwitchGun() {
    // With three rifles the index runs 0, 1, 2, 0. An empty list gives 0, which the other overload
    // rejects by its range test.
    const int next = GunIndex + 1;
    SwitchGun(next >= static_cast<int>(Guns.size()) ? 0 : next);
}

void GunHanddle::Zoom() {
    if (Gun* g = CurrentGun.get())
        g->Zoom();
}

void GunHanddle::Reload() {
    if (Gun* g = CurrentGun.get())
        g->Reload();
}

void GunHanddle::ZoomAdjust(int delta) {
    if (Gun* g = CurrentGun.get())
        g->ZoomDelta(delta);
}

void GunHanddle::OffsetAdjust(platform::Vec2 delta) {
    if (Gun* g = CurrentGun.get())
        g->OffsetAdjust(delta);
}

void GunHanddle::Shoot() {
    if (Gun* g = CurrentGun.get())
        g->Shoot();
}

void GunHanddle::HoldBreath(int noiseMult) {
    // Reaches the view controller through the current rifle, so without a rifle or its FPSmotor
    // the call does nothing.
    if (Gun* g = CurrentGun.get())
        if (FPSController* motor = g->FPSmotor.get())
            motor->breathHolderValtarget = static_cast<float>(noiseMult);
}

} // namespace game
