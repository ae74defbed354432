// Mission 13, the loan shark's two mobsters in a backyard: every way it can end (the shared
// sniper-mission checks, tests/e2e_sniper_mission_test.cpp). The innocent ending drops one
// mobster first and then shoots the seated client in the head: a head shot on an innocent
// fails the mission, where as a plain head hit it would have been counted as the last kill.
//
// Its timelines dump the screen at 10.0 s (the scope up), after the ending and on the briefing.

#include "support/sniper_mission.h"

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win takes two shots, 6.6 s apart: the first kill alone does not end the mission.
INSTANTIATE_TEST_SUITE_P(Mission13, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission13-win", 13, Win, 10.2},
                             {"mission13-innocent", 13, Innocent, 10.2},
                             {"mission13-timeup", 13, TimeUp, 30},
                         })),
                         testing_support::SeededName{});
} // namespace
