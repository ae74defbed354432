#pragma once
// A sniper level loaded from the game's content under a seed, for checks of how its people
// stand: which way they face, whether they keep their place once the first shot is heard.

#include "actors/Enemy.h"
#include "core/missionStatusCheck.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/random.h"
#include "platform/scene/entity.h"
#include "sniper/AS_BulletHiter.h"
#include "test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The angle in degrees between where `e` faces and the way to `point`, on the ground.
inline float degreesOff(const platform::Entity& e, platform::Vec3 point) {
    platform::Vec3 forward = e.forward(), to = point - e.position();
    forward.y = to.y = 0;
    const float cosine = glm::dot(glm::normalize(forward), glm::normalize(to));
    return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

// Someone at their post in a level: the tag their hit zones carry, the point they keep facing,
// and whether they carry a rifle whose muzzle flashes once the first shot is heard.
struct Post {
    std::string name;
    std::string tag;
    platform::Vec3 facing;
    bool armed = false;
};

// The parameter is the seed.
class LevelPeople : public ::testing::TestWithParam<int> {
  protected:
    // Loads the level and lets it run `seconds`, long enough for anyone turning away to
    // have turned.
    void load(const std::string& scene, double seconds = 6) {
        game::ConstantStrings::initialiseMissionTexts(tables_.table(0));
        game::ConstantStrings::installTables(&tables_);
        platform::random::seed(static_cast<std::uint32_t>(GetParam()));
        t_.engine.scenes().requestLoad(scene);
        run(seconds);
    }
    void TearDown() override { game::ConstantStrings::installTables(nullptr); }

    void run(double seconds) { t_.frames(static_cast<int>(seconds * 60)); }
    // The first shot is heard.
    static void alert() { game::Enemy::isAlert = 1; }

    platform::Entity& person(const std::string& name) {
        platform::Entity* e = t_.engine.world().findByName(name);
        if (!e)
            ADD_FAILURE() << "no " << name << " in the level";
        return e ? *e : t_.entity("missing " + name);
    }

    // Whether the muzzle fire of the rifle `who` carries is showing.
    bool firing(const std::string& who) {
        const platform::Entity* flash = person(who).find("Pelvis/Torso/GuardRifle/MuzzleFlash");
        return flash && flash->activeInHierarchy();
    }

    // Every hit zone of everyone posted carries their post's tag, and the mission counts the
    // targets among them.
    void expectTargetsCounted(const std::vector<Post>& posts) {
        int targets = 0;
        for (const auto& post : posts) {
            const auto zones = person(post.name).getComponentsInChildren<game::AS_BulletHiter>();
            EXPECT_EQ(zones.size(), 7u) << post.name;
            for (const auto* zone : zones)
                EXPECT_EQ(zone->entity().tag(), post.tag)
                    << post.name << " " << zone->entity().name();
            targets += post.tag == "Target";
        }
        const platform::Entity* status = t_.engine.world().findByName("MissionStatus");
        ASSERT_NE(status, nullptr);
        const auto* check = status->getComponent<game::missionStatusCheck>();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->EnemyCount, targets);
    }

    // Everyone faces their way with rifles quiet; once the first shot is heard they keep their
    // spot and their facing, and the armed ones fire.
    void expectPostsHeldThroughTheAlert(const std::vector<Post>& posts) {
        std::map<std::string, platform::Vec3> before;
        for (const auto& post : posts) {
            EXPECT_LT(degreesOff(person(post.name), post.facing), 5.0f) << post.name;
            EXPECT_FALSE(firing(post.name)) << post.name << " fires before the alert";
            before[post.name] = person(post.name).position();
        }
        alert();
        run(4);
        for (const auto& post : posts) {
            const platform::Vec3 moved = person(post.name).position() - before[post.name];
            EXPECT_LT(glm::length(platform::Vec3(moved.x, 0, moved.z)), 0.05f) << post.name;
            EXPECT_LT(degreesOff(person(post.name), post.facing), 5.0f) << post.name;
            EXPECT_EQ(firing(post.name), post.armed) << post.name;
        }
    }

    game::LanguageTables tables_ = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    TestEngine t_{960, 640, SNIPER_CONTENT_DIR};
};

} // namespace testing_support
