// Mission 21, the corrupt leader speaking to a crowd outside his house: every way it can end
// (the shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the speech as
// the level stages it: the crowd turned to the lectern and the leader to the crowd whatever
// the seed, everyone staying where they stand once the first shot is heard, and only the
// leader counted as a target.

#include "support/level_people.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// One shot decides each ending.
INSTANTIATE_TEST_SUITE_P(Mission21, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission21-win", 21, Win, 3.6},
                             {"mission21-innocent", 21, Innocent, 3.6},
                             {"mission21-timeup", 21, TimeUp, 30},
                         })),
                         testing_support::SeededName{});

using platform::Vec3;
using testing_support::Post;

const Vec3 kLectern{0, 0, 17.4f};
const Vec3 kAvenue{0, 0, 0};

// Who stands where in the speech: the leader, the one target, faces the crowd; his bodyguards
// look out to either side, rifles ready; the crowd faces the lectern. Everyone but the leader
// is an innocent: any death counts towards the one kill, so an untagged bodyguard shot first
// would win the mission.
std::vector<Post> posts() {
    std::vector<Post> out{{"Politician", "Target", kAvenue, false},
                          {"Bodyguard1", "Innocent", {-8, 0, 0}, true},
                          {"Bodyguard2", "Innocent", {8, 0, 0}, true}};
    for (int i = 1; i <= 14; ++i)
        out.push_back({"Listener" + std::to_string(i), "Innocent", kLectern, false});
    return out;
}

class Mission21Speech : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission21"); }
};

TEST_P(Mission21Speech, TheLeaderIsTheOneTargetAndTheCrowdInnocent) {
    expectTargetsCounted(posts());
}

TEST_P(Mission21Speech, EveryoneFacesTheSpeechAndStaysPutAfterTheShot) {
    expectPostsHeldThroughTheAlert(posts());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission21Speech,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
