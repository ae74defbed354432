#pragma once
// Removes its entity a fixed time after it is created (blood and other passing effects).

#include "platform/scene/registry.h"

namespace game {

class killMeOverTime : public platform::Component {
  public:
    static constexpr double kLifeSeconds = 3;
    void onCreated() override;
};

} // namespace game
