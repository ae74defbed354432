#pragma once
// The rewarded-video handler. It registers here when it is created; until a scene carries
// one, no progression events are sent (they are tied to the advertising session).

#include "platform/scene/registry.h"

namespace game {

class MobileAdsHandler : public platform::Component {
  public:
    static inline platform::Ref<MobileAdsHandler> instance;
};

} // namespace game
