// Mission 25, the three security men at the bank's entrance at night: every way it can end
// (the shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the guards as the
// level sets them: the three are the targets the mission counts, and at the first shot they
// raise their rifles, fire and hold their ground, whatever the seed.

#include "core/missionStatusCheck.h"
#include "sniper/AS_BulletHiter.h"
#include "support/level_people.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <map>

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

using platform::Vec3;
using testing_support::degreesOff;

// Everyone at the entrance: the tag their hit zones carry, the point they face, and whether
// they carry a rifle that fires once the first shot is heard.
struct Post {
    std::string name;
    std::string tag;
    Vec3 facing;
    bool armed;
};

const std::vector<Post> kPosts{
    {"SecurityLead", "Target", {0, 0, 0}, true},
    {"SecurityWest", "Target", {-8, 0, 0}, true},
    {"SecurityBooth", "Target", {12.6f, 0, 0}, true},
    {"Cleaner", "Innocent", {3, 0, 20}, false},
};

class Mission25Guards : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission25"); }

    // Whether the rifle's muzzle fire of `who` is showing.
    bool firing(const std::string& who) {
        const platform::Entity* flash = person(who).find("Pelvis/Torso/GuardRifle/MuzzleFlash");
        return flash && flash->activeInHierarchy();
    }
};

TEST_P(Mission25Guards, TheSecurityMenAreTheTargetsTheMissionCounts) {
    int targets = 0;
    for (const auto& post : kPosts) {
        const auto zones = person(post.name).getComponentsInChildren<game::AS_BulletHiter>();
        EXPECT_EQ(zones.size(), 7u) << post.name;
        for (const auto* zone : zones)
            EXPECT_EQ(zone->entity().tag(), post.tag) << post.name << " " << zone->entity().name();
        targets += post.tag == "Target";
    }
    const auto* status =
        t_.engine.world().findByName("MissionStatus")->getComponent<game::missionStatusCheck>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->EnemyCount, targets);
}

TEST_P(Mission25Guards, AtTheFirstShotTheyFireAndHoldTheirGround) {
    std::map<std::string, Vec3> before;
    for (const auto& post : kPosts) {
        EXPECT_LT(degreesOff(person(post.name), post.facing), 5.0f) << post.name;
        EXPECT_FALSE(firing(post.name)) << post.name;
        before[post.name] = person(post.name).position();
    }
    alert();
    run(4);
    for (const auto& post : kPosts) {
        const Vec3 moved = person(post.name).position() - before[post.name];
        EXPECT_LT(glm::length(Vec3(moved.x, 0, moved.z)), 0.05f) << post.name;
        EXPECT_LT(degreesOff(person(post.name), post.facing), 5.0f) << post.name;
        EXPECT_EQ(firing(post.name), post.armed) << post.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission25Guards,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
