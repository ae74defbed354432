#pragma once
// A person who stays put until the player's first shot, then runs to an exit point, stepping
// every physics step, where it vanishes or kneels.

#include "actors/Runner.h"

namespace game {

class runningTowardsPoint : public Runner {
  public:
    static void describe(platform::Fields<runningTowardsPoint>& f) { describeRunner(f); }
    void onPhysicsStep() override { Run(); }
};

} // namespace game
