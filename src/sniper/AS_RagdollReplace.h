#pragma once
// The marker of a corpse: the point of it that the bullet camera looks at.

#include "platform/scene/registry.h"

namespace game {

class AS_RagdollReplace : public platform::Component {
  public:
    platform::Ref<platform::Entity> LootAtObject; // the corpse's root entity when unset

    static void describe(platform::Fields<AS_RagdollReplace>& f) {
        f.field("LootAtObject", &AS_RagdollReplace::LootAtObject);
    }
    void onFirstFrame() override;
};

} // namespace game
