// Mission 17, Greg Butler leaving the court: every way it can end (the shared sniper-mission
// checks, tests/e2e_sniper_mission_test.cpp), and that he cannot be shot before he comes out.
// His walk itself is the path walker's (tests/people_test.cpp); the clock runs out as he gets
// in his car.

#include "support/run_binary.h"
#include "support/sniper_mission.h"

#include <fstream>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// The win is one shot as he comes down from the door towards the player; the innocent shot
// goes to a lawyer before he is out.
INSTANTIATE_TEST_SUITE_P(Mission17, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission17-win", 17, Win, 10.0},
                             {"mission17-innocent", 17, Innocent, 3.6},
                             {"mission17-timeup", 17, TimeUp, 27},
                         })),
                         testing_support::SeededName{});

// Until the hearing ends he waits inside, behind the court's front wall: the winning aim fired
// at 4 s, at the spot where he will walk 6 s later, meets the wall and decides nothing.
TEST(Mission17, ButlerCannotBeShotBeforeHeComesOut) {
    const auto work = testing_support::freshFolder("mission17-early");
    const auto timeline = work / "early.timeline";
    std::ofstream(timeline) << "1.0 click touchZoom\n"
                               "1.05 down 284 56 1\n"
                               "2.0 down 750 430\n"
                               "2.05 move 750 450\n"
                               "2.1 move 750 477\n"
                               "2.5 up 750 477\n"
                               "4.0 click touchShoot\n"
                               "4.4 up 284 56 1\n"
                               "9.0 quit\n";
    std::filesystem::create_directories(work / "data");
    const auto run = testing_support::runGame({"--scene", "17", "--seed", "1", "--data-dir",
                                               (work / "data").string(), "--device-lang", "en",
                                               "--input", timeline.string()},
                                              work);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(run.logged("u not")) << "a shot at the closed-in hall ended the mission";
    EXPECT_FALSE(run.logged("yes u did"));
    std::filesystem::remove_all(work);
}
} // namespace
