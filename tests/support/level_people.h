#pragma once
// A sniper level loaded from the game's content under a seed, for checks of how its people
// stand: which way they face, whether they keep their place once the first shot is heard.

#include "actors/Enemy.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/random.h"
#include "platform/scene/entity.h"
#include "test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace testing_support {

// The angle in degrees between where `e` faces and the way to `point`, on the ground.
inline float degreesOff(const platform::Entity& e, platform::Vec3 point) {
    platform::Vec3 forward = e.forward(), to = point - e.position();
    forward.y = to.y = 0;
    const float cosine = glm::dot(glm::normalize(forward), glm::normalize(to));
    return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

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

    game::LanguageTables tables_ = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    TestEngine t_{960, 640, SNIPER_CONTENT_DIR};
};

} // namespace testing_support
