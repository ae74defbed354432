// The car-ride levels' controls: target buttons and volumes, the target camera, the fire
// button and its bullets, the zoom volume and the route hints, on entities built in code.

#include "core/HomeNextButtonsEnabling.h"
#include "platform/animation/animation.h"
#include "platform/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scenes.h"
#include "platform/smooth_look_at.h"
#include "platform/time.h"
#include "sniper/BulletShooting.h"
#include "sniper/HitBulletCar.h"
#include "sniper/NextTargetButton.h"
#include "sniper/NextTargetTrigger.h"
#include "sniper/OnEnterChangeFOV.h"
#include "sniper/PreviousTargetButton.h"
#include "sniper/SmoothLookAtTarget.h"
#include "sniper/SpawnPointLookAt.h"
#include "sniper/WallHitBullet.h"
#include "sniper/bulletFireRotate.h"
#include "sniper/gameOverScript.h"
#include "support/named_cases.h"
#include "support/test_engine.h"
#include "ui/AudioController.h"
#include "ui/TouchHereScript.h"
#include "ui/TouchHereScriptLevel02.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
using namespace platform;
using testing_support::fixture;
using testing_support::TestEngine;

// Replaces the real audio output in these tests. Each one-shot is stored in call order, so a test
// can count a clip by its id or check that one press made exactly one sound.
struct RecordingAudio final : AudioDevice {
    struct Played {
        std::string clip;
        float volume;
    };
    std::vector<Played> played;
    // The third argument is left unnamed because it is not recorded; only the clip id and the
    // volume can be asserted afterwards.
    void playOneShot(const SoundClip& clip, float volume, float) override {
        played.push_back({clip.id, volume});
    }
    bool silent() const override { return false; }
    int count(const std::string& clip) const {
        // std::count_if returns a signed difference type; the cast to int keeps the comparisons
        // with plain int literals and counters free of mixed types.
        return static_cast<int>(std::count_if(played.begin(), played.end(),
                                              [&](const Played& p) { return p.clip == clip; }));
    }
};

// Compares axis by axis, so a failure names the component that is off. The default tolerance suits
// positions and unit vectors; callers that compare Euler angles in degrees pass 0.01.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Common base of the suites below. It supplies an engine with recorded audio, plus helpers that
// drive GUI buttons through the input queue and make colliders to hand to the trigger callbacks.
class CarRide : public ::testing::Test {
  protected:
    // Derived fixtures that override this must call it first. It installs the recorder and creates
    // the sound controller with three distinct clip ids, which the tests then look up in the
    // recorder.
    void SetUp() override {
        t.engine.setAudio(&audio);
        Entity& player = t.entity("AudioController");
        player.addComponent<AudioSource>();
        auto& controller = player.addComponent<game::AudioController>();
        controller.bulletSound = {"sound.shot"};
        controller.come_out = {"sound.comeout"};
        controller.Button_press = {"sound.button"};
        // This flag is static and outlives a test's entities, so a shot fired in one test would
        // otherwise still be visible in the next.
        game::BulletShooting::bulletShootAlert = false;
    }

    // Adds a texture whose resting picture is "normal", the id a button has to restore on release.
    // Tests that only watch whether a picture is enabled pass an empty rectangle, as nothing is
    // pressed there.
    GUITexture& guiTexture(Entity& e, Rect inset) {
        auto& texture = e.addComponent<GUITexture>();
        texture.pixelInset = inset;
        texture.picture = {"normal"};
        return texture;
    }
    // The pointer goes down on `e`'s GUI texture, and up again in a later frame.
    void press(const Entity& e, double dt = 1.0 / 60.0) {
        // The centre of the rectangle on screen is used, so the hit does not depend on how the
        // inset is anchored. The move is queued before the down event, which puts the pointer over
        // the texture first. One frame is then run, so the effects of the press can be checked as
        // soon as this returns.
        const Vec2 at = e.getComponent<GUITexture>()->screenRect().centre();
        t.engine.input().queue({InputEvent::Type::Move, 0, at, {}, false});
        t.engine.input().queue({InputEvent::Type::Down, 0, at, {}, false});
        t.frames(1, dt);
    }
    // Runs a frame of its own, which leaves the caller a moment between press and release to look
    // at the held state. Callers pass a short dt when the time between the two matters.
    void release(const Entity& e, double dt = 1.0 / 60.0) {
        const Vec2 at = e.getComponent<GUITexture>()->screenRect().centre();
        t.engine.input().queue({InputEvent::Type::Up, 0, at, {}, false});
        t.frames(1, dt);
    }
    // The player's car, or anything else that drives into a volume.
    Collider& visitor(const std::string& tag) {
        // The tag becomes part of the name, so the wall test can find the entity again by its
        // path. Making two visitors with one tag in a single test would give them the same name.
        Entity& e = t.entity("Visitor_" + tag);
        e.setTag(tag);
        // Tests call onTriggerEnter or onTriggerLeave themselves. A collider overlapping a volume
        // could cause a second, physical entry and upset the counts.
        e.setPosition({0, -100, 0}); // far from every volume: the tests report entries
        return e.addComponent<BoxCollider>();
    }

