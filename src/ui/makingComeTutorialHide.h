#pragma once
// Kept so that scenes naming it still load; it has no behaviour.

#include "platform/scene/registry.h"

namespace game {

class makingComeTutorialHide : public platform::Component {
  public:
    ~makingComeTutorialHide() override;
};

} // namespace game
