// Mission 9, the racketeer couple at their street cafe: every way it can end (the shared
// sniper-mission checks, tests/e2e_sniper_mission_test.cpp).

#include "support/sniper_mission.h"

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win takes two shots, 6.6 s apart: the first kill alone does not end the mission.
INSTANTIATE_TEST_SUITE_P(Mission09, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission09-win", 9, Win, 10.2},
                             {"mission09-innocent", 9, Innocent, 3.6},
                             {"mission09-timeup", 9, TimeUp, 40},
                         })),
                         testing_support::SeededName{});
} // namespace
