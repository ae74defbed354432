#pragma once
// The launch scene moves on to the home scene one second after it starts.

#include "platform/scene/registry.h"

namespace game {

class MainScreen : public platform::Component {
  public:
    void onFirstFrame() override;

  private:
    platform::Task moveOn();
};

} // namespace game
