// Guards of the alert levels: gait and clip before and after the first shot, the kept
// direction, falling under the character controller, the random target points, and the
// muzzle effects that switch on with the alert. The guard's body is the animation fixture's
// model, whose clips stand in for a person's.

#include "actors/Enemy.h"
#include "actors/enablingGunShotEffects.h"
#include "platform/animation/animation.h"
#include "platform/physics/character_controller.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace platform;
using game::Enemy;
using testing_support::fixture;
using testing_support::TestEngine;

// Seconds per frame, so 50 frames make one second. Expected distances and speeds below are worked
// out from it.
constexpr double kDt = 0.02;

// Drops the height, so that falling or standing height does not disturb comparisons of horizontal
// direction and distance.
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// A floor whose top is at y = 0 and one guard on it (or above it).
struct GuardScene {
    // The engine comes first because the references after it point into its world and members are
    // initialised in the order they are declared. It runs on the animation fixture's content,
    // where the model prefab is found.
    TestEngine t{960, 640, fixture("anim")};
    Entity& guard;
    Enemy& enemy;
    Animation& anim;

    explicit GuardScene(Vec3 at = {0, 0, 0}, bool withController = true)
        : guard(makeGuard(t, at, withController)), enemy(*guard.getComponent<Enemy>()),
          anim(*guard.find("Model")->getComponent<Animation>()) {}

    // Static because it runs in the constructor's initialiser list, before the other members are
    // set. The floor box is 1 high and centred at -0.5, which puts its top at 0. It reaches 1000
    // units each way, beyond the square of target points.
    static Entity& makeGuard(TestEngine& t, Vec3 at, bool withController) {
        Entity& floor = t.entity("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>().size = {2000, 1, 2000};

        Entity& guard = t.entity("Guard");
        guard.setPosition(at);
        if (withController) {
            auto& controller = guard.addComponent<CharacterController>();
            controller.center = {0, 1, 0}; // feet at the entity's position
        }
        auto& enemy = guard.addComponent<Enemy>();
        Entity& model = scenes::instantiate({"prefabs/model.yaml"}, at);
        model.setParent(&guard);
        // The guard plays its clips on this child model, the same one whose Animation the scene
        // keeps for the checks.
        enemy.Myself = &model;
        return guard;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            t.engine.runFrame(kDt);
    }
    // The horizontal way the guard went during `n` frames.
    Vec3 travel(int n) {
        const Vec3 from = guard.position();
        frames(n);
        return flat(guard.position() - from);
    }
    // The point shares the guard's height or nearly so; just the horizontal way counts. The two
    // must not coincide, as a zero vector has no direction.
    Vec3 towardTarget() const {
        return glm::normalize(flat(enemy.targetPosition - guard.position()));
    }
};

// --- Gait and clip -----------------------------------------------------------------------------

TEST(Guard, GaitAndClipFollowTheAlertState) {
    // Stand stays put, Toward walks to the target point, and Keep goes on in the direction the
    // guard already had, wherever the point is.
    enum class Gait { Stand, Toward, Keep };
    struct Case {
        int beforeAlert, afterAlert;
        Vec3 startDirection;
        Gait before, after;
    };
    // The numbers before and after the alert select the gait: 0 stands, 1 walks toward the point,
    // 2 keeps its direction. The cases cover changes into and out of each of them.
    const Case cases[] = {
        {0, 1, {0, 0, 0}, Gait::Stand, Gait::Toward},
        {1, 0, {0, 0, 0}, Gait::Toward, Gait::Stand},
        {1, 2, {0, 0, 0}, Gait::Toward, Gait::Keep}, // keeps walking the old way
        {2, 1, {1, 0, 0}, Gait::Keep, Gait::Toward}, // keeps the direction set in the scene
    };
    const float speed = 3;
    const int frames = 25; // half a second, measured once the gait has settled
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.beforeAlert) + " then " + std::to_string(c.afterAlert));
        Enemy::isAlert = 1; // left over from the last level
        GuardScene s;
        EXPECT_EQ(Enemy::isAlert, 0) << "a guard's creation resets the alert";
        EXPECT_TRUE(Enemy::EnemyScript == &s.enemy);
        s.enemy.beforeAlert = c.beforeAlert;
        s.enemy.afterAlert = c.afterAlert;
        s.enemy.beforeAnimation = "Wave";
        s.enemy.afterAnimation = "Run";
        s.enemy.moveDirection = c.startDirection;

        // Measures one phase. The direction to the point is taken before the guard moves, and the
        // kept direction matters for the Keep gait alone.
        const auto check = [&](Gait gait, Vec3 kept, const char* phase) {
            SCOPED_TRACE(phase);
            const Vec3 toward = s.towardTarget();
            const Vec3 went = s.travel(frames);
            // 3 units per second over 25 frames of 0.02 s give 1.5 units, checked to within 5
            // percent.
            const float expected = speed * frames * static_cast<float>(kDt);
            if (gait == Gait::Stand) {
                EXPECT_LT(glm::length(went), 1e-4f);
                return;
            }
            EXPECT_NEAR(glm::length(went), expected, 0.05f * expected);
            const Vec3 way = gait == Gait::Toward ? toward : glm::normalize(kept);
            // A dot product above 0.995 allows a deviation of a little under 6 degrees.
            EXPECT_GT(glm::dot(glm::normalize(went), way), 0.995f);
        };

        // One second for the guard to finish turning and for the default clip to fade out before
        // anything is measured.
        s.frames(50);
        EXPECT_GT(glm::dot(flat(s.guard.forward()), s.towardTarget()), 0.99f)
            << "turns toward its point whatever its gait";
        // Remembered before the alert, because this is the direction a guard that walked toward
        // its point must keep afterwards.
        const Vec3 beforeWay = flat(s.enemy.moveDirection);
        check(c.before, c.startDirection, "before the alert");
        EXPECT_TRUE(s.anim.IsPlaying("Wave"));
        EXPECT_FALSE(s.anim.IsPlaying("Run"));
        EXPECT_FALSE(s.anim.IsPlaying("Walk")) << "the default clip faded out";

        // The first shot; the guard's point moves behind it, so keeping and following differ.
        Enemy::isAlert = 1;
        const Vec3 here = s.guard.position();
        // Mirrors the point through the guard: with the guard at x = 0 and the point at x = 100,
        // it moves to x = -100. The whole case takes 150 frames, too few for the guard to draw a
        // new point by itself.
        s.enemy.targetPosition = here - (s.enemy.targetPosition - here);
        s.frames(50);
        check(c.after, c.before == Gait::Keep ? c.startDirection : beforeWay, "after the alert");
        EXPECT_EQ(s.enemy.motionState, c.afterAlert);
        EXPECT_TRUE(s.anim.IsPlaying("Run"));
        EXPECT_FALSE(s.anim.IsPlaying("Wave"));
    }
    // The alert is static, so it is cleared for whatever test runs next.
    Enemy::isAlert = 0;
}

