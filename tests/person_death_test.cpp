// The death scripts of the car-ride people: what a bullet does to a person, how the required
// kills count down to success, how an innocent's death fails the mission, the slow-motion
// zoom, and where the police levels' variant differs.

#include "actors/DieAnimationPlay.h"
#include "actors/DieAnimationPoilice.h"
#include "core/StaticVariables.h"
#include "localisation/ConstantStrings.h"
#include "missions/MissionStringSelection.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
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
using game::DieAnimationPoilice;
using game::PersonDeath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using testing_support::CarRide;
using testing_support::TraceCapture;

constexpr int kManDie = 1;
constexpr int kAccomplished = 5;

class PersonDeathTest : public ::testing::Test {
  protected:
    PersonDeathTest() : level(world()) {
        game::ConstantStrings::resetForTests(); // English, whatever ran before
        game::StaticVariables::Mission_Complete_Reason = "The target is down.";
        game::StaticVariables::Mission_Failed_Reason = "An innocent died.";
        game::MissionStringSelection::LevelSelection = 3;
    }
    ~PersonDeathTest() override { time::setTimeScale(1); }

    World& world() { return t.engine.world(); }

    // A person standing at `at` with its ragdoll waiting elsewhere, inactive.
    template <class Script = DieAnimationPlay>
    Script& person(const std::string& name, Vec3 at, bool required, int tempPersonDie) {
        Entity& body = scenes::instantiate({"prefabs/person.yaml"}, at);
        body.setName(name);
        Entity& ragdoll = scenes::instantiate({"prefabs/ragdoll.yaml"}, {50, 0, 50});
        ragdoll.setActive(false);
        auto& death = body.addComponent<Script>();
        death.CarEntity = level.car;
        death.DieLevelComplete = level.complete;
        death.DieLevelIncomplete = level.incomplete;
        death.tempPersonDie = tempPersonDie;
        death.MarkingInnocentFlag = required;
        death.ViewLookAt = level.lookAt;
        death.EnablingGUITextsReasonScript = level.headline;
        death.ReasonForKilledGUIText = level.reason;
        death.HomeNextButtonsEnabling = level.buttons;
        death.blood = {"prefabs/blood.yaml"};
        death.RagdollActivate = &ragdoll;
        return death;
    }

    // A bullet entering `death`'s volume, as the physics reports it.
    Entity& shoot(PersonDeath& death) {
        Entity& bullet = scenes::instantiate({"prefabs/bullet.yaml"}, {-50, 0, -50});
        bullet.setTag("bullet");
        death.onTriggerEnter(*bullet.getComponent<Collider>());
        return bullet;
    }
    // Long enough for any death's zoom, outcome and buttons to play out.
    void settle() { t.frames(400); }
    int storedNext() { return t.engine.prefs().getInt("LevelSelectionValue", -1); }
    int bloodCount() {
        int n = 0;
        for (const auto& root : world().roots())
            n += root->name() == "Blood";
        return n;
    }

    TraceCapture trace;
    testing_support::TestEngine t{960, 640, testing_support::fixture("people")};
    CarRide level;
};

TEST_F(PersonDeathTest, RequiredKillsCountDownToTheSuccessResult) {
    auto& first = person("First", {0, 0, 10}, true, 2);
    auto& second = person("Second", {3, 0, 10}, true, 2);
    t.frames(1);
    EXPECT_EQ(DieAnimationPlay::personDieNumber, 2);
    EXPECT_TRUE(DieAnimationPlay::innocentPersonFlag);
    EXPECT_EQ(first.MissionComplete, "Mission Accomplished");
    EXPECT_EQ(first.MissionFail, "Mission Failed");

    shoot(first);
    EXPECT_FALSE(first.tempDieFlag);
    EXPECT_EQ(DieAnimationPlay::personDieNumber, 1);
    settle();
    EXPECT_FALSE(level.complete->enabled());
    EXPECT_TRUE(DieAnimationPlay::innocentPersonFlag);
    EXPECT_FALSE(level.frozen());

    shoot(second);
    EXPECT_EQ(DieAnimationPlay::personDieNumber, 0);
    settle();
    EXPECT_FALSE(DieAnimationPlay::innocentPersonFlag);
    EXPECT_TRUE(level.complete->enabled());
    EXPECT_FALSE(level.incomplete->enabled());
    EXPECT_EQ(level.headlineText(), "Mission Accomplished");
    EXPECT_EQ(level.reasonText(), "The target is down.");
    EXPECT_TRUE(level.frozen());
    EXPECT_TRUE(level.buttonsShown());
    EXPECT_TRUE(level.buttons->NextGUI->enabled());
    EXPECT_THAT(trace.soundKeys(), ElementsAre(kManDie, kManDie, kAccomplished, 2));
    // The next-level button briefs the mission after this one.
    EXPECT_EQ(storedNext(), 4);
    EXPECT_EQ(game::MissionStringSelection::LevelSelection, 3);
}

