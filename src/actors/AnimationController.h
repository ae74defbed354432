#pragma once
// A person's pose selector: the other people scripts switch the model's clip through it.

#include "platform/scene/registry.h"

#include <array>

namespace game {

class AnimationController : public platform::Component {
  public:
    // Clips by index, as the people's models name them.
    static constexpr std::array<const char*, 9> kClips{
        "running", "neeldown_handsback",      "neeldown_hands up", "fulldown_onland",
        "handsup", "police gun gng to shoot", "gun_shooting idle", "surrender",
        "jogging"};
    static constexpr float kFadeSeconds = 0.3f;

    platform::Ref<platform::Entity> animate; // carries the person's Animation
    int i = 0;

    static void describe(platform::Fields<AnimationController>& f);

    // Cross-fades to clip `index` of kClips; any other index does nothing.
    void EscapeAnimations(int index);
};

} // namespace game
