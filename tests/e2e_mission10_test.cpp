// Mission 10, the smugglers at the docks: every way it can end (the shared sniper-mission
// checks, tests/e2e_sniper_mission_test.cpp), and the alert the first shot raises on the pier.

#include "actors/Enemy.h"
#include "platform/animation/animation.h"
#include "sniper/DamageManager.h"
#include "sniper/Gun.h"
#include "support/level_people.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win takes five shots, 7 s apart (each waits for the bullet camera of the one before);
// only the last ends the mission.
INSTANTIATE_TEST_SUITE_P(Mission10, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission10-win", 10, Win, 31.6},
                             {"mission10-timeup", 10, TimeUp, 70},
                         })),
                         testing_support::SeededName{});

// The level itself, loaded in-process under each seed: who is on the pier, and what the first
// shot does to them.
class Mission10Pier : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission10", 2); } // the rifle is up, everyone on their feet
};

struct OnThePier {
    std::string name;
    std::string before; // the clip before the first shot
    std::string after;  // and after it
    bool armed;         // a guard, whose muzzle flashes once alerted
};

const std::vector<OnThePier> kPeople = {
    {"GuardPier", "Idle", "Alert", true},        {"GuardBow", "Idle", "Alert", true},
    {"SmugglerBoss", "Idle", "Alert", false},    {"Smuggler1", "Carry", "CarryAlert", false},
    {"Smuggler2", "Carry", "CarryAlert", false},
};

// Nobody on the pier is spared: every body there is a target's, and the mission counts them all.
TEST_P(Mission10Pier, EveryoneShootableIsATargetAndCounted) {
    int people = 0;
    for (const auto& root : t_.engine.world().roots())
        people += root->getComponent<game::DamageManager>() != nullptr;
    EXPECT_EQ(people, static_cast<int>(kPeople.size()));
    std::vector<testing_support::Post> posts;
    for (const OnThePier& p : kPeople)
        posts.push_back({p.name, "Target", {}, p.armed});
    expectTargetsCounted(posts);
}

// The first shot (here one into the sheds, hitting no one) alerts them all at once: the
// guards raise their rifles with their muzzles flashing, the smugglers turn wary, and
// everyone keeps to the spot where they stood.
TEST_P(Mission10Pier, TheFirstShotAlertsEveryoneWhereTheyStand) {
    std::vector<platform::Vec3> stood;
    for (const OnThePier& p : kPeople) {
        auto* clips = person(p.name).getComponent<platform::Animation>();
        ASSERT_NE(clips, nullptr) << p.name;
        EXPECT_TRUE(clips->IsPlaying(p.before)) << p.name;
        EXPECT_FALSE(firing(p.name)) << p.name;
        stood.push_back(person(p.name).position());
    }
    ASSERT_EQ(game::Enemy::isAlert, 0);

    game::Gun::thisInstance->Shoot();
    run(3);

    EXPECT_EQ(game::Enemy::isAlert, 1);
    for (std::size_t i = 0; i < kPeople.size(); ++i) {
        const OnThePier& p = kPeople[i];
        EXPECT_TRUE(person(p.name).getComponent<platform::Animation>()->IsPlaying(p.after))
            << p.name;
        EXPECT_EQ(firing(p.name), p.armed) << p.name;
        const platform::Vec3 moved = person(p.name).position() - stood[i];
        EXPECT_LT(glm::length(platform::Vec3(moved.x, 0, moved.z)), 0.05f) << p.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission10Pier,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
