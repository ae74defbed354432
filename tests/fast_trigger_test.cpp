// Scripted bullets are far faster than a trigger volume is thick: they still enter the volumes
// they cross within one step, and stop at thin walls. Run by the engine, one step a frame.

#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace platform;
using ::testing::ElementsAre;

// Fires a small sphere along z at trigger volumes and reads from one shared log who was told of
// whom and in which step. Entities are built asleep, given their parts and a Recorder, then
// brought to life; steps() raises the counter before it runs a frame as long as one fixed step, so
// an entry carries the step it happened in. The first tests vary the speed, the next removes the
// bullet in mid-report, and the last turn to slow bodies and to pairs that overlap from the start.
constexpr float kStep = 0.02f;
constexpr float kPush = 50000; // newtons, for one step
// A scene of the bullet's own, so unloading it takes the bullet and leaves the people, who are in
// scene 0.
constexpr int kBulletScene = 7;

// Writes "step: entity what other" for every trigger report its entity gets.
class Recorder : public Component {
  public:
    std::vector<std::string>* log = nullptr;
    // A pointer, not a copy, so an entry reads the fixture's counter at the time of the report.
    const int* step = nullptr;
    std::function<void(Recorder&)> onEnter; // runs inside onTriggerEnter
    std::vector<float> enteredAtZ, leftAtZ; // where this entity was at each report

    void note(const std::string& what, Collider& other) {
        log->push_back(std::to_string(*step) + ": " + entity().name() + " " + what + " " +
                       other.entity().name());
    }
    void onTriggerEnter(Collider& other) override {
        enteredAtZ.push_back(entity().position().z);
        note("enter", other);
        // Has to stay last, after the position and the log entry: the callback can unload the
        // scene this script lives in, and then no member may be touched.
        if (onEnter)
            onEnter(*this);
    }
    void onTriggerLeave(Collider& other) override {
        leftAtZ.push_back(entity().position().z);
        note("leave", other);
    }
};

class FastTrigger : public ::testing::Test {
  protected:
    // The last argument leaves the entity asleep, so its colliders and body can be set up in full
    // before live() wakes it.
    Entity& make(const std::string& name, Vec3 at, int scene = 0) {
        Entity& e = t.engine.world().createEntity(name, nullptr, scene, false);
        e.setPosition(at);
        return e;
    }
    Entity& live(Entity& e) {
        t.engine.world().bringToLife(e);
        return e;
    }
    Recorder& record(Entity& e) {
        Recorder& r = e.addComponent<Recorder>();
        r.log = &log;
        r.step = &step;
        return r;
    }
    // A person's volume: 0.5 wide, 2 high and 0.3 thick along the flight.
    Entity& person(const std::string& name, float z) {
        Entity& e = make(name, {0, 1, z});
        BoxCollider& volume = e.addComponent<BoxCollider>();
        volume.size = {0.5f, 2, 0.3f};
        volume.isTrigger = true;
        record(e);
        return live(e);
    }
    // Plain pointers into the world: once the bullet is destroyed they must not be followed, so
    // the two-volume test looks at the log alone after its steps.
    struct Shot {
        Entity* entity;
        Rigidbody* body;
        Recorder* recorder;
    };
    Shot bullet(float mass, int scene = 0) {
        Entity& e = make("Bullet", {0, 1, 0}, scene);
        e.addComponent<SphereCollider>().radius = 0.05f;
        Rigidbody& b = e.addComponent<Rigidbody>();
        b.mass = mass;
        b.useGravity = false;
        Recorder& r = record(e);
        live(e);
        return {&e, &b, &r};
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            ++step;
            t.frames(1, kStep);
        }
    }

    testing_support::TestEngine t;
    std::vector<std::string> log;
    int step = 0;
};

// --- Speeds --------------------------------------------------------------------------------

struct SpeedCase {
    const char* name;
    float mass; // pushed by 50000 N for one step
};

class FastTriggerSpeed : public FastTrigger, public ::testing::WithParamInterface<SpeedCase> {
  protected:
    // Force times time over mass: 50000 * 0.02 / 10 is 100 m/s, and with a mass of 0.05 it is
    // 20000 m/s.
    float speed() const { return kPush * kStep / GetParam().mass; }
};

TEST_P(FastTriggerSpeed, EntersOnceInTheStepItCrossesAndLeavesAtTheNext) {
    // Away from the points the slowest reaches at the end of its steps (2 metres apart).
    constexpr float kAt = 50.9f;
    person("Person", kAt);
    Shot s = bullet(GetParam().mass);
    s.body->AddForce({0, 0, kPush});
    // The slowest bullet, at 2 m a step, enters in step 26 and leaves in step 27, so 30 steps hold
    // the whole crossing at each speed.
    steps(30);
    EXPECT_NEAR(s.body->velocity().z, speed(), speed() * 0.01f);
    // Whole steps flown before the volume, plus the one that reaches it: at 100 m/s 50.9 / 2 gives
    // 25 + 1 = 26, at 1000 m/s 50.9 / 20 gives 2 + 1 = 3, and at the two higher speeds the first
    // step already covers it.
    const int crossed = static_cast<int>(kAt / (speed() * kStep)) + 1;
    const std::string at = std::to_string(crossed) + ": ",
                      next = std::to_string(crossed + 1) + ": ";
    // The volume's side is told before the bullet's, and the leave comes a step later even when
    // the bullet is already far past the volume.
    EXPECT_THAT(log, ElementsAre(at + "Person enter Bullet", at + "Bullet enter Person",
                                 next + "Person leave Bullet", next + "Bullet leave Person"));
}

