// Mission 10, the smugglers at the docks: every way it can end (the shared sniper-mission
// checks, tests/e2e_sniper_mission_test.cpp), and the alert the first shot raises on the pier.

#include "actors/Enemy.h"
#include "core/missionStatusCheck.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/animation/animation.h"
#include "platform/scene/entity.h"
#include "platform/scene/world.h"
#include "sniper/AS_BulletHiter.h"
#include "sniper/DamageManager.h"
#include "sniper/Gun.h"
#include "support/sniper_mission.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <functional>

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

// The level itself, loaded in-process: who is on the pier, and what the first shot does to
// them.
class Mission10Pier : public ::testing::Test {
  protected:
    Mission10Pier() {
        game::ConstantStrings::initialiseMissionTexts(tables_.table(0));
        game::ConstantStrings::installTables(&tables_);
        t_.engine.scenes().requestLoad("Mission10");
        t_.frames(120); // the rifle is up and the people have settled on their feet
    }
    ~Mission10Pier() override { game::ConstantStrings::installTables(nullptr); }

    platform::Entity& person(const std::string& name) {
        platform::Entity* e = t_.engine.world().find("/" + name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }
    // Calls `visit` for every entity of the level below `root`, `root` included.
    static void each(platform::Entity& root, const std::function<void(platform::Entity&)>& visit) {
        visit(root);
        for (const auto& child : root.children())
            each(*child, visit);
    }

    game::LanguageTables tables_ = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    testing_support::TestEngine t_{960, 640, SNIPER_CONTENT_DIR};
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
TEST_F(Mission10Pier, EveryoneShootableIsATargetAndCounted) {
    int people = 0;
    for (const auto& root : t_.engine.world().roots()) {
        if (!root->getComponent<game::DamageManager>())
            continue;
        ++people;
        each(*root, [&](platform::Entity& part) {
            if (part.getComponent<game::AS_BulletHiter>()) {
                EXPECT_EQ(part.tag(), "Target") << part.path();
            }
        });
    }
    EXPECT_EQ(people, static_cast<int>(kPeople.size()));
    EXPECT_EQ(game::missionStatusCheck::thisInstance->EnemyCount, people);
}

// The first shot (here one into the sheds, hitting no one) alerts them all at once: the
// guards raise their rifles with their muzzles flashing, the smugglers turn wary, and
// everyone keeps to the spot where they stood.
TEST_F(Mission10Pier, TheFirstShotAlertsEveryoneWhereTheyStand) {
    const auto flash = [&](const OnThePier& p) {
        return person(p.name).find("Pelvis/Torso/GuardRifle/MuzzleFlash");
    };
    std::vector<platform::Vec3> stood;
    for (const OnThePier& p : kPeople) {
        auto* clips = person(p.name).getComponent<platform::Animation>();
        ASSERT_NE(clips, nullptr) << p.name;
        EXPECT_TRUE(clips->IsPlaying(p.before)) << p.name;
        if (p.armed) {
            ASSERT_NE(flash(p), nullptr) << p.name;
            EXPECT_FALSE(flash(p)->activeSelf()) << p.name;
        }
        stood.push_back(person(p.name).position());
    }
    ASSERT_EQ(game::Enemy::isAlert, 0);

    game::Gun::thisInstance->Shoot();
    t_.frames(180);

    EXPECT_EQ(game::Enemy::isAlert, 1);
    for (std::size_t i = 0; i < kPeople.size(); ++i) {
        const OnThePier& p = kPeople[i];
        EXPECT_TRUE(person(p.name).getComponent<platform::Animation>()->IsPlaying(p.after))
            << p.name;
        if (p.armed) {
            EXPECT_TRUE(flash(p)->activeSelf()) << p.name;
        }
        const platform::Vec3 moved = person(p.name).position() - stood[i];
        EXPECT_LT(glm::length(platform::Vec3(moved.x, 0, moved.z)), 0.05f) << p.name;
    }
}

} // namespace
