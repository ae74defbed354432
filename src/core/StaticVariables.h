#pragma once
// The current mission's two result sentences in the active language, set by the briefing and
// read by the in-level result screens. Empty until the first briefing.

#include "platform/scene/registry.h"

#include <string>

namespace game {

class StaticVariables : public platform::Component {
  public:
    static inline std::string Mission_Complete_Reason;
    static inline std::string Mission_Failed_Reason;
};

} // namespace game
