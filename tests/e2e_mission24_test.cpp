// Mission 24, the Robert brothers outside their gambling den at night: every way it can end
// (the shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the people as
// the level sets them. "Kill them both" makes the two brothers the only targets: their
// bodyguards and the doorman carry innocents' zones, so a hit on one fails the mission (an
// untagged bodyguard's death would count as one of the two kills and let one brother live
// through a win). At the first shot the bodyguards raise their rifles, fire and hold their
// ground; everyone at the carpet stays put, and the passers-by walk on away from it.

#include "core/missionStatusCheck.h"
#include "sniper/AS_BulletHiter.h"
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
using testing_support::degreesOff;

// Everyone at the carpet: the tag their hit zones carry, the point they face, and whether
// they carry a rifle that fires once the first shot is heard.
struct Post {
    std::string name;
    std::string tag;
    Vec3 facing;
    bool armed;
};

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

    bool firing(const std::string& who) {
        const platform::Entity* flash = person(who).find("Pelvis/Torso/GuardRifle/MuzzleFlash");
        return flash && flash->activeInHierarchy();
    }
    float fromCarpet(const std::string& who) {
        Vec3 at = person(who).position() - kCarpet;
        at.y = 0;
        return glm::length(at);
    }
};

TEST_P(Mission24People, TheBrothersAreTheOnlyTargetsTheMissionCounts) {
    int targets = 0;
    std::vector<std::string> everyone;
    for (const auto& post : kPosts)
        everyone.push_back(post.name);
    everyone.insert(everyone.end(), kPassersBy.begin(), kPassersBy.end());
    for (const auto& name : everyone) {
        const auto zones = person(name).getComponentsInChildren<game::AS_BulletHiter>();
        EXPECT_EQ(zones.size(), 7u) << name;
        const bool brother = name.starts_with("RobertBrother");
        for (const auto* zone : zones)
            EXPECT_EQ(zone->entity().tag(), brother ? "Target" : "Innocent")
                << name << " " << zone->entity().name();
        targets += brother;
    }
    const auto* status =
        t_.engine.world().findByName("MissionStatus")->getComponent<game::missionStatusCheck>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->EnemyCount, targets);
}

TEST_P(Mission24People, AtTheFirstShotTheGuardsFireTheCarpetHoldsAndPassersByWalkOn) {
    std::map<std::string, Vec3> before;
    for (const auto& post : kPosts) {
        EXPECT_LT(degreesOff(person(post.name), post.facing), 5.0f) << post.name;
        EXPECT_FALSE(firing(post.name)) << post.name;
        before[post.name] = person(post.name).position();
    }
    std::map<std::string, float> away;
    for (const auto& name : kPassersBy)
        away[name] = fromCarpet(name);
    alert();
    run(30);
    for (const auto& post : kPosts) {
        const Vec3 moved = person(post.name).position() - before[post.name];
        EXPECT_LT(glm::length(Vec3(moved.x, 0, moved.z)), 0.05f) << post.name;
        EXPECT_LT(degreesOff(person(post.name), post.facing), 5.0f) << post.name;
        EXPECT_EQ(firing(post.name), post.armed) << post.name;
    }
    for (const auto& name : kPassersBy)
        EXPECT_GT(fromCarpet(name), away[name] + 20) << name << " did not walk away";
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission24People,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
