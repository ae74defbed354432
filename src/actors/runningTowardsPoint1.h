#pragma once
// A person who stays put until the player's first shot, then runs to an exit point, stepping
// every frame, where it vanishes or kneels.

#include "actors/Runner.h"

namespace game {

class runningTowardsPoint1 : public Runner {
  public:
    static void describe(platform::Fields<runningTowardsPoint1>& f) { describeRunner(f); }
    void onFrame() override { Run(); }
};

} // namespace game