    TestEngine t{960, 640, fixture("car_ride")};
    RecordingAudio audio;
};

// --- Target selection ------------------------------------------------------------------------

struct TargetCase {
    std::string name;
    int entries;             // in the buttons' list
    int start;               // the buttons' shared index at the start
    int triggerIndex;        // the trigger's fixed index into its own two entries
    std::string actions;     // N next release, P previous release, T the car enters the trigger
    int expectedIndex;       // the buttons' index afterwards
    std::string expectedAim; // the entity both targets name afterwards ("Start": unchanged)
};

// Each case runs on a fresh fixture, so neither the shared index nor the aims carry over from one
// case to the next.
class TargetSelection : public CarRide, public ::testing::WithParamInterface<TargetCase> {};

// Replays a string of button presses and trigger entries against one pair of targets, then checks
// the shared index and both aims. For "TN" from index 0, the trigger aims both at T1 and leaves
// the index at 0; the next button then steps to 1 and aims both at P1.
TEST_P(TargetSelection, ButtonsAndTriggerPointBothTargets) {
    const TargetCase& c = GetParam();
    Entity& start = t.entity("Start");
    start.setPosition({0, 0, 50});

    Entity& spawn = t.entity("Spawn");
    auto& spawnPoint = spawn.addComponent<game::SpawnPointLookAt>();
    auto& camera = t.entity("TargetCamera").addComponent<game::SmoothLookAtTarget>();
    // Selects the mode in which the camera itself faces its target. No character is assigned here,
    // and this test is only about which entity gets selected.
    camera.smooth = false;
    camera.SpawnPointLookAtScript = &spawnPoint;
    // Both targets begin at the same entity, so a final name of "Start" shows that an action left
    // them alone rather than clearing them.
    camera.target = &start;
    auto& view = t.entity("View").addComponent<SmoothLookAt>();
    view.target = &start;

    Entity& nextEntity = t.entity("NextTargetButton");
    guiTexture(nextEntity, {10, 10, 100, 40});
    auto& next = nextEntity.addComponent<game::NextTargetButton>();
    next.SmoothLookAtTargetScript = &camera;
    next.ViewLookAtScript = &view;
    next.textureGlow = {"glow"};
    // The index is written without a range check on purpose: several cases begin at -1, -5, 3 or 7
    // with three entries.
    next.TargetedPerson = c.start;
    for (int i = 0; i < c.entries; ++i) {
        Entity& person = t.entity("P" + std::to_string(i));
        person.setPosition({static_cast<float>(i) * 5, 0, 20});
        // The names P0, P1 and so on differ from the trigger's T0 and T1, so the final name tells
        // which list supplied the target as well as which entry.
        next.PersonTargets.emplace_back(&person);
    }
    Entity& previousEntity = t.entity("PreviousTargetButton");
    guiTexture(previousEntity, {200, 10, 100, 40});
    auto& previous = previousEntity.addComponent<game::PreviousTargetButton>();
    previous.SmoothLookAtTargetScript = &camera;
    previous.ViewLookAtScript = &view;
    // The previous button gets no list and no index of its own here. It works on those of the next
    // button through this link, which is why one expected index covers both buttons.
    previous.NextTargetButtonScript = &next;
    previous.textureGlow = {"glow"};

    auto& trigger = t.entity("Trigger").addComponent<game::NextTargetTrigger>();
    trigger.SmoothLookAtTargetScript = &camera;
    trigger.ViewLookAtScript = &view;
    // Separate from the buttons' index. With two entries, the value 2 used by one case lies just
    // past the end, and the trigger must then leave both targets unchanged.
    trigger.TargetedPerson = c.triggerIndex;
    for (int i = 0; i < 2; ++i) {
        Entity& entry = t.entity("T" + std::to_string(i));
        entry.setPosition({static_cast<float>(i) * 5, 0, -20});
        trigger.PersonTargets.emplace_back(&entry);
    }
    Collider& car = visitor("ChangeFOV");
    t.frames(1);

    int presses = 0;
    for (const char action : c.actions) {
        if (action == 'T') {
            // Called directly instead of moving the car into the volume, so the order of actions
            // does not depend on physics steps.
            trigger.onTriggerEnter(car);
            t.frames(1);
            continue;
        }
        Entity& button = action == 'N' ? nextEntity : previousEntity;
        press(button);
        // The picture changes on every press, including those that cannot select anything, such as
        // a press on an empty list.
        EXPECT_EQ(button.getComponent<GUITexture>()->picture.id, "glow");
        release(button);
        EXPECT_EQ(button.getComponent<GUITexture>()->picture.id, "normal");
        ++presses;
    }

    EXPECT_EQ(next.TargetedPerson, c.expectedIndex);
    // Fatal checks, because the lines below dereference both targets to read their names.
    ASSERT_TRUE(camera.target);
    ASSERT_TRUE(view.target);
    EXPECT_EQ(camera.target->name(), c.expectedAim);
    EXPECT_EQ(view.target->name(), c.expectedAim);
    EXPECT_EQ(audio.count("sound.button"), presses) << "every press sounds, whatever it selects";
}

