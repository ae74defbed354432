#pragma once
// The death script of the police levels' people: as DieAnimationPlay, with a count of its own,
// no death sound, and a success that shows whatever is on screen, without the jingle.

#include "actors/PersonDeath.h"

namespace game {

class DieAnimationPoilice : public PersonDeath {
  public:
    // Required deaths still outstanding in the level; kept across levels until the next
    // level's death scripts start.
    static inline int personDieNumber = 0;
    // True until the required deaths are complete.
    static inline bool innocentPersonFlag = true;

    static void describe(platform::Fields<DieAnimationPoilice>& f) { describeDeath(f, true); }

  protected:
    int& remainingKills() override { return personDieNumber; }
    bool& collecting() override { return innocentPersonFlag; }
    bool playsDeathSound() const override { return false; }
    bool showsSuccess() const override { return true; }
    bool playsSuccessSound() const override { return false; }
};

} // namespace game
