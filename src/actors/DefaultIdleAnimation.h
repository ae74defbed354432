#pragma once
// Starts a person's default clip on the level's first frame.

#include "platform/scene/registry.h"

namespace game {

class DefaultIdleAnimation : public platform::Component {
  public:
    platform::Ref<platform::Entity> IdlePerson;

    static void describe(platform::Fields<DefaultIdleAnimation>& f);
    void onFirstFrame() override;
};

} // namespace game