// Next adds one only while the index is below the last entry, and previous subtracts one only
// while it is above zero. The targets change only if the result is a valid entry. With three
// entries, 7 stays 7 on next but becomes 6 on previous, still outside, so the aim remains Start; 3
// becomes 2 and selects P2. From -5, next gives -4 and selects nothing, while -1 gives 0 and
// selects P0. Previous at 0 keeps the index yet assigns P0 again.
INSTANTIATE_TEST_SUITE_P(
    CarRide, TargetSelection,
    ::testing::Values(
        TargetCase{"NextStepsForward", 3, 0, 0, "N", 1, "P1"},
        TargetCase{"NextTwice", 3, 0, 0, "NN", 2, "P2"},
        TargetCase{"NextAtTheLastEntryLeavesTheTargets", 3, 2, 0, "N", 2, "Start"},
        TargetCase{"PreviousStepsBack", 3, 2, 0, "P", 1, "P1"},
        TargetCase{"PreviousAtEntryZeroSetsEntryZeroAgain", 3, 0, 0, "P", 0, "P0"},
        TargetCase{"NextOnAnEmptyList", 0, 0, 0, "N", 0, "Start"},
        TargetCase{"PreviousOnAnEmptyList", 0, 0, 0, "P", 0, "Start"},
        TargetCase{"NextFromBeyondTheList", 3, 7, 0, "N", 7, "Start"},
        TargetCase{"PreviousFromBeyondTheList", 3, 7, 0, "P", 6, "Start"},
        TargetCase{"PreviousFromJustBeyondTheListReachesTheLast", 3, 3, 0, "P", 2, "P2"},
        TargetCase{"NextFromMinusOneReachesEntryZero", 3, -1, 0, "N", 0, "P0"},
        TargetCase{"NextFromFarBelowTheList", 3, -5, 0, "N", -4, "Start"},
        TargetCase{"PreviousFromBelowTheListStays", 3, -1, 0, "P", -1, "Start"},
        TargetCase{"TriggerSelectsItsOwnEntry", 3, 0, 1, "T", 0, "T1"},
        TargetCase{"TriggerWithAnIndexOutsideItsList", 3, 0, 2, "T", 0, "Start"},
        TargetCase{"NextAfterTheTriggerMovesFromTheButtonsIndex", 3, 0, 1, "TN", 1, "P1"},
        TargetCase{"TriggerAfterTheButtonsLeavesTheirIndex", 3, 0, 0, "NNT", 2, "T0"}));

// The trigger has a valid entry to select, so only the visitor's tag can be what prevents the
// change.
TEST_F(CarRide, TargetVolumesCountOnlyThePlayersCar) {
    Entity& start = t.entity("Start");
    auto& spawnPoint = t.entity("Spawn").addComponent<game::SpawnPointLookAt>();
    auto& camera = t.entity("TargetCamera").addComponent<game::SmoothLookAtTarget>();
    camera.smooth = false;
    camera.SpawnPointLookAtScript = &spawnPoint;
    camera.target = &start;
    auto& view = t.entity("View").addComponent<SmoothLookAt>();
    auto& trigger = t.entity("Trigger").addComponent<game::NextTargetTrigger>();
    trigger.SmoothLookAtTargetScript = &camera;
    trigger.ViewLookAtScript = &view;
    trigger.PersonTargets.emplace_back(&t.entity("T0"));

    trigger.onTriggerEnter(visitor("bullet"));
    trigger.onTriggerEnter(visitor("Untagged"));
    EXPECT_EQ(camera.target->name(), "Start");
    // The view was never given a target in this test, so an empty reference proves that the
    // trigger did not write to it either.
    EXPECT_FALSE(view.target);
}

// --- Target camera ---------------------------------------------------------------------------

class TargetCamera : public CarRide {
  protected:
    // Builds a seated character, a person to look at and a spawn point, but assigns no target;
    // each test decides that. The smooth flag keeps its default, which is the seated mode.
    void SetUp() override {
        CarRide::SetUp();
        character = &scenes::instantiate({"prefabs/seated.yaml"}, {0, 0, 0});
        person = &t.entity("Person");
        person->setPosition({10, 2, 10});
        Entity& spawn = t.entity("Spawn");
        spawn.setPosition({0, 1, 0});
        spawnPoint = &spawn.addComponent<game::SpawnPointLookAt>();
        Entity& e = t.entity("TargetCamera");
        // Three different non-zero angles, so a check can tell a change of yaw alone from a reset
        // of the whole rotation. Seated mode is expected to turn {10, 30, 5} into {10, 180, 5}.
        e.setLocalEulerAngles({10, 30, 5});
        camera = &e.addComponent<game::SmoothLookAtTarget>();
        camera->characterTransform = character;
        camera->SpawnPointLookAtScript = spawnPoint;
    }
    Animation& animation() const { return *character->getComponent<Animation>(); }
    Vec3 angles() const { return camera->entity().localEulerAngles(); }

