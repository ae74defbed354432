// The end volumes on the player's route and the level result display they share with the
// death scripts: who passes, who fails with the escape reason, and what a result shows,
// freezes, stores and reveals.

#include "actors/DieAnimationPlay.h"
#include "actors/LevelCompleteForBlasting.h"
#include "actors/LevelResultDisplay.h"
#include "actors/OnParticleCollision.h"
#include "actors/levelIncompleteCube.h"
#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "missions/MissionStringSelection.h"
#include "platform/physics/physics.h"
#include "platform/scene/scenes.h"
#include "platform/scene/world.h"
#include "support/car_ride.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;
using game::DieAnimationPlay;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::CarRide;
using testing_support::TraceCapture;

// Plays the end of a route in a real engine: scripts on one volume entity are wired to the parts
// of a CarRide, the trigger is called directly or reached by driving, and frames are run until the
// delayed buttons have had time to appear. Verdicts are read back from the textures, texts, freeze
// state, sound trace and stored preferences. The game's static fields are shared state, so the
// constructor sets the texts and mission number, and tests set the kill count after the first
// frame. ResultDisplay calls the display itself with a prepared result.
class EndVolumes : public ::testing::Test {
  protected:
    EndVolumes() : level(world()) {
        game::ConstantStrings::resetForTests(); // English, whatever ran before
        game::StaticVariables::Mission_Complete_Reason = "Every smuggler is down.";
        game::StaticVariables::Mission_Failed_Reason = "An innocent died.";
        // A success stores the number after this one, so the blast cases expect 12.
        game::MissionStringSelection::LevelSelection = 11;
        volume = &world().createEntity("EndVolume");
        volume->setPosition({100, 0, 100}); // away from the car unless a test drives it there
        volume->addComponent<BoxCollider>().isTrigger = true;
    }
    World& world() { return t.engine.world(); }

    game::levelIncompleteCube& escapeVolume() {
        auto& cube = volume->addComponent<game::levelIncompleteCube>();
        cube.CarEntity = level.car;
        cube.levelIncompleteTexture = level.incomplete;
        cube.EnablingGUITextsReasonScript = level.reason;
        cube.MissionGUITextScript = level.headline;
        cube.HomeNextButtonsEnabling = level.buttons;
        return cube;
    }
    game::LevelCompleteForBlasting& blastVolume(game::OnParticleCollision& blast) {
        auto& v = volume->addComponent<game::LevelCompleteForBlasting>();
        v.OnParticleCollisionScript = &blast;
        v.levelCompleteTexture = level.complete;
        v.levelInCompleteTexture = level.incomplete;
        v.StopCar = level.car;
        v.ReasonForKilledGUIText = level.reason;
        // Despite its name this field takes the headline script, while ReasonForKilledGUIText
        // takes the reason; swapping them would swap the two texts the blast cases compare.
        v.EnablingGUITextsReason = level.headline;
        v.HomeNextButtonsEnabling = level.buttons;
        return v;
    }
    Collider& carCollider() { return *level.car->getComponent<Collider>(); }
    // Reads -1 when no mission was stored, a number no success gives in these tests.
    int storedNext() { return t.engine.prefs().getInt("LevelSelectionValue", -1); }

    // Members are built in the order declared: trace first, so it is there for the engine's start
    // and end, then the engine, then level, which needs the engine's world.
    TraceCapture trace;
    testing_support::TestEngine t{960, 640, testing_support::fixture("people")};
    CarRide level;
    Entity* volume = nullptr;
};

struct EscapeCase {
    std::string name;
    // Zero alone means the targets are down: 1 and -1 both count as a miss.
    int personDieNumber;
    bool innocentPersonFlag;
    bool escaped;
};

class EscapeVerdict : public EndVolumes, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeVerdict, TheCarAtTheEndFailsTheMissionUnlessTheTargetsAreDown) {
    auto& cube = escapeVolume();
    // The script gets its first frame here, before the verdict's inputs are set, so nothing done
    // in that frame can replace them.
    t.frames(1);
    DieAnimationPlay::personDieNumber = GetParam().personDieNumber;
    DieAnimationPlay::innocentPersonFlag = GetParam().innocentPersonFlag;
    cube.onTriggerEnter(carCollider());
    // The buttons appear between 110 and 130 frames after the result, as the display test below
    // pins down, so 150 is enough to see them or to know they are not coming.
    t.frames(150);
    if (!GetParam().escaped) {
        EXPECT_FALSE(level.incomplete->enabled());
        EXPECT_FALSE(level.frozen());
        EXPECT_FALSE(level.buttonsShown());
        return;
    }
    EXPECT_TRUE(level.incomplete->enabled());
    EXPECT_EQ(level.headlineText(), "Mission Failed");
    EXPECT_EQ(level.reasonText(), "Target Missed...");
    EXPECT_TRUE(level.frozen());
    EXPECT_TRUE(level.buttons->RetryGUI->enabled());
    EXPECT_THAT(trace.soundKeys(), ElementsAre(2)); // the buttons' cue only
    EXPECT_EQ(storedNext(), -1);
}