// --- Falling -----------------------------------------------------------------------------------

TEST(Guard, FallsToTheGroundUnderItsControllerAndWithoutOneFallsForever) {
    struct Case {
        const char* name;
        bool controller;
        float gravityMult;
        Vec3 start;
    };
    const Case cases[] = {
        {"controller above the floor", true, 1, {3, 3, -2}},
        {"controller, heavier", true, 2, {0, 6, 0}},
        {"no collider", false, 1, {0, 3, 0}},
        {"no collider, lighter", false, 0.5f, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardScene s(c.start, c.controller);
        s.enemy.GravityMult = c.gravityMult;
        // Two seconds, long enough for the guards with a controller to land from their starting
        // heights.
        s.frames(100);
        if (c.controller) {
            EXPECT_TRUE(s.enemy.isGrounded);
            EXPECT_NEAR(s.guard.position().y, 0, 0.1f) << "stands on the floor";
            const float pressing = s.enemy.fallvelocity;
            EXPECT_LT(pressing, 0) << "the fall speed is never reset";
            s.frames(50);
            EXPECT_NEAR(s.guard.position().y, 0, 0.1f) << "and does not sink through it";
            EXPECT_FLOAT_EQ(s.enemy.fallvelocity, pressing) << "no more gravity once grounded";
        } else {
            EXPECT_FALSE(s.enemy.isGrounded);
            EXPECT_FALSE(s.enemy.GroundChecking());
            // Gravity adds up at 90 units per second squared times the multiplier. After 100
            // frames, or 2 s, that gives -180 for a multiplier of 1 and -90 for 0.5.
            EXPECT_NEAR(s.enemy.fallvelocity, -90 * c.gravityMult * 100 * kDt, 1e-2);
            // The fall speed grows, but it is the controller that carries the guard, so without
            // one the position stays exactly as it was.
            EXPECT_EQ(s.guard.position(), c.start) << "nothing moves it";
        }
    }
}

TEST(Guard, GroundProbeReachesBelowTheColliderCentreAndIgnoresTheGuard) {
    struct Case {
        float distanceToGround;
        bool grounded;
    };
    // A unit box whose centre is 0.5 above the floor: the probe reaches it from 0.49 on.
    for (const Case c : {Case{0.1f, false}, Case{0.48f, false}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.distanceToGround);
        GuardScene s({0, 0, 0}, false);
        // The probe starts inside the guard's own box, so it has to pass over that box to find the
        // floor.
        auto& box = s.guard.addComponent<BoxCollider>();
        box.center = {0, 0.5f, 0};
        s.enemy.DistanceToGround = c.distanceToGround;
        s.frames(1);
        EXPECT_EQ(s.enemy.GroundChecking(), c.grounded);
        s.frames(10);
        // The fall speed stays at zero while the probe finds ground and turns negative as soon as
        // it does not. Ten frames make the difference plain.
        EXPECT_EQ(s.enemy.fallvelocity < 0, !c.grounded);
    }
}

// --- Target points ---------------------------------------------------------------------------

TEST(Guard, TargetPointsAreWholeNumbersInTheSquareAndChangeEvery501Frames) {
    GuardScene s({40, 0, 700}); // far from the square: the points do not follow the guard
    std::vector<int> changedAt;
    std::optional<Vec3> last;
    for (int frame = 1; frame <= 1100; ++frame) {
        // Read before the frame runs, because the point takes the height the guard had when its
        // update began.
        const float height = s.guard.position().y;
        s.frames(1);
        const Vec3 p = s.enemy.targetPosition;
        EXPECT_FLOAT_EQ(p.y, height) << "its height follows the guard";
        // Heights are left out, so a guard that settles on the floor does not count as a new
        // point.
        if (!last || flat(p) != flat(*last))
            changedAt.push_back(frame);
        last = p;
    }
    // New points come 501 frames apart, starting with the first frame. The 1100 frames cover three
    // of them.
    EXPECT_EQ(changedAt, (std::vector<int>{1, 502, 1003}));

    float lowest = 0, highest = 0;
    for (int i = 0; i < 2000; ++i) {
        // Setting the counter back to 0 forces a new point in each frame, giving 4000 coordinates
        // without waiting 501 frames for every pair.
        s.enemy.timethink = 0;
        s.frames(1);
        for (const float v : {s.enemy.targetPosition.x, s.enemy.targetPosition.z}) {
            ASSERT_EQ(v, std::round(v));
            ASSERT_GE(v, -500);
            // The upper end is 499, not 500: the range is half open.
            ASSERT_LE(v, 499);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // About one value in twenty lies beyond 450 on either side, so with 4000 draws both ends are
    // practically certain to be reached. This catches a range that is too narrow, which the limits
    // above would let through.
    EXPECT_LT(lowest, -450);
    EXPECT_GT(highest, 450);
}

// --- Muzzle effects --------------------------------------------------------------------------

TEST(Guard, MuzzleEffectsSwitchOnInTheFirstFrameAfterTheAlertAndOnlyThen) {
    TestEngine t;
    // Cleared by hand, since no guard is created here that would reset it.
    Enemy::isAlert = 0;
    std::vector<Entity*> flashes;
    auto& effects = t.entity("Guard").addComponent<game::enablingGunShotEffects>();
    for (const char* name : {"FlashA", "FlashB"}) {
        Entity& flash = t.entity(name);
        flash.setActive(false);
        effects.humanGunsEffect.push_back(&flash);
        flashes.push_back(&flash);
    }
    t.frames(3);
    // The flag is set while the script waits for the alert and cleared once the effects have been
    // switched on.
    EXPECT_TRUE(effects.stopUpdate);
    EXPECT_FALSE(flashes[0]->activeSelf() || flashes[1]->activeSelf());

    Enemy::isAlert = 1;
    t.frames(1);
    EXPECT_TRUE(flashes[0]->activeSelf() && flashes[1]->activeSelf());
    EXPECT_FALSE(effects.stopUpdate);

    flashes[0]->setActive(false); // an effect that ends itself is not switched on again
    t.frames(5);
    EXPECT_FALSE(flashes[0]->activeSelf());
    EXPECT_TRUE(flashes[1]->activeSelf());
    Enemy::isAlert = 0;
}

} // namespace