    Entity* character = nullptr;
    Entity* person = nullptr;
    game::SpawnPointLookAt* spawnPoint = nullptr;
    game::SmoothLookAtTarget* camera = nullptr;
};

// Seated mode acts only in a frame where the sitting clip is not playing. The test moves the yaw
// by hand to 40 and uses it as a marker: it survives as long as the clip plays and returns to 180
// when the clip has to be started again.
TEST_F(TargetCamera, SeatedModeSitsOnceAndTurnsTheSeatAroundUntilAnotherClipReplacesIt) {
    camera->target = person;
    t.frames(1);
    EXPECT_TRUE(animation().IsPlaying("SITTING"));
    expectNear(angles(), {10, 180, 5}, 0.01f);
    expectNear(spawnPoint->entity().forward(),
               glm::normalize(person->position() - spawnPoint->entity().position()));

    // While it sits, neither the clip nor the yaw is applied again.
    camera->entity().setLocalEulerAngles({10, 40, 5});
    // Thirty frames give a script that reapplied the yaw each frame ample chance to overwrite the
    // marker.
    t.frames(30);
    expectNear(angles(), {10, 40, 5}, 0.01f);

    // Another clip of the layer takes over: both come back in the next late frame.
    animation().Play("WAVE");
    // Guards the step below: if the new clip had not displaced the sitting one, finding it playing
    // afterwards would prove nothing.
    ASSERT_FALSE(animation().IsPlaying("SITTING"));
    t.frames(1);
    EXPECT_TRUE(animation().IsPlaying("SITTING"));
    expectNear(angles(), {10, 180, 5}, 0.01f);
}

// The prefab's own clip must still be playing, since this mode turns the camera entity and does
// not touch the character's animation.
TEST_F(TargetCamera, FacingModeLooksAtTheTargetAndLeavesTheCharacterAlone) {
    camera->smooth = false;
    camera->target = person;
    t.frames(2);
    EXPECT_TRUE(animation().IsPlaying("WAVE"));
    EXPECT_FALSE(animation().IsPlaying("SITTING"));
    const Entity& e = camera->entity();
    expectNear(e.forward(), glm::normalize(person->position() - e.position()));
}

// With no target, neither the camera nor the spawn point may turn. Both have a yaw that is not
// zero, so a reset to the identity would show up as well as a turn.
TEST_F(TargetCamera, WithoutATargetNothingTurnsAndAFrozenBodyStaysFrozen) {
    Rigidbody& body = camera->entity().addComponent<Rigidbody>();
    // Keeps the body from falling while the frames run; only its rotation is of interest.
    body.useGravity = false;
    spawnPoint->entity().setLocalEulerAngles({0, 45, 0});
    t.frames(3);
    // The test never sets this constraint itself, so finding it means the camera script has put it
    // on the body.
    EXPECT_TRUE(has(body.constraints, RigidbodyConstraints::FreezeRotation));
    EXPECT_FALSE(animation().IsPlaying("SITTING"));
    expectNear(spawnPoint->entity().localEulerAngles(), {0, 45, 0}, 0.01f);
    expectNear(angles(), {10, 30, 5}, 0.01f);
}

// --- Fire button -----------------------------------------------------------------------------

class FireButton : public CarRide {
  protected:
    // The flash is still on 0.008 s after a shot and gone at 0.012 s, so frames of 0.004 s can
    // observe both sides of that limit. At the usual 1/60 s one frame would pass over the whole
    // flash.
    static constexpr double kDt = 0.004; // frames shorter than the flash

    void SetUp() override {
        CarRide::SetUp();
        Entity& rig = t.entity("Rig");
        // The parent's turn of 90 degrees and the point's own 30 add up to 120 degrees in the
        // world. Local and world directions therefore lie 90 degrees apart, and a bullet that used
        // the wrong one would be easy to notice.
        rig.setEulerAngles({0, 90, 0});
        Entity& point = t.entity("SpawnPoint", &rig);
        point.setLocalPosition({0, 1, 0});
        point.setLocalEulerAngles({0, 30, 0});
        flash = &t.entity("Flash").addComponent<MeshRenderer>();
        flash->setEnabled(false);
        Entity& e = t.entity("FireButton");
        guiTexture(e, {700, 10, 100, 100});
        button = &e.addComponent<game::BulletShooting>();
        button->bulletShootingPoint = &point;
        button->bulletTemplate = {"prefabs/bullet.yaml"};
        button->bulletFireTexture = flash;
        button->texturGlowNormal = {{"fire.pressed"}, {"fire.rest"}};
        game::BulletShooting::bulletShootAlert = true; // left over from an earlier level
        button->bulletShootAlert2 = true;
        // Lets the button run its first frame, which has to clear the two alerts raised just
        // above. Every test of this fixture starts after that.
        t.frames(1, kDt);
    }
    // Finds bullets by name among the root entities, so a bullet spawned under a parent would not
    // be counted. Callers that take the last element rely on the newest root being listed last.
    std::vector<Entity*> bullets() {
        std::vector<Entity*> out;
        for (const auto& e : t.engine.world().roots())
            if (e->name() == "Bullet")
                out.push_back(e.get());
        return out;
    }
    bool alerts() const {
        return game::BulletShooting::bulletShootAlert && button->bulletShootAlert2;
    }