// The flag stays down while the count goes 0, 1, -1, and is then raised with the count at 0, so
// each condition is seen to fail the mission by itself.
INSTANTIATE_TEST_SUITE_P(EndVolumes, EscapeVerdict,
                         ::testing::Values(EscapeCase{"targets_down", 0, false, false},
                                           EscapeCase{"one_left", 1, false, true},
                                           EscapeCase{"count_below_zero", -1, false, true},
                                           EscapeCase{"not_yet_complete", 0, true, true}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// Count 1 and the raised flag would fail the mission for the car, so a quiet result shows that the
// person's collider was turned away, under either tag.
TEST_F(EndVolumes, OnlyThePlayersCarIsHeard) {
    auto& cube = escapeVolume();
    t.frames(1);
    DieAnimationPlay::personDieNumber = 1;
    DieAnimationPlay::innocentPersonFlag = true;
    Entity& person = world().createEntity("Person");
    auto& collider = person.addComponent<BoxCollider>();
    person.setTag("bullet");
    cube.onTriggerEnter(collider);
    person.setTag("Untagged");
    cube.onTriggerEnter(collider);
    t.frames(150);
    EXPECT_FALSE(level.incomplete->enabled());
    EXPECT_FALSE(level.frozen());
}

// The car driving in: the trigger volume reports it like any other.
TEST_F(EndVolumes, ACarDrivingInIsStoppedThere) {
    escapeVolume();
    volume->setPosition({0, 0, 20});
    // Two deep around z = 20, the volume spans 19 to 21 on the car's way.
    volume->getComponent<BoxCollider>()->size = {10, 10, 2};
    t.frames(1);
    DieAnimationPlay::personDieNumber = 1;
    level.car->getComponent<Rigidbody>()->setVelocity({0, 0, 30});
    t.frames(60);
    EXPECT_TRUE(level.frozen());
    EXPECT_TRUE(level.incomplete->enabled());
    // The volume's far face is at 21, so this bound puts the car no more than a metre beyond it.
    EXPECT_LT(level.car->position().z, 22);
}

struct BlastCase {
    std::string name;
    bool FlagForLevelLexture;
    bool checkingBlast;
    bool cleared;
};

class BlastVerdict : public EndVolumes, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(BlastVerdict, TheBlastFlagsDecideAtTheEnd) {
    auto& blast = world().createEntity("Blast").addComponent<game::OnParticleCollision>();
    auto& v = blastVolume(blast);
    t.frames(1);
    blast.FlagForLevelLexture = GetParam().FlagForLevelLexture;
    blast.checkingBlast = GetParam().checkingBlast;
    v.onTriggerEnter(carCollider());
    t.frames(150);
    // Unlike the escape volume, this one ends the ride whichever way the verdict goes, so freeze
    // and buttons are checked before the branch.
    EXPECT_TRUE(level.frozen());
    EXPECT_TRUE(level.buttonsShown());
    if (GetParam().cleared) {
        EXPECT_TRUE(level.complete->enabled());
        EXPECT_FALSE(level.incomplete->enabled());
        EXPECT_EQ(level.headlineText(), "Mission Accomplished");
        EXPECT_EQ(level.reasonText(), "Every smuggler is down.");
        // The success cue 5 comes before the buttons' cue 2; a failure leaves just the 2.
        EXPECT_THAT(trace.soundKeys(), ElementsAre(5, 2));
        EXPECT_EQ(storedNext(), 12);
        return;
    }
    EXPECT_TRUE(level.incomplete->enabled());
    EXPECT_FALSE(level.complete->enabled());
    EXPECT_EQ(level.headlineText(), "Mission Failed");
    EXPECT_EQ(level.reasonText(), "Target Missed...");
    EXPECT_THAT(trace.soundKeys(), ElementsAre(2));
    EXPECT_EQ(storedNext(), -1);
}

// All four pairs of flags are listed; one raised flag is enough to miss.
INSTANTIATE_TEST_SUITE_P(EndVolumes, BlastVerdict,
                         ::testing::Values(BlastCase{"everyone_down", false, false, true},
                                           BlastCase{"never_set_off", false, true, false},
                                           BlastCase{"a_survivor", true, false, false},
                                           BlastCase{"survivor_and_no_check", true, true, false}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// --- The level result display ------------------------------------------------------------------

class ResultDisplay : public EndVolumes {
  protected:
    // Leaves playSuccessSound at its default, so a test that wants the success cue sets it on the
    // returned copy. The two outcomes share no texture or text, which lets a test tell which call
    // it sees.
    game::LevelResult result(bool success) const {
        game::LevelResult r;
        r.texture = success ? level.complete : level.incomplete;
        r.headlineScript = level.headline;
        r.headline = success ? "Won" : "Lost";
        r.reasonScript = level.reason;
        r.reason = success ? "because" : "alas";
        r.vehicle = level.car;
        r.success = success;
        r.buttons = level.buttons;
        return r;
    }
};

TEST_F(ResultDisplay, ShowsFreezesAndRevealsTheButtonsLater) {
    Entity& caller = world().createEntity("Caller");
    auto& owner = caller.addComponent<game::AudioController>(); // any component will do
    t.frames(1);
    game::LevelResult r = result(true);
    r.playSuccessSound = true;
    game::showLevelResult(owner, r);
    EXPECT_TRUE(level.complete->enabled());
    EXPECT_TRUE(level.frozen());
    EXPECT_EQ(level.headlineText(), "Won");
    EXPECT_EQ(level.reasonText(), "because");
    EXPECT_FALSE(level.buttonsShown());
    // 110 frames fall short of the delay and 20 more pass it, which brackets the reveal without
    // tying the test to one exact frame.
    t.frames(110);
    EXPECT_FALSE(level.buttonsShown());
    t.frames(20);
    EXPECT_TRUE(level.buttonsShown());
    EXPECT_THAT(trace.soundKeys(), ElementsAre(5, 2));
}

// The reveal belongs to the caller: gone before the delay, no buttons.
TEST_F(ResultDisplay, TheButtonsRevealEndsWithTheCaller) {
    Entity& caller = world().createEntity("Caller");
    auto& owner = caller.addComponent<BoxCollider>();
    t.frames(1);
    game::showLevelResult(owner, result(false));
    t.frames(30);
    scenes::destroy(caller);
    t.frames(150);
    EXPECT_TRUE(level.incomplete->enabled());
    EXPECT_FALSE(level.buttonsShown());
    // The button cue belongs to the reveal, so with the caller gone it is silent too, while the
    // texture already shown stays.
    EXPECT_THAT(trace.soundKeys(), IsEmpty());
}

TEST_F(ResultDisplay, TheLastCallersTextsRemain) {
    Entity& caller = world().createEntity("Caller");
    auto& owner = caller.addComponent<BoxCollider>();
    t.frames(1);
    game::showLevelResult(owner, result(true));
    // The second call writes over both texts but does not switch off the first call's texture, so
    // the two textures end up enabled together.
    game::showLevelResult(owner, result(false));
    EXPECT_TRUE(level.complete->enabled());
    EXPECT_TRUE(level.incomplete->enabled());
    EXPECT_EQ(level.headlineText(), "Lost");
    EXPECT_EQ(level.reasonText(), "alas");
}

struct NextCase {
    std::string name;
    int mission;
    int stored;
};

class NextMission : public ResultDisplay, public ::testing::WithParamInterface<NextCase> {};

// A success stores the mission the next-level button should brief; the current number and the
// analytics count stay as they are.
TEST_P(NextMission, ASuccessStoresTheMissionToBriefNext) {
    Entity& caller = world().createEntity("Caller");
    auto& owner = caller.addComponent<BoxCollider>();
    game::MissionStringSelection::LevelSelection = GetParam().mission;
    t.engine.prefs().setInt("countLevelNum", 7);
    t.frames(1);
    game::showLevelResult(owner, result(true));
    EXPECT_EQ(storedNext(), GetParam().stored);
    EXPECT_EQ(game::MissionStringSelection::LevelSelection, GetParam().mission);
    // The fallback of 1 differs from the stored 7, so a deleted key would fail here as well as a
    // changed count.
    EXPECT_EQ(t.engine.prefs().getInt("countLevelNum", 1), 7);
}

// The number goes up by one until 25, where it returns to 1: 24 stores 25 and 25 stores 1.
INSTANTIATE_TEST_SUITE_P(ResultDisplay, NextMission,
                         ::testing::Values(NextCase{"first", 1, 2}, NextCase{"middle", 11, 12},
                                           NextCase{"last_but_one", 24, 25},
                                           NextCase{"last_wraps", 25, 1}),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

TEST_F(ResultDisplay, AFailureStoresNothing) {
    Entity& caller = world().createEntity("Caller");
    auto& owner = caller.addComponent<BoxCollider>();
    t.frames(1);
    game::showLevelResult(owner, result(false));
    // Asks for the key itself, which rules out any stored value, the -1 fallback of storedNext
    // included.
    EXPECT_FALSE(t.engine.prefs().hasKey("LevelSelectionValue"));
}

TEST_F(ResultDisplay, AVehicleWithoutABodyIsASceneError) {
    Entity& caller = world().createEntity("Caller");
    auto& owner = caller.addComponent<BoxCollider>();
    game::LevelResult r = result(false);
    // An entity given no components, so it has no Rigidbody to freeze. The call itself must throw;
    // no frame is run to wait for it.
    r.vehicle = &world().createEntity("Bare");
    EXPECT_THROW(game::showLevelResult(owner, r), MissingReference);
}

} // namespace
