#pragma once
// The death script of the people of the car-ride levels: counts the required kills down to
// success and fails the mission on an innocent.

#include "actors/PersonDeath.h"

namespace game {

class DieAnimationPlay : public PersonDeath {
  public:
    // Required deaths still outstanding in the level; kept across levels until the next
    // level's death scripts start.
    static inline int personDieNumber = 0;
    // True until the required deaths are complete.
    static inline bool innocentPersonFlag = true;

    static void describe(platform::Fields<DieAnimationPlay>& f) { describeDeath(f, false); }

  protected:
    int& remainingKills() override { return personDieNumber; }
    bool& collecting() override { return innocentPersonFlag; }
    bool playsDeathSound() const override { return true; }
    // A failure already on screen keeps the success away.
    bool showsSuccess() const override { return !DieLevelIncomplete->enabled(); }
    bool playsSuccessSound() const override { return true; }
};

} // namespace game
