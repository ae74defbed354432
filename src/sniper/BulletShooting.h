#pragma once
// The screen fire button of the car-ride levels: each press copies the level's bullet
// template at the spawn point and pushes it along the spawn point's forward axis for one
// physics step; the first completed shot raises the two first-shot alerts.

#include "platform/gui/legacy.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/registry.h"
#include "platform/tasks.h"

#include <vector>

namespace game {

class BulletShooting : public platform::Component {
  public:
    // The push: newtons for one physics step.
    static constexpr float kShotForce = 50000;
    // How long the muzzle flash shows, in game seconds.
    static constexpr float kFlashSeconds = 0.01f;

    platform::Ref<platform::Entity> bulletShootingPoint;
    platform::Template bulletTemplate;
    platform::Ref<platform::MeshRenderer> bulletFireTexture;
    // First-shot alert of the level: set by the first shot of a fire button, cleared by the
    // first script that reacts to it.
    static inline bool bulletShootAlert = false;
    // This button's own first-shot alert, read and cleared by the runners that wait on it.
    bool bulletShootAlert2 = false;
    // This button has not raised the alerts yet.
    bool bulletShootFlag = true;
    // Entry 0 shows while pressed, entry 1 at rest.
    std::vector<platform::Picture> texturGlowNormal;

    static void describe(platform::Fields<BulletShooting>& f);
    void onFirstFrame() override;
    void onPointerPress() override;
    void onPointerRelease() override;

  private:
    platform::Task Shoot();
    // Shows entry `index` of texturGlowNormal on the button's GUI texture.
    void showPicture(std::size_t index) const;
};

} // namespace game
