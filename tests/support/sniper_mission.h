#pragma once
// The end-to-end suite every sniper mission shares: each playthrough of a level, played from
// the level itself under three seeds, checked for the ending it names (log lines, the result
// screen, stored progress, the briefing it leads to). The checks live in
// tests/e2e_sniper_mission_test.cpp; a mission's own test file instantiates them with its
// table of playthroughs:
//
//     INSTANTIATE_TEST_SUITE_P(Mission09, SniperMission,
//                              ::testing::ValuesIn(sniperPlays({{"mission09-win", 9, Win, 10.2},
//                                                               ...})),
//                              SeededName{});

#include "playthroughs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

enum class SniperEnding { Win, Innocent, TimeUp };

struct SniperPlaythrough {
    std::string name; // the timeline: "mission09-win"
    int mission;
    SniperEnding ending;
    // When the ending is decided: for a time-up the level's limit (it starts then), else the
    // time of the deciding shot in the timeline (it starts after it).
    double decidedAt;
};

using SniperPlay = Seeded<SniperPlaythrough>;

inline std::vector<SniperPlay> sniperPlays(const std::vector<SniperPlaythrough>& table) {
    return withSeeds(table);
}

// Each play's game runs once, when a test first asks for it. The timelines dump the screen
// three times: with the scope up before the ending, on the result, and on the briefing its
// button leads to.
class SniperMission : public ::testing::TestWithParam<SniperPlay> {
  protected:
    static void TearDownTestSuite() { runs_.clear(); }
    static const SniperPlaythrough& play() { return GetParam().playthrough; }
    static const GameRun& run() {
        return playLevel(runs_, play().mission, play().name, GetParam().seed);
    }

    static inline RunCache runs_{"sniper-mission"};
};

} // namespace testing_support
