// Mission 16, Joe Tucker and the rival meeting in the city park: every way it can end (the
// shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the meeting itself,
// which the win's shots and the time limit are timed for: the two walk in and stop at the
// bench at the same place and frame whatever the seed.

#include "actors/WaypointWalker.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/random.h"
#include "platform/scene/world.h"
#include "support/sniper_mission.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win takes two shots after the meeting at 20 s, 6.6 s apart.
INSTANTIATE_TEST_SUITE_P(Mission16, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission16-win", 16, Win, 28.2},
                             {"mission16-innocent", 16, Innocent, 3.6},
                             {"mission16-timeup", 16, TimeUp, 36},
                         })),
                         testing_support::SeededName{});

struct Meeting {
    int frame = 0; // of the level, when the second of the two arrived
    platform::Vec3 tucker{0};
    platform::Vec3 rival{0};
};

// Plays the level's first 22 s under `seed`, frame by frame, without input.
Meeting meetingUnder(std::uint32_t seed) {
    testing_support::TestEngine t(960, 640, SNIPER_CONTENT_DIR);
    const auto tables = game::LanguageTables::load(SNIPER_CONTENT_DIR);
    game::ConstantStrings::initialiseMissionTexts(tables.table(0));
    game::ConstantStrings::installTables(&tables);
    platform::random::seed(seed);
    t.engine.scenes().requestLoad("Mission16");
    t.frames(1);
    auto& world = t.engine.world();
    auto walk = [&](const char* name) -> game::WaypointWalker* {
        platform::Entity* person = world.find(name);
        return person ? person->getComponent<game::WaypointWalker>() : nullptr;
    };
    game::WaypointWalker* tucker = walk("/JoeTucker");
    game::WaypointWalker* rival = walk("/Rival");
    Meeting met;
    if (!tucker || !rival) {
        ADD_FAILURE() << "the two walkers are missing";
        return met;
    }
    for (int frame = 1; frame <= 22 * 60 && met.frame == 0; ++frame) {
        t.frames(1);
        if (tucker->arrived() && rival->arrived())
            met.frame = frame;
    }
    t.frames(60); // and they stay
    met.tucker = tucker->entity().position();
    met.rival = rival->entity().position();
    EXPECT_TRUE(tucker->entity().activeSelf());
    EXPECT_TRUE(rival->entity().activeSelf());
    EXPECT_EQ(met.tucker, tucker->Waypoints->children().back()->position());
    EXPECT_EQ(met.rival, rival->Waypoints->children().back()->position());
    game::ConstantStrings::installTables(nullptr);
    return met;
}

TEST(Mission16Meeting, TheTwoMeetAtTheBenchAtTheSameFrameForAnySeed) {
    const Meeting first = meetingUnder(1);
    // 30 m each at 1.5 m/s: 20 s, 1200 frames of a sixtieth.
    EXPECT_NEAR(first.frame, 1200, 1);
    EXPECT_NEAR(glm::length(first.rival - first.tucker), 1.0f, 1e-4f) << "face to face";
    for (std::uint32_t seed : {2u, 3u, 7u}) {
        const Meeting other = meetingUnder(seed);
        EXPECT_EQ(other.frame, first.frame) << "seed " << seed;
        EXPECT_EQ(other.tucker, first.tucker) << "seed " << seed;
        EXPECT_EQ(other.rival, first.rival) << "seed " << seed;
    }
}

} // namespace