TEST_F(PersonDeathTest, AnInnocentsDeathFailsTheMission) {
    person("Target", {0, 0, 10}, true, 1);
    auto& innocent = person("Passer", {3, 0, 10}, false, 1);
    t.frames(1);
    shoot(innocent);
    EXPECT_EQ(DieAnimationPlay::personDieNumber, 1); // an innocent does not count
    settle();
    EXPECT_TRUE(level.incomplete->enabled());
    EXPECT_FALSE(level.complete->enabled());
    EXPECT_EQ(level.headlineText(), "Mission Failed");
    EXPECT_EQ(level.reasonText(), "An innocent died.");
    EXPECT_TRUE(level.frozen());
    EXPECT_TRUE(level.buttons->RetryGUI->enabled());
    EXPECT_FALSE(level.buttons->NextGUI->enabled());
    EXPECT_THAT(trace.soundKeys(), Not(Contains(kAccomplished)));
    EXPECT_EQ(storedNext(), -1);
}

// A dead person's ragdoll is not thrown again, but the outcome step runs again, without the
// death's half-second wait.
TEST_F(PersonDeathTest, ASecondBulletIntoTheDeadShowsTheOutcomeAgain) {
    auto& target = person("Target", {0, 0, 10}, true, 1);
    auto& innocent = person("Passer", {3, 0, 10}, false, 1);
    t.frames(1);
    shoot(target);
    settle();
    ASSERT_TRUE(level.complete->enabled());
    level.complete->setEnabled(false);
    shoot(target);
    t.frames(80);
    EXPECT_FALSE(level.complete->enabled());
    t.frames(20);
    EXPECT_TRUE(level.complete->enabled());
    EXPECT_EQ(bloodCount(), 1);
    EXPECT_EQ(DieAnimationPlay::personDieNumber, 0);

    // An innocent killed after the success shows the failure over it.
    shoot(innocent);
    settle();
    ASSERT_TRUE(level.incomplete->enabled());
    EXPECT_EQ(level.headlineText(), "Mission Failed");
    level.incomplete->setEnabled(false);
    shoot(innocent);
    t.frames(50);
    EXPECT_FALSE(level.incomplete->enabled());
    t.frames(20);
    EXPECT_TRUE(level.incomplete->enabled());
    EXPECT_EQ(bloodCount(), 2);
}

// With a failure on screen, a completed count shows no success.
TEST_F(PersonDeathTest, AFailureOnScreenWithholdsTheSuccess) {
    auto& target = person("Target", {0, 0, 10}, true, 1);
    auto& innocent = person("Passer", {3, 0, 10}, false, 1);
    t.frames(1);
    shoot(innocent);
    settle();
    shoot(target);
    settle();
    EXPECT_FALSE(DieAnimationPlay::innocentPersonFlag);
    EXPECT_FALSE(level.complete->enabled());
    EXPECT_THAT(trace.soundKeys(), Not(Contains(kAccomplished)));
}

TEST_F(PersonDeathTest, WithNoRequiredDeathsTheFirstKillCompletesTheMission) {
    auto& target = person("Target", {0, 0, 10}, true, 0);
    t.frames(1);
    shoot(target);
    EXPECT_EQ(DieAnimationPlay::personDieNumber, -1);
    settle();
    EXPECT_TRUE(level.complete->enabled());
}

TEST_F(PersonDeathTest, OnlyBulletsAreHeardAndAnAccidentLevelKeepsThem) {
    auto& target = person("Target", {0, 0, 10}, true, 1);
    auto& other = person("Other", {3, 0, 10}, true, 1);
    other.AccidentLevel = false;
    t.frames(1);
    Entity& log = scenes::instantiate({"prefabs/bullet.yaml"}, {-50, 0, -50});
    log.setTag("logs");
    target.onTriggerEnter(*log.getComponent<Collider>());
    t.frames(1);
    EXPECT_TRUE(target.tempDieFlag);
    EXPECT_FALSE(level.lookAt->target);
    EXPECT_TRUE(target.entity().getComponent<Animation>()->isPlaying());

    Ref<Entity> kept = &shoot(other);
    Ref<Entity> gone = &shoot(target);
    t.frames(1);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
    EXPECT_EQ(level.lookAt->target.get(), &target.entity());
}