// At 20000 m/s a step covers 400 m, so the volume at 50 and the wall at 80 lie in the same first
// step; the bullet has to report the one and stop at the other.
TEST_P(FastTriggerSpeed, StopsAtAThinWallBehindTheVolume) {
    person("Person", 50);
    Entity& wall = make("Wall", {0, 1, 80});
    wall.addComponent<BoxCollider>().size = {4, 4, 0.1f};
    live(wall);
    Shot s = bullet(GetParam().mass);
    s.body->AddForce({0, 0, kPush});
    steps(50);
    EXPECT_LT(s.entity->position().z, 80);
    // Beyond the volume's far face at 50.15, so it was the wall and not the trigger that stopped
    // the bullet.
    EXPECT_GT(s.entity->position().z, 50.5f);
    EXPECT_EQ(s.recorder->enteredAtZ.size(), 1u) << "the volume on the way still entered";
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastTriggerSpeed,
                         ::testing::Values(SpeedCase{"m100_per_s", 10}, SpeedCase{"m1000_per_s", 1},
                                           SpeedCase{"m5000_per_s", 0.2f},
                                           SpeedCase{"m20000_per_s", 0.05f}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Two volumes in one step, and a bullet gone in the first report --------------------------

struct DestroyCase {
    const char* name;
    bool destroy, atOnce;
    std::vector<std::string> expected;
};

class FastTriggerTwo : public FastTrigger, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(FastTriggerTwo, VolumesAreEnteredInTheOrderOfTheFlight) {
    person("Far", 60); // made first: the order of the flight is not the order of making
    person("Near", 40);
    // A mass of 0.05 flies 400 m a step, past both 40 and 60 in step 1.
    Shot s = bullet(0.05f, kBulletScene);
    if (GetParam().destroy)
        s.recorder->onEnter = [this, atOnce = GetParam().atOnce](Recorder& self) {
            // Unloading removes the bullet inside its own report, while destroy just marks it
            // until the end of the frame. Both must keep Far from hearing of it.
            if (atOnce)
                t.engine.world().unloadScene(kBulletScene); // the bullet and this script go now
            else
                t.engine.world().destroy(self.entity());
        };
    s.body->AddForce({0, 0, kPush});
    steps(5);
    // Compares the whole log, so a stray leave from a bullet that is gone would fail too. When it
    // flies on, enters run near to far and leaves far to near.
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    FastTrigger, FastTriggerTwo,
    ::testing::Values(
        DestroyCase{"flies_on",
                    false,
                    false,
                    {"1: Near enter Bullet", "1: Bullet enter Near", "1: Far enter Bullet",
                     "1: Bullet enter Far", "2: Far leave Bullet", "2: Bullet leave Far",
                     "2: Near leave Bullet", "2: Bullet leave Near"}},
        DestroyCase{
            "destroyed_at_once", true, true, {"1: Near enter Bullet", "1: Bullet enter Near"}},
        // Marked for destruction, it is gone for the rest of the frame: the person behind is
        // spared.
        DestroyCase{"destroyed_at_the_end_of_the_frame",
                    true,
                    false,
                    {"1: Near enter Bullet", "1: Bullet enter Near"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Slow bodies -----------------------------------------------------------------------------

TEST_F(FastTrigger, ASlowBodyEntersWhenItTouchesAndLeavesWhenItIsThrough) {
    person("Person", 1);
    Shot s = bullet(0.05f);
    s.body->setVelocity({0, 0, 2}); // 4 cm a step
    // 60 steps at 4 cm carry it to 2.4, well past the volume, so both reports have come.
    steps(60);
    ASSERT_EQ(s.recorder->enteredAtZ.size(), 1u);
    ASSERT_EQ(s.recorder->leftAtZ.size(), 1u);
    // The sphere of 0.05 touches the volume's faces at z = 0.85 and 1.15.
    EXPECT_GE(s.recorder->enteredAtZ[0], 0.8f);
    // Contact starts with the centre at 0.85 - 0.05 = 0.8. Reports come once a step, so the
    // position may be up to one step of 0.04 further on, with 1 mm for rounding.
    EXPECT_LT(s.recorder->enteredAtZ[0], 0.8f + 0.04f + 1e-3f);
    // The same at the far face: 1.15 + 0.05 = 1.2.
    EXPECT_GT(s.recorder->leftAtZ[0], 1.2f);
    EXPECT_LT(s.recorder->leftAtZ[0], 1.2f + 0.04f + 1e-3f);
    EXPECT_EQ(log.size(), 4u);
}

} // namespace

// --- Which pairs report --------------------------------------------------------------------

// A trigger volume reports what can enter it: anything with a body and the controllers other
// than the one carrying it; two bodiless volumes, or a bodiless volume and static scenery,
// never meet. Layers do not change it.
enum class Volume { Static, OnKinematicBody };
// Character has a controller and no Rigidbody; CarryingCharacter is built the same way, but gets
// the volume as its child; Trigger and Static have no body.
enum class Other { Dynamic, Kinematic, Character, CarryingCharacter, Trigger, Static };

struct PairCase {
    const char* name;
    Volume volume;
    Other other;
    int otherLayer;
    bool entered;
};

class FastTriggerPairs : public FastTrigger, public ::testing::WithParamInterface<PairCase> {
  protected:
    // The volume, as a child of `parent` when given.
    Entity& volume(Entity* parent) {
        Entity& e = t.engine.world().createEntity("Volume", parent, 0, false);
        e.setPosition({0, 1, 0});
        BoxCollider& box = e.addComponent<BoxCollider>();
        box.size = {1, 1, 1};
        box.isTrigger = true;
        if (GetParam().volume == Volume::OnKinematicBody) {
            Rigidbody& b = e.addComponent<Rigidbody>();
            b.isKinematic = true;
            b.useGravity = false;
        }
        record(e);
        return live(e);
    }
    Entity& other() {
        // Its centre at 1.2 lies inside the volume's 0.5 to 1.5, so the pair overlaps before the
        // first step and no movement is needed.
        Entity& e = make("Other", {0, 1.2f, 0});
        e.setLayer(GetParam().otherLayer);
        switch (GetParam().other) {
        case Other::Dynamic:
        case Other::Kinematic: {
            e.addComponent<SphereCollider>().radius = 0.3f;
            Rigidbody& b = e.addComponent<Rigidbody>();
            b.useGravity = false;
            b.isKinematic = GetParam().other == Other::Kinematic;
            break;
        }
        case Other::Character:
        case Other::CarryingCharacter:
            e.addComponent<CharacterController>();
            break;
        case Other::Trigger: {
            BoxCollider& box = e.addComponent<BoxCollider>();
            box.size = {0.5f, 0.5f, 0.5f};
            box.isTrigger = true;
            break;
        }
        case Other::Static:
            e.addComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
            break;
        }
        record(e);
        return live(e);
    }
};

TEST_P(FastTriggerPairs, ReportsExactlyThePairsThatCanEnter) {
    Entity& o = other();
    volume(GetParam().other == Other::CarryingCharacter ? &o : nullptr);
    // An overlap from the start is told in step 1; two further steps show that it is not told
    // again.
    steps(3);
    if (GetParam().entered)
        EXPECT_THAT(log, ElementsAre("1: Volume enter Other", "1: Other enter Volume"));
    else
        EXPECT_THAT(log, ElementsAre());
}

// A body on either side is enough: two bodiless volumes stay silent, but the volume on a kinematic
// body meets both another volume and scenery. The character carrying the volume stays unreported
// even then.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FastTriggerPairs,
    ::testing::Values(
        PairCase{"StaticVolumeDynamicBody", Volume::Static, Other::Dynamic, 0, true},
        PairCase{"StaticVolumeDynamicBodyOtherLayer", Volume::Static, Other::Dynamic, 9, true},
        PairCase{"StaticVolumeKinematicBody", Volume::Static, Other::Kinematic, 0, true},
        PairCase{"StaticVolumeKinematicBodyOtherLayer", Volume::Static, Other::Kinematic, 9, true},
        PairCase{"StaticVolumeCharacter", Volume::Static, Other::Character, 0, true},
        PairCase{"StaticVolumeCharacterOtherLayer", Volume::Static, Other::Character, 9, true},
        PairCase{"VolumeInItsOwnCharacter", Volume::Static, Other::CarryingCharacter, 0, false},
        PairCase{"BodyVolumeInItsOwnCharacter", Volume::OnKinematicBody, Other::CarryingCharacter,
                 0, false},
        PairCase{"StaticVolumeStaticVolume", Volume::Static, Other::Trigger, 0, false},
        PairCase{"StaticVolumeStaticVolumeOtherLayer", Volume::Static, Other::Trigger, 9, false},
        PairCase{"BodyVolumeStaticVolume", Volume::OnKinematicBody, Other::Trigger, 0, true},
        PairCase{"StaticVolumeStaticScenery", Volume::Static, Other::Static, 0, false},
        PairCase{"StaticVolumeStaticSceneryOtherLayer", Volume::Static, Other::Static, 9, false},
        PairCase{"BodyVolumeStaticScenery", Volume::OnKinematicBody, Other::Static, 0, true},
        PairCase{"BodyVolumeDynamicBody", Volume::OnKinematicBody, Other::Dynamic, 9, true},
        PairCase{"BodyVolumeCharacter", Volume::OnKinematicBody, Other::Character, 0, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });
