// Mission 12, the land owner and his hired guns on his wide grounds: every way it can end (the
// shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp).

#include "actors/Enemy.h"
#include "platform/animation/animation.h"
#include "support/level_people.h"
#include "support/sniper_mission.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win takes four shots, 6.6 s apart: the mission ends only when the owner, the last of
// the four, falls.
INSTANTIATE_TEST_SUITE_P(Mission12, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission12-win", 12, Win, 23.4},
                             {"mission12-innocent", 12, Innocent, 3.6},
                             {"mission12-timeup", 12, TimeUp, 60},
                         })),
                         testing_support::SeededName{});

using platform::Entity;
using platform::Vec3;

// The grounds are open and the men are the targets the playthroughs aim at: the first shot
// wakes them (rifles to the shoulder, muzzles flashing), and they hold their ground, as the
// owner and the farmers do, so every seed meets them where the briefing put them.
TEST(Mission12Grounds, TheFirstShotRaisesTheMensRiflesAndNobodyLeavesTheirPlace) {
    testing_support::TestEngine t(960, 640, SNIPER_CONTENT_DIR);
    t.engine.scenes().requestLoad(12);
    t.frames(60);
    platform::World& world = t.engine.world();
    constexpr std::array kMen{"HiredGunBarn", "HiredGunField", "HiredGunGate"};
    constexpr std::array kOthers{"LandOwner", "Farmer1", "Farmer2", "Farmer3"};
    const auto at = [&](const char* name) {
        Entity* e = world.findByName(name);
        if (!e)
            throw std::runtime_error(std::string("no ") + name);
        return e;
    };
    const auto flash = [&](const char* man) {
        return at(man)->find("Pelvis/Torso/GuardRifle/MuzzleFlash");
    };
    std::map<std::string, Vec3> before;
    for (const char* name : kMen) {
        before[name] = at(name)->position();
        ASSERT_NE(flash(name), nullptr) << name;
        EXPECT_FALSE(flash(name)->activeSelf()) << name << " fires before the alert";
    }
    for (const char* name : kOthers)
        before[name] = at(name)->position();

    // Fire into the sky, away from everyone: the shot alone is the alert.
    t.tap({125, 505});
    t.frames(240);

    EXPECT_EQ(game::Enemy::isAlert, 1);
    for (const char* name : kMen) {
        EXPECT_TRUE(flash(name)->activeSelf()) << name;
        EXPECT_TRUE(at(name)->getComponent<platform::Animation>()->IsPlaying("Aim")) << name;
    }
    for (const auto& [name, position] : before)
        EXPECT_LT(glm::distance(at(name.c_str())->position(), position), 0.05f) << name;
}

// Everyone on the grounds: the tag their hit zones carry, the point they keep facing whatever
// the seed (the owner and the men look out over the approach, the farmers along their rows),
// and whether they carry a rifle that fires once the first shot is heard.
const std::vector<testing_support::Post> kPosts{
    {"LandOwner", "Target", {0, 0, -80}, false},    {"HiredGunBarn", "Target", {30, 0, 0}, true},
    {"HiredGunField", "Target", {-40, 0, 8}, true}, {"HiredGunGate", "Target", {4, 0, -100}, true},
    {"Farmer1", "Innocent", {-29, 0, -100}, false}, {"Farmer2", "Innocent", {-34, 0, 100}, false},
    {"Farmer3", "Innocent", {-41, 0, -100}, false},
};

class Mission12People : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission12"); }
};

TEST_P(Mission12People, TheOwnerAndHisMenAreTheTargetsTheMissionCounts) {
    expectTargetsCounted(kPosts);
}

TEST_P(Mission12People, EveryoneKeepsFacingTheirWayBeforeAndAfterTheFirstShot) {
    expectPostsHeldThroughTheAlert(kPosts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission12People,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));
} // namespace
