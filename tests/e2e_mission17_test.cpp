// Mission 17, Greg Butler leaving the court: every way it can end (the shared sniper-mission
// checks, tests/e2e_sniper_mission_test.cpp). Butler's walk out of the door and down to his
// car is the path walker's (tests/people_test.cpp); the clock runs out as he gets in.

#include "support/sniper_mission.h"

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win is one shot as he comes down from the door towards the player; the innocent shot
// goes to a lawyer before he is out.
INSTANTIATE_TEST_SUITE_P(Mission17, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission17-win", 17, Win, 10.0},
                             {"mission17-innocent", 17, Innocent, 3.6},
                             {"mission17-timeup", 17, TimeUp, 27},
                         })),
                         testing_support::SeededName{});
} // namespace