    MeshRenderer* flash = nullptr;
    game::BulletShooting* button = nullptr;
};

// Follows one shot frame by frame. The sound and bullet come with the press, but the alerts wait
// for the flash to end; only the first shot of a button raises them.
TEST_F(FireButton, FirstFrameClearsTheAlertsAndTheFirstShotRaisesThemAfterTheFlash) {
    EXPECT_FALSE(game::BulletShooting::bulletShootAlert);
    EXPECT_FALSE(button->bulletShootAlert2);

    press(button->entity(), kDt); // the shot starts at this frame's time
    EXPECT_EQ(button->entity().getComponent<GUITexture>()->picture.id, "fire.pressed");
    EXPECT_TRUE(flash->enabled());
    EXPECT_FALSE(game::BulletShooting::bulletShootAlert) << "not at the press itself";
    release(button->entity(), kDt); // 0.004 s on
    EXPECT_EQ(button->entity().getComponent<GUITexture>()->picture.id, "fire.rest");
    t.frames(1, kDt); // 0.008 s
    EXPECT_TRUE(flash->enabled());
    EXPECT_FALSE(game::BulletShooting::bulletShootAlert);
    EXPECT_FALSE(button->bulletShootAlert2);
    t.frames(1, kDt); // 0.012 s: the flash is over
    EXPECT_FALSE(flash->enabled());
    EXPECT_TRUE(game::BulletShooting::bulletShootAlert);
    EXPECT_TRUE(button->bulletShootAlert2);
    EXPECT_FALSE(button->bulletShootFlag);

    // A reader clears them; later shots never raise them again.
    game::BulletShooting::bulletShootAlert = false;
    button->bulletShootAlert2 = false;
    for (int i = 0; i < 3; ++i) {
        press(button->entity(), kDt);
        release(button->entity(), kDt);
        // Five frames are 0.02 s, longer than the flash, so each shot has finished before the next
        // press and a late alert would have had time to appear.
        t.frames(5, kDt);
    }
    EXPECT_FALSE(game::BulletShooting::bulletShootAlert);
    EXPECT_FALSE(button->bulletShootAlert2);
    // The first shot plus the three from the loop. Losing the alerts must not stop the firing
    // itself.
    EXPECT_EQ(bullets().size(), 4u);
    EXPECT_EQ(audio.count("sound.shot"), 4);
}

// A press is not refused while an earlier flash is running. Both sequences share one renderer, and
// each hides it at its own end without regard to the other.
TEST_F(FireButton, OverlappingPressesFireTwoBulletsAndTheFirstSequenceHidesTheFlash) {
    press(button->entity(), kDt);   // t0
    release(button->entity(), kDt); // t0 + 0.004
    press(button->entity(), kDt);   // t0 + 0.008: the second shot, within the first's flash
    EXPECT_EQ(bullets().size(), 2u);
    EXPECT_TRUE(flash->enabled());
    t.frames(1, kDt); // t0 + 0.012: the first sequence ends, the second is still on
    EXPECT_FALSE(flash->enabled());
    // For the second shot, fired at t0 + 0.008, this is again 0.012 s after its press. Its end
    // finds the flash already hidden and must leave it so.
    t.frames(2, kDt); // t0 + 0.02: the second ends too
    EXPECT_FALSE(flash->enabled());
    EXPECT_EQ(audio.count("sound.shot"), 2);
}

TEST_F(FireButton, TheBulletKeepsTheLocalRotationAndIsPushedAlongTheWorldForward) {
    const Entity& point = *button->bulletShootingPoint;
    const Vec3 forward = point.forward();
    // The two directions are at right angles, so their difference has a length of about 1.41, well
    // above 0.5. If someone straightened the rig, the checks below could no longer tell local from
    // world.
    ASSERT_GT(glm::length(forward - point.localRotation() * kWorldForward), 0.5f)
        << "the parent's turn must make the two differ";

    press(button->entity(), kDt);
    ASSERT_EQ(bullets().size(), 1u);
    Entity& bullet = *bullets().front();
    expectNear(bullet.position(), point.position());
    const Quat rotation = bullet.rotation();
    const Quat local = point.localRotation();
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1
    // and its absolute value is compared.
    EXPECT_NEAR(std::abs(glm::dot(rotation, local)), 1.0f, 1e-4f);

    // 50000 N for one 0.02 s step on 50 kg: 20 m/s, and no more after that step.
    t.frames(20, kDt);
    const Rigidbody& body = *bullet.getComponent<Rigidbody>();
    // Twenty frames of 0.004 s make 0.08 s, or four physics steps, yet the speed is that of a
    // single push: 50000 x 0.02 / 50 = 20. Gravity alone would add nearly 0.8 m/s in that time, so
    // the tight tolerance excludes it too.
    expectNear(body.velocity(), forward * 20.0f, 0.01f);
    t.frames(20, kDt);
    expectNear(body.velocity(), forward * 20.0f, 0.01f);
    EXPECT_GT(glm::dot(bullet.position() - point.position(), forward), 1.0f);
}

// Fires the same template before and after it is tagged, at a car body placed four metres down the
// line of fire.
TEST_F(FireButton, OnlyTaggedBulletsAreSwallowedByACarBody) {
    Entity& car = t.entity("Car");
    car.setPosition(button->bulletShootingPoint->position() +
                    button->bulletShootingPoint->forward() * 4.0f);
    // A trigger reports the contact without blocking, so an untagged bullet can pass through and
    // go on living.
    car.addComponent<BoxCollider>().isTrigger = true;
    car.addComponent<game::HitBulletCar>();
    auto fire = [&] {
        press(button->entity(), kDt);
        release(button->entity(), kDt);
        // Taken before the long run of frames, because the bullet may be destroyed during it. The
        // reference then tests false, where a plain pointer would dangle.
        Ref<Entity> bullet(bullets().back());
        t.frames(100, kDt); // 0.4 s: 8 m at 20 m/s, through the car
        return bullet;
    };

    const Ref<Entity> plain = fire();
    EXPECT_TRUE(plain) << "a copy of the untagged template flies on";

    // The result script tags the template on its first frame; later copies carry the tag.
    auto& result = t.entity("Result").addComponent<game::HomeNextButtonsEnabling>();
    // Both scripts name the same prefab, so a tag written to the template reaches the bullets that
    // the fire button creates later.
    result.bulletTemplate = button->bulletTemplate;
    t.frames(1, kDt);
    const Ref<Entity> tagged = fire();
    EXPECT_FALSE(tagged) << "a tagged bullet is swallowed";
    ASSERT_TRUE(plain);
    // Tagging the template must not reach back to copies that already exist; the first bullet
    // keeps the tag it was created with.
    EXPECT_EQ(plain->tag(), "Untagged");
}

TEST_F(CarRide, TheMuzzleFlashTurnsAFixedAnglePerFrame) {
    Entity& e = t.entity("Flash");
    e.addComponent<game::bulletFireRotate>();
    // The two frames differ in length by a factor of one hundred. A turn scaled by frame time
    // would end at a different angle from a fixed step per frame.
    t.frames(1, 0.1);
    t.frames(1, 0.001);
    // 2 x 1000 degrees = 2000 = 200 modulo 360, whatever the frame times.
    Entity& once = t.entity("Once");
    once.rotateLocal({0, 0, 1}, 200);
    EXPECT_NEAR(std::abs(glm::dot(e.localRotation(), once.localRotation())), 1.0f, 1e-5f);
}

// --- Route volumes ---------------------------------------------------------------------------

struct ZoomCase {
    std::string name;
    bool flagForNextButton;
    float timeScale;
    float fieldOfViewAfterOneFrame; // from 60 toward 50 in a 0.1 s frame
};

class ZoomVolume : public CarRide, public ::testing::WithParamInterface<ZoomCase> {};

// Sends a bullet and then the car through the same volume. The bullet must change nothing at all;
// the car shows the buttons and plays the sound within the call, while the field of view moves
// only in the frames after it.
TEST_P(ZoomVolume, OnlyTheCarShowsTheButtonsAndStartsThePullInScaledTime) {
    const ZoomCase& c = GetParam();
    Entity& view = t.entity("MainCamera");
    // The volume is given no camera reference and has to find this one itself; the tag is set for
    // that lookup.
    view.setTag("MainCamera");
    auto& camera = view.addComponent<Camera>();
    camera.fieldOfView = 60;
    // Returns a pointer to a texture that starts switched off, so a later enabled state can only
    // come from the volume. The component belongs to its entity, which the engine's world keeps
    // alive.
    auto hidden = [&](const std::string& name) {
        GUITexture& texture = guiTexture(t.entity(name), {});
        texture.setEnabled(false);
        return &texture;
    };
    auto& zoom = t.entity("Zoom").addComponent<game::OnEnterChangeFOV>();
    zoom.comeOutButton = hidden("ComeOutButton");
    zoom.PreviousButton = hidden("PreviousTargetButton");
    zoom.NextTargetButton = hidden("NextTargetButton");
    zoom.flagForNextButton = c.flagForNextButton;

    zoom.onTriggerEnter(visitor("bullet"));
    t.frames(3, 0.1);
    EXPECT_FALSE(zoom.comeOutButton->enabled());
    EXPECT_FALSE(zoom.makingLerp);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60);
    EXPECT_TRUE(audio.played.empty());

    // Set only after the bullet's frames, so those run at normal speed and would reveal a pull
    // that had started wrongly.
    time::setTimeScale(c.timeScale);
    zoom.onTriggerEnter(visitor("ChangeFOV"));
    EXPECT_TRUE(zoom.comeOutButton->enabled());
    EXPECT_TRUE(zoom.PreviousButton->enabled());
    // The flag governs the next button alone; the other two appear in every case.
    EXPECT_EQ(zoom.NextTargetButton->enabled(), c.flagForNextButton);
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].clip, "sound.comeout");
    EXPECT_FLOAT_EQ(audio.played[0].volume, 0.5f);
    t.frames(1, 0.1);
    EXPECT_NEAR(camera.fieldOfView, c.fieldOfViewAfterOneFrame, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(CarRide, ZoomVolume,
                         ::testing::Values(ZoomCase{"NormalSpeed", true, 1.0f, 59.0f},
                                           ZoomCase{"NextButtonHidden", false, 1.0f, 59.0f},
                                           ZoomCase{"SlowMotion", true, 0.3f, 59.7f},
                                           ZoomCase{"Paused", true, 0.0001f, 60.0f}));

// The pull has no end: it keeps working toward 50 after getting there, so a second entry has only
// the buttons and the sound left to trigger.
TEST_F(CarRide, ZoomPullLastsAndAnotherEntryShowsTheButtonsAgain) {
    Entity& view = t.entity("MainCamera");
    view.setTag("MainCamera");
    auto& camera = view.addComponent<Camera>();
    camera.fieldOfView = 60;
    auto& zoom = t.entity("Zoom").addComponent<game::OnEnterChangeFOV>();
    zoom.comeOutButton = &guiTexture(t.entity("ComeOut"), {});
    zoom.PreviousButton = &guiTexture(t.entity("Previous"), {});
    zoom.NextTargetButton = &guiTexture(t.entity("Next"), {});
    Collider& car = visitor("ChangeFOV");
    zoom.onTriggerEnter(car);
    // At 0.05 s a frame the remaining gap shrinks by 5 percent each time. After 200 frames about
    // 0.00035 of the 10 degrees is left, below the tolerance used next.
    t.frames(200, 0.05); // 10 x 0.95^200 is left
    EXPECT_NEAR(camera.fieldOfView, 50, 0.001f);
    // Hidden and moved away by hand, so that the second entry has something visible to restore and
    // the pull a new gap to close: 70 - 20 x 0.1 = 68.
    zoom.comeOutButton->setEnabled(false);
    camera.fieldOfView = 70;
    zoom.onTriggerEnter(car);
    EXPECT_TRUE(zoom.comeOutButton->enabled());
    t.frames(1, 0.1);
    EXPECT_NEAR(camera.fieldOfView, 68, 1e-3f) << "the pull simply continues from where it is";
    EXPECT_EQ(audio.count("sound.comeout"), 2);
}

struct PictureVolumeCase {
    std::string name;
    std::string visitorTag;
    bool shown;
};

class PictureVolumes : public CarRide, public ::testing::WithParamInterface<PictureVolumeCase> {};

// Covers two volumes with the same rule in one run. Both pictures start hidden, and both must
// answer alike to the visitor's tag.
TEST_P(PictureVolumes, ThePicturesShowForThePlayersCarOnly) {
    const PictureVolumeCase& c = GetParam();
    GUITexture& over = guiTexture(t.entity("GameOver"), {});
    GUITexture& hint = guiTexture(t.entity("ComeTutorial"), {});
    over.setEnabled(false);
    hint.setEnabled(false);
    auto& gameOver = t.entity("GameOverVolume").addComponent<game::gameOverScript>();
    gameOver.gameOverTexture = &over;
    auto& touchHere = t.entity("HintVolume").addComponent<game::TouchHereScript>();
    touchHere.ComeTutorial = &hint;

    Collider& other = visitor(c.visitorTag);
    gameOver.onTriggerEnter(other);
    touchHere.onTriggerEnter(other);
    // A full set of frames after the entry shows that a picture, once on, stays on, and that a
    // wrong visitor does not bring it up with a delay.
    t.frames(60);
    EXPECT_EQ(over.enabled(), c.shown);
    EXPECT_EQ(hint.enabled(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(CarRide, PictureVolumes,
                         ::testing::Values(PictureVolumeCase{"Car", "ChangeFOV", true},
                                           PictureVolumeCase{"Bullet", "bullet", false},
                                           PictureVolumeCase{"Person", "Untagged", false}));

// Three hidden texts wired to one hint script. Their state is sampled in frames of 0.01 s, fine
// enough to look inside each tenth of a second of the blinking.
class BlinkingHints : public CarRide {
  protected:
    void SetUp() override {
        CarRide::SetUp();
        hints = &t.entity("Hints").addComponent<game::TouchHereScriptLevel02>();
        // Pairs each text field of the script, as a pointer to member, with an entity name, so the
        // three are created and assigned by the same code. A further text would need only one more
        // pair.
        for (auto [field, name] :
             {std::pair{&game::TouchHereScriptLevel02::GuiTextTouch, "Touch"},
              std::pair{&game::TouchHereScriptLevel02::GuiTextNext, "Next"},
              std::pair{&game::TouchHereScriptLevel02::GuiTextPrevious, "Previous"}}) {
            GUIText& text = t.entity(name).addComponent<GUIText>();
            text.setEnabled(false);
            hints->*field = &text;
            texts.push_back(&text);
        }
    }
    // Whether the three texts show, all alike, after each 0.01 s frame for `seconds`.
    std::vector<bool> shownPerFrame(double seconds) {
        std::vector<bool> shown;
        // Rounded rather than truncated, because dividing by 0.01 can land just below a whole
        // number and lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.01)); ++i) {
            t.frames(1, 0.01);
            // Checked in every frame, which is why recording the first text alone is enough to
            // speak for all three.
            EXPECT_TRUE(texts[0]->enabled() == texts[1]->enabled() &&
                        texts[1]->enabled() == texts[2]->enabled());
            shown.push_back(texts[0]->enabled());
        }
        return shown;
    }

    game::TouchHereScriptLevel02* hints = nullptr;
    std::vector<GUIText*> texts;
};

// The texts show steadily from 0.2 to 0.7 s and then alternate by tenths: hidden during an odd
// tenth, shown during an even one. The last shown stretch starts at 3.2 s and ends at 3.3 s.
TEST_F(BlinkingHints, ShowFromTwoTenthsOfASecondAndFlickerUntilHiddenForGood) {
    hints->onTriggerEnter(visitor("ChangeFOV"));
    const std::vector<bool> shown = shownPerFrame(5);
    // Frame i ends 0.01 x (i + 1) s after the entry; look at the middle of each tenth.
    auto at = [&](double seconds) {
        // Turns a time into the frame that ends at it. For 0.2 s this is 20 - 1 = 19, the
        // twentieth frame.
        return shown[static_cast<std::size_t>(std::lround(seconds * 100)) - 1];
    };
    EXPECT_FALSE(at(0.15));
    for (double s : {0.25, 0.35, 0.45, 0.55, 0.65})
        EXPECT_TRUE(at(s)) << s;
    // Tenth 7 is sampled at 0.75 s and must be hidden, tenth 8 at 0.85 s and must be shown.
    // Sampling in the middle keeps small timing errors away from the switching points.
    for (int tenth = 7; tenth < 33; ++tenth)
        EXPECT_EQ(at(tenth / 10.0 + 0.05), tenth % 2 == 0) << tenth / 10.0 + 0.05;
    for (double s = 3.35; s < 4.99; s += 0.1)
        EXPECT_FALSE(at(s)) << s;
    EXPECT_TRUE(at(0.2)) << "shown from 0.2 s";
    EXPECT_TRUE(at(3.29));
    EXPECT_FALSE(at(3.3)) << "hidden for good at 3.3 s";
}

TEST_F(BlinkingHints, OnlyThePlayersCarStartsThem) {
    hints->onTriggerEnter(visitor("bullet"));
    hints->onTriggerEnter(visitor("Untagged"));
    // One second would take in the whole steady stretch from 0.2 to 0.7 s, so a wrongly started
    // sequence could not go unnoticed.
    const std::vector<bool> shown = shownPerFrame(1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 0);
}

// Removal depends on the tag of whatever leaves the volume: the untagged visitor goes first and
// must survive without causing sparks.
TEST_F(CarRide, AWallLeavingTheVolumeLeavesSparksAndIsRemoved) {
    Entity& volume = t.entity("WallVolume");
    volume.setPosition({3, 0, 7});
    auto& script = volume.addComponent<game::WallHitBullet>();
    script.sparks = {"prefabs/sparks.yaml"};
    Collider& other = visitor("Untagged");
    script.onTriggerLeave(other);
    Collider& wall = visitor("wall");
    // Held so that the removal can be observed after the frame; the reference turns false once the
    // entity is gone.
    Ref<Entity> wallEntity(&wall.entity());
    script.onTriggerLeave(wall);
    t.frames(1);
    EXPECT_FALSE(wallEntity);
    EXPECT_TRUE(t.engine.world().find("/Visitor_Untagged"));
    const std::vector<Entity*> sparks = t.engine.world().findWithTag("TestSparks");
    ASSERT_EQ(sparks.size(), 1u);
    // The sparks appear where the volume stands, not at the wall, which this test keeps at a
    // height of -100.
    expectNear(sparks[0]->position(), {3, 0, 7});
    // A w of 1 or -1 in a unit quaternion means no rotation, so the sparks are created unturned.
    EXPECT_NEAR(std::abs(sparks[0]->rotation().w), 1.0f, 1e-6f);
}

} // namespace
