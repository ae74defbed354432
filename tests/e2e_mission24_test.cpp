// Mission 24, the Robert brothers outside their gambling den at night: every way it can end
// (the shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the people as
// the level sets them. "Kill them both" makes the two brothers the only targets: their
// bodyguards and the doorman carry innocents' zones, so a hit on one fails the mission (an
// untagged bodyguard's death would count as one of the two kills and let one brother live
// through a win). At the first shot the bodyguards raise their rifles, fire and hold their
// ground; everyone at the carpet stays put, and the passers-by walk on away from it.

#include "support/level_people.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <map>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win takes two shots, 6.6 s apart; one shot at a bodyguard fails.
INSTANTIATE_TEST_SUITE_P(Mission24, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission24-win", 24, Win, 10.2},
                             {"mission24-innocent", 24, Innocent, 3.6},
                             {"mission24-timeup", 24, TimeUp, 35},
                         })),
                         testing_support::SeededName{});

using platform::Vec3;
using testing_support::Post;

// Everyone at the carpet: the brothers face each other's way across it, the bodyguards look
// out to either side with their rifles, the doorman faces the door's way.
const std::vector<Post> kPosts{
    {"RobertBrother", "Target", {3, 0, 5}, false}, {"RobertBrother2", "Target", {-3, 0, 5}, false},
    {"Bodyguard1", "Innocent", {-6, 0, -6}, true}, {"Bodyguard2", "Innocent", {12, 0, -8}, true},
    {"Doorman", "Innocent", {1.9f, 0, 0}, false},
};
const std::vector<std::string> kPassersBy{"Passerby1", "Passerby2", "Passerby3"};
const Vec3 kCarpet{0, 0, 8.6f};

class Mission24People : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission24"); }

    float fromCarpet(const std::string& who) {
        Vec3 at = person(who).position() - kCarpet;
        at.y = 0;
        return glm::length(at);
    }
};

TEST_P(Mission24People, TheBrothersAreTheOnlyTargetsTheMissionCounts) {
    std::vector<Post> everyone = kPosts;
    for (const auto& name : kPassersBy)
        everyone.push_back({name, "Innocent", {}, false});
    expectTargetsCounted(everyone);
}

TEST_P(Mission24People, AtTheFirstShotTheGuardsFireTheCarpetHoldsAndPassersByWalkOn) {
    std::map<std::string, float> away;
    for (const auto& name : kPassersBy)
        away[name] = fromCarpet(name);
    std::map<std::string, Vec3> at;
    for (const auto& post : kPosts)
        at[post.name] = person(post.name).position();
    expectPostsHeldThroughTheAlert(kPosts);
    run(26);
    // The carpet still holds half a minute on, when the passers-by are well away.
    for (const auto& post : kPosts)
        EXPECT_LT(glm::distance(person(post.name).position(), at[post.name]), 0.05f) << post.name;
    for (const auto& name : kPassersBy)
        EXPECT_GT(fromCarpet(name), away[name] + 20) << name << " did not walk away";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission24People,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
