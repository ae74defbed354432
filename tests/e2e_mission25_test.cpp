// Mission 25, the three security men at the bank's entrance at night: every way it can end
// (the shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the guards as the
// level sets them: the three are the targets the mission counts, and at the first shot they
// raise their rifles, fire and hold their ground, whatever the seed.

#include "support/level_people.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// Three kills win, the third shot at 18.5 s; one shot at the cleaner fails.
INSTANTIATE_TEST_SUITE_P(Mission25, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission25-win", 25, Win, 18.5},
                             {"mission25-innocent", 25, Innocent, 4.0},
                             {"mission25-timeup", 25, TimeUp, 45},
                         })),
                         testing_support::SeededName{});

using testing_support::Post;

// Everyone at the entrance, and the point they face.
const std::vector<Post> kPosts{
    {"SecurityLead", "Target", {0, 0, 0}, true},
    {"SecurityWest", "Target", {-8, 0, 0}, true},
    {"SecurityBooth", "Target", {12.6f, 0, 0}, true},
    {"Cleaner", "Innocent", {3, 0, 20}, false},
};

class Mission25Guards : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission25"); }
};

TEST_P(Mission25Guards, TheSecurityMenAreTheTargetsTheMissionCounts) {
    expectTargetsCounted(kPosts);
}

TEST_P(Mission25Guards, AtTheFirstShotTheyFireAndHoldTheirGround) {
    expectPostsHeldThroughTheAlert(kPosts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission25Guards,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