// One body falls: the ragdoll takes the living pose part by part and the living model is no
// longer drawn, while its trigger stays for later bullets.
TEST_F(PersonDeathTest, TheRagdollReplacesThePersonWhereItStood) {
    auto& target = person("Target", {2, 0, 10}, true, 1);
    Entity& living = target.entity();
    living.setEulerAngles({0, 90, 0});
    living.find("Pelvis/Torso")->setLocalEulerAngles({0, 0, 30});
    t.frames(1);
    const Vec3 torso = living.find("Pelvis/Torso")->position();
    const Quat torsoTurn = living.find("Pelvis/Torso")->rotation();
    Entity& ragdoll = *target.RagdollActivate;

    shoot(target);
    EXPECT_TRUE(ragdoll.activeSelf());
    EXPECT_LT(glm::length(ragdoll.find("Pelvis/Torso")->position() - torso), 1e-4f);
    EXPECT_GT(std::abs(glm::dot(ragdoll.find("Pelvis/Torso")->rotation(), torsoTurn)), 0.9999f);
    for (const auto* r : living.getComponentsInChildren<MeshRenderer>(true))
        EXPECT_FALSE(r->enabled()) << r->entity().path();
    for (const auto* r : ragdoll.getComponentsInChildren<MeshRenderer>(true))
        EXPECT_TRUE(r->enabled()) << r->entity().path();
    EXPECT_NE(living.getComponent<Collider>(), nullptr);
    EXPECT_FALSE(living.getComponent<Animation>()->isPlaying());

    t.frames(3);
    // 3000 N on the 10 kg pelvis for one step, along world forward only.
    const Vec3 v = ragdoll.find("Pelvis")->getComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.z, 3);
    EXPECT_NEAR(v.x, 0, 1e-3);
    EXPECT_NEAR(v.y, 0, 1e-3);
    const Entity* blood = world().findByName("Blood");
    ASSERT_NE(blood, nullptr);
    EXPECT_LT(glm::length(blood->position() - Vec3(2, 0, 10)), 1e-4f);
}

// Half a second after the death the game slows to 0.3 and the view zooms in; half a game
// second later time runs at 1 again.
TEST_F(PersonDeathTest, TheDeathZoomRunsInSlowMotion) {
    auto& target = person("Target", {0, 0, 10}, false, 1);
    target.fieldofview = 10;
    t.frames(1);
    shoot(target);
    t.frames(20);
    EXPECT_FALSE(target.MakingCameraLerp);
    EXPECT_FLOAT_EQ(time::timeScale(), 1);
    t.frames(15);
    EXPECT_TRUE(target.MakingCameraLerp);
    EXPECT_FLOAT_EQ(time::timeScale(), 0.3f);
    t.frames(40);
    EXPECT_LT(level.camera->fieldOfView, 30);
    t.frames(100);
    EXPECT_FALSE(target.MakingCameraLerp);
    EXPECT_FLOAT_EQ(time::timeScale(), 1);
    const auto scales = trace.timeScales();
    ASSERT_GE(scales.size(), 2u);
    EXPECT_FLOAT_EQ(scales.front(), 0.3f);
    EXPECT_FLOAT_EQ(scales.back(), 1);
}

// The police levels' variant keeps its own count, makes no death sound, and shows its
// success over a failure, silently.
TEST_F(PersonDeathTest, ThePoliceVariantDiffersInCountSoundAndSuccessTest) {
    auto& innocent = person<DieAnimationPoilice>("Passer", {3, 0, 10}, false, 1);
    auto& target = person<DieAnimationPoilice>("Officer", {0, 0, 10}, true, 1);
    DieAnimationPlay::personDieNumber = 7;
    DieAnimationPlay::innocentPersonFlag = true;
    t.frames(1);
    EXPECT_EQ(DieAnimationPoilice::personDieNumber, 1);
    shoot(innocent);
    settle();
    ASSERT_TRUE(level.incomplete->enabled());
    shoot(target);
    settle();
    EXPECT_EQ(DieAnimationPoilice::personDieNumber, 0);
    EXPECT_FALSE(DieAnimationPoilice::innocentPersonFlag);
    EXPECT_TRUE(level.complete->enabled());
    EXPECT_EQ(level.headlineText(), "Mission Accomplished");
    EXPECT_EQ(DieAnimationPlay::personDieNumber, 7);
    EXPECT_TRUE(DieAnimationPlay::innocentPersonFlag);
    EXPECT_THAT(trace.soundKeys(), Not(Contains(kManDie)));
    EXPECT_THAT(trace.soundKeys(), Not(Contains(kAccomplished)));
}

// The whole way: a pushed bullet flies into the person's trigger volume.
TEST_F(PersonDeathTest, AFlyingBulletKillsThePersonItEnters) {
    auto& target = person("Target", {0, 0, 10}, true, 1);
    t.frames(1);
    Entity& bullet = scenes::instantiate({"prefabs/bullet.yaml"}, {0, 1, 0});
    bullet.setTag("bullet");
    bullet.getComponent<Rigidbody>()->setVelocity({0, 0, 40});
    t.frames(30);
    EXPECT_FALSE(target.tempDieFlag);
    EXPECT_EQ(world().findByName("Bullet"), nullptr);
}

} // namespace
