// Mission 21, the corrupt leader speaking to a crowd outside his house: every way it can end
// (the shared sniper-mission checks, tests/e2e_sniper_mission_test.cpp), and the speech as
// the level stages it: the crowd turned to the lectern and the leader to the crowd whatever
// the seed, everyone staying where they stand once the first shot is heard.

#include "support/level_people.h"
#include "support/sniper_mission.h"

#include <gtest/gtest.h>

#include <map>

namespace {
using enum testing_support::SniperEnding;
using testing_support::SniperMission;

// One shot decides each ending.
INSTANTIATE_TEST_SUITE_P(Mission21, SniperMission,
                         ::testing::ValuesIn(testing_support::sniperPlays({
                             {"mission21-win", 21, Win, 3.6},
                             {"mission21-innocent", 21, Innocent, 3.6},
                             {"mission21-timeup", 21, TimeUp, 30},
                         })),
                         testing_support::SeededName{});

using platform::Vec3;
using testing_support::degreesOff;

// Who stands where in the speech, and which point each one faces.
struct Stance {
    std::string name;
    Vec3 facing;
};

const Vec3 kLectern{0, 0, 17.4f};
const Vec3 kAvenue{0, 0, 0};

std::vector<Stance> stances() {
    std::vector<Stance> out{
        {"Politician", kAvenue}, {"Bodyguard1", {-8, 0, 0}}, {"Bodyguard2", {8, 0, 0}}};
    for (int i = 1; i <= 14; ++i)
        out.push_back({"Listener" + std::to_string(i), kLectern});
    return out;
}

class Mission21Speech : public testing_support::LevelPeople {
  protected:
    void SetUp() override { load("Mission21"); }
};

TEST_P(Mission21Speech, EveryoneFacesTheSpeechAndStaysPutAfterTheShot) {
    std::map<std::string, Vec3> before;
    for (const auto& s : stances()) {
        EXPECT_LT(degreesOff(person(s.name), s.facing), 5.0f) << s.name;
        before[s.name] = person(s.name).position();
    }
    alert();
    run(4);
    for (const auto& s : stances()) {
        const Vec3 moved = person(s.name).position() - before[s.name];
        EXPECT_LT(glm::length(Vec3(moved.x, 0, moved.z)), 0.05f) << s.name;
        EXPECT_LT(degreesOff(person(s.name), s.facing), 5.0f) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Mission21Speech,
                         ::testing::ValuesIn(testing_support::kPlaythroughSeeds));

} // namespace
