#pragma once
// The target camera of the car-ride levels: it holds the selected target, keeps the bullet
// spawn point turned towards it in every late frame and keeps the player's character seated.

#include "platform/scene/registry.h"
#include "sniper/SpawnPointLookAt.h"

namespace game {

class SmoothLookAtTarget : public platform::Component {
  public:
    static constexpr const char* kSittingClip = "SITTING";
    static constexpr float kSitFadeSeconds = 0.3f;

    // The selected target; the buttons, the target-selection volumes and the highway car
    // change it.
    platform::Ref<platform::Entity> target;
    // Seated mode; when false the entity itself faces the target.
    bool smooth = true;
    platform::Ref<platform::Entity> characterTransform;
    platform::Ref<SpawnPointLookAt> SpawnPointLookAtScript;

    static void describe(platform::Fields<SmoothLookAtTarget>& f);
    void onFirstFrame() override;
    void onLateFrame() override;
};

} // namespace game
