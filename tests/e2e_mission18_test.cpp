// Mission 18, the rival spy on a rooftop 300 m away: every way it can end (the shared
// sniper-mission checks, tests/e2e_sniper_mission_test.cpp). The shot needs the scope's full
// zoom; the innocent is the woman hanging out washing on a nearer roof below the line of fire.

#include "support/sniper_mission.h"

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

INSTANTIATE_TEST_SUITE_P(Mission18, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission18-win", 18, Win, 6.0},
                             {"mission18-innocent", 18, Innocent, 6.0},
                             {"mission18-timeup", 18, TimeUp, 30},
                         })),
                         testing_support::SeededName{});
} // namespace
