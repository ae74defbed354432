// Particle emitters and line renderers: how many particles a rate or a one-shot makes over
// time, their life, fade and motion, autodestruct, seeded repeats, what each camera is given
// to draw, and the drawing itself in a hidden 256 x 256 window.

#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/scene/world.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testing_support::TestEngine;

// An emitter whose particles outlive any test, spawning exactly at its entity.
ParticleEmitter& longLived(Entity& e) {
    ParticleEmitter& p = e.addComponent<ParticleEmitter>();
    // Equal ends make the range a single value, so each particle lives 1000 s. Nothing dies while
    // a test runs, and the particle count can be read as the number spawned.
    p.minEnergy = p.maxEnergy = 1000;
    return p;
}

// --- Emission ----------------------------------------------------------------------------------

struct Step {
    // Written to the emitter before the step's frames run, so an off-to-on change is seen in the
    // first frame of the step.
    bool emit;
    int frames; // of 1/60 s
    // Switches the entity off and on again before the step's frames, with no frame between the
    // two.
    bool reactivate = false;
};

// One emitter setup and the steps it runs through. The bounds are inclusive and apply to the count
// after the last step, not after each one.
struct EmissionCase {
    const char* name;
    bool oneShot;
    // Particles per second for a rate emitter, but the size of one burst for a one-shot.
    float minEmission, maxEmission;
    std::vector<Step> steps;
    int atLeast, atMost;
};

TEST(ParticleEmission, CountsOverTimeForRatesAndOneShots) {
    // At 0.75 a second one frame earns only 0.0125 of a particle, so the remainder has to be
    // carried: 240 frames are 4 s and give 3, while dropping it each frame would give none. A
    // one-shot count leaves out the top of its range, so 3 to 4 gives exactly 3, yet 5 to 5 still
    // gives 5. In the off-to-on case the fourth step keeps emit on and adds no third burst, which
    // leaves 10.
    const EmissionCase cases[] = {
        {"10 a second for a second", false, 10, 10, {{true, 60}}, 10, 10},
        {"10 a second for half a second", false, 10, 10, {{true, 30}}, 5, 5},
        {"a slow rate carries its fraction", false, 0.75f, 0.75f, {{true, 240}}, 3, 3},
        {"a random rate stays in its range", false, 10, 20, {{true, 60}}, 10, 20},
        {"no rate while emit is off", false, 10, 10, {{true, 30}, {false, 60}, {true, 30}}, 10, 10},
        {"a rate emitter off from the start", false, 10, 10, {{false, 60}}, 0, 0},
        {"a one-shot bursts once", true, 5, 5, {{true, 120}}, 5, 5},
        {"a one-shot count excludes the top", true, 3, 4, {{true, 1}}, 3, 3},
        {"a one-shot count in its range", true, 3, 8, {{true, 1}}, 3, 7},
        {"again on each off-to-on change",
         true,
         5,
         5,
         {{true, 10}, {false, 10}, {true, 10}, {true, 10}},
         10,
         10},
        {"again on each activation", true, 5, 5, {{true, 10}, {true, 10, true}}, 10, 10},
        {"a one-shot off from the start", true, 5, 5, {{false, 60}}, 0, 0},
    };
    for (const EmissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so no particles or elapsed time carry over from the one
        // before.
        TestEngine t;
        Entity& e = t.entity("Effect");
        ParticleEmitter& p = longLived(e);
        p.oneShot = c.oneShot;
        p.minEmission = c.minEmission;
        p.maxEmission = c.maxEmission;
        for (const Step& s : c.steps) {
            p.emit = s.emit;
            if (s.reactivate) {
                // Both calls come before the next frame, so the emitter has to notice the
                // activation itself rather than a frame spent inactive.
                e.setActive(false);
                e.setActive(true);
            }
            t.frames(s.frames);
        }
        // Equal bounds in a case make these two checks an exact count. Where the count is random,
        // only the range is held.
        EXPECT_GE(p.particleCount(), c.atLeast);
        EXPECT_LE(p.particleCount(), c.atMost);
    }
}

TEST(ParticleEmission, AFreshOneShotBurstsInItsFirstFrameWhereItWasPlaced) {
    TestEngine t;
    Entity& e = t.entity("Impact");
    ParticleEmitter& p = longLived(e);
    p.oneShot = true;
    p.minEmission = p.maxEmission = 4;
    // Along the entity's own z axis, so the direction a particle takes shows which rotation was in
    // force when it spawned.
    p.localVelocity = {0, 0, 1};
    // Placed and turned after it came to life, as a script does with a fresh impact copy.
    e.setPosition({5, 0, 0});
    // A yaw of 90 degrees turns local z into world x, which is why the velocity expected below is
    // (1, 0, 0).
    e.setEulerAngles({0, 90, 0});
    // The burst waits for the first frame. If it came when the component was added, the particles
    // would start at the origin with the old rotation.
    EXPECT_EQ(p.particleCount(), 0);
    t.frames(1);
    ASSERT_EQ(p.particleCount(), 4);
    for (const auto& particle : p.particles()) {
        EXPECT_NEAR(glm::distance(particle.velocity, Vec3(1, 0, 0)), 0, 1e-4f);
        // The tolerance leaves room for the motion of that first frame: 1 unit a second for 1/60 s
        // is about 0.017.
        EXPECT_NEAR(particle.position.x, 5, 0.05f);
    }
}

TEST(ParticleEmission, EmitSpawnsOnDemandAndAnInactiveEmitterStandsStill) {
    TestEngine t;
    Entity& e = t.entity("Smoke");
    ParticleEmitter& p = longLived(e);
    p.emit = false;
    p.worldVelocity = {0, 1, 0};
    // Works with emit off and takes effect at once, with no frame needed before the count changes.
    p.Emit(3);
    EXPECT_EQ(p.particleCount(), 3);
    t.frames(30);
    const float y = p.particles()[0].position.y;
    // Half a second at 1 unit a second is about 0.5; the lower bound leaves room for how the
    // frames are stepped.
    EXPECT_GT(y, 0.4f);

    e.setActive(false);
    t.frames(30);
    // Compared exactly: an inactive emitter must not advance its particles at all, though it keeps
    // them.
    EXPECT_EQ(p.particles()[0].position.y, y);
    // Clearing works on an inactive emitter too, without waiting for a frame.
    p.ClearParticles();
    EXPECT_EQ(p.particleCount(), 0);
}

// --- Spawn, life, fade -------------------------------------------------------------------------

TEST(ParticleLife, EachParticleTakesItsSizeLifeAndSpawnPointFromItsRanges) {
    TestEngine t;
    Entity& e = t.entity("Dust");
    e.setPosition({10, 0, 0});
    e.setEulerAngles({0, 90, 0}); // local z is world x
    ParticleEmitter& p = e.addComponent<ParticleEmitter>();
    p.emit = false;
    p.minSize = 0.3f;
    p.maxSize = 0.6f;
    p.minEnergy = 0.5f;
    p.maxEnergy = 1.0f;
    p.ellipsoid = {0, 0, 2}; // a line along local z
    // Given in world axes, unlike the ellipsoid, which turns with the entity. The yaw of 90
    // degrees tells the two apart: if this turned as well, the random part would show up in z.
    p.rndVelocity = {1, 0, 0};
    // Enough particles that the spread checks below, and the share still alive at half time, do
    // not hang on a few draws.
    p.Emit(200);
    // The extremes start the wrong way round, so the first particle replaces both.
    float minX = 1e9f, maxX = -1e9f, minVz = 1e9f, maxVz = -1e9f;
    for (const auto& q : p.particles()) {
        EXPECT_GE(q.size, 0.3f);
        EXPECT_LE(q.size, 0.6f);
        EXPECT_GE(q.energy, 0.5f);
        EXPECT_LE(q.energy, 1.0f);
        EXPECT_NEAR(q.position.z, 0, 1e-4f);
        EXPECT_NEAR(q.position.y, 0, 1e-4f);
        // The radius of 2 along local z becomes world x, so the spawn points lie between 8 and 12
        // while y and z stay at the entity's.
        EXPECT_LE(std::abs(q.position.x - 10), 2.0001f);
        EXPECT_LE(std::abs(q.velocity.x), 1.0001f);
        minX = std::min(minX, q.position.x);
        maxX = std::max(maxX, q.position.x);
        minVz = std::min(minVz, q.velocity.z);
        maxVz = std::max(maxVz, q.velocity.z);
        EXPECT_EQ(q.velocity.y, 0);
    }
    // With a centre at 10 and a radius of 2, some particles must lie more than half the radius out
    // on each side. Spawning them all at the centre would pass the range checks above but fail
    // here.
    EXPECT_LT(minX, 9) << "spread over the ellipsoid";
    EXPECT_GT(maxX, 11);
    EXPECT_EQ(minVz, 0) << "the random part is in world axes";
    EXPECT_EQ(maxVz, 0);

    struct Moment {
        // Counted from the start and not from the moment before; the loop turns it into a
        // difference.
        int frames; // of 0.05 s, from the start
        int atLeast, atMost;
    };
    int done = 0;
    // Lives run from 0.5 to 1 s. After 9 frames, 0.45 s, nobody has died; after 15, 0.75 s, about
    // half of the 200 should be left, with a wide band for chance; after 21, 1.05 s, even the
    // longest life is over.
    for (const Moment m : {Moment{9, 200, 200}, Moment{15, 40, 160}, Moment{21, 0, 0}}) {
        // Runs only the frames since the last moment: 9, then 6, then 6.
        t.frames(m.frames - done, 0.05);
        done = m.frames;
        SCOPED_TRACE(done);
        EXPECT_GE(p.particleCount(), m.atLeast);
        EXPECT_LE(p.particleCount(), m.atMost);
    }
}

TEST(ParticleLife, ColourFadesFromColorToEndColorOverItsLife) {
    // Stands alone with no entity or world, since the colour depends only on the two colours and
    // the particle's age and energy.
    ParticleEmitter p;
    p.color = {1, 0, 0, 1};
    p.endColor = {0, 0, 1, 0};
    struct Case {
        float age, energy;
        Color expected;
    };
    // The share of life used is age over energy: 0.5 of 2 is a quarter, so red falls to 0.75, blue
    // rises to 0.25 and alpha falls to 0.75. The share stops at 1, and a life of zero counts as
    // finished instead of dividing by zero.
    const Case cases[] = {
        {0, 2, {1, 0, 0, 1}},          {0.5f, 2, {0.75f, 0, 0.25f, 0.75f}},
        {1, 2, {0.5f, 0, 0.5f, 0.5f}}, {2, 2, {0, 0, 1, 0}},
        {3, 2, {0, 0, 1, 0}}, // past its life: no further
        {0, 0, {0, 0, 1, 0}}, // no life at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        ParticleEmitter::Particle q;
        q.age = c.age;
        q.energy = c.energy;
        const Color got = p.colorOf(q);
        EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
    }
}

// --- Motion ------------------------------------------------------------------------------------

struct MotionCase {
    // One particle's settings and where it should be, and how fast it should move, one second
    // after leaving the origin.
    const char* name;
    std::optional<Vec3> physicsGravity; // none: no physics world installed
    float gravity, damping;
    Vec3 worldVelocity, localVelocity;
    // Euler angles for the entity, of which the cases set only y.
    Vec3 yaw;
    Vec3 position, velocity; // after one second
};

TEST(ParticleMotion, FallDampingAndVelocityParts) {
    // Damping is the share of velocity kept after a second, so the speed is 0.5 to the power t.
    // Its sum over the first second is 0.5 / ln 2, about 0.721, rather than the 1 of an undamped
    // particle.
    const float halfLife = (1 - 0.5f) / std::log(2.0f); // x after 1 s keeping half a second
    // The emitter's gravity scales the world's: -4 times 0.5 is -2, which after 1 s gives a
    // velocity of -2 and a fall of 1. With no physics world the pull is 9.81 downwards, a fall of
    // 4.905. In the last case the yaw turns the local (0, 0, 2) into (2, 0, 0), and the world part
    // (0, 1, 0) is added unturned.
    const MotionCase cases[] = {
        {"half the world's gravity", Vec3(0, -4, 0), 0.5f, 1, {}, {}, {}, {0, -1, 0}, {0, -2, 0}},
        {"the world's own direction", Vec3(0, 0, 3), 1, 1, {}, {}, {}, {0, 0, 1.5f}, {0, 0, 3}},
        {"standard gravity without physics",
         std::nullopt,
         1,
         1,
         {},
         {},
         {},
         {0, -4.905f, 0},
         {0, -9.81f, 0}},
        {"no gravity", Vec3(0, -9.81f, 0), 0, 1, {0, 0, 1}, {}, {}, {0, 0, 1}, {0, 0, 1}},
        {"damping keeps half a second",
         std::nullopt,
         0,
         0.5f,
         {1, 0, 0},
         {},
         {},
         {halfLife, 0, 0},
         {0.5f, 0, 0}},
        {"local velocity turns with the entity",
         std::nullopt,
         0,
         1,
         {0, 1, 0},
         {0, 0, 2},
         {0, 90, 0},
         {2, 1, 0},
         {2, 1, 0}},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentRegistry registry;
        World world(registry);
        // Stays empty when the case names no gravity, so the emitter has to fall back on its own
        // standard value.
        std::optional<PhysicsWorld> physicsWorld;
        if (c.physicsGravity) {
            physicsWorld.emplace();
            physicsWorld->setGravity(*c.physicsGravity);
            physics::install(&*physicsWorld);
        }
        Entity& e = world.createEntity("Blood");
        e.setEulerAngles(c.yaw);
        ParticleEmitter& p = longLived(e);
        p.emit = false;
        p.gravity = c.gravity;
        p.damping = c.damping;
        p.worldVelocity = c.worldVelocity;
        p.localVelocity = c.localVelocity;
        p.Emit(1);
        // Small steps keep the stepping error inside the tolerance: for 9.81 a plain Euler step is
        // off by about 9.81 * 0.001 / 2, or 0.005, after a second. A step of 1/60 s would miss by
        // about 0.08.
        for (int i = 0; i < 1000; ++i)
            particles::advanceAll(world, 0.001f);
        // The installed pointer refers to a local of this loop pass, so it is cleared before that
        // local goes. It also comes before the ASSERT, which would leave the test with the pointer
        // still set.
        physics::install(nullptr);
        ASSERT_EQ(p.particleCount(), 1);
        const auto& q = p.particles()[0];
        EXPECT_LT(glm::distance(q.position, c.position), 0.01f)
            << q.position.x << " " << q.position.y << " " << q.position.z;
        EXPECT_LT(glm::distance(q.velocity, c.velocity), 0.01f)
            << q.velocity.x << " " << q.velocity.y << " " << q.velocity.z;
    }
}

// --- Autodestruct, seeds, destruction ----------------------------------------------------------

TEST(ParticleAutodestruct, TheEntityGoesOnceItHasEmittedAndEveryParticleHasDied) {
    // The emitter's setup and whether its entity should be gone after 120 frames. An emitter that
    // has never emitted must stay, though it has no live particles either.
    struct Case {
        const char* name;
        bool oneShot, emitAtStart, autodestruct;
        int stopEmittingAfter; // frames; -1: never
        bool goneAfterTwoSeconds;
    };
    const Case cases[] = {
        {"a one-shot that has died out", true, true, true, -1, true},
        {"without autodestruct", true, true, false, -1, false},
        {"never emitted", true, false, true, -1, false},
        {"a rate emitter still emitting", false, true, true, -1, false},
        {"a rate emitter that stopped", false, true, true, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t;
        Entity& e = t.entity("Flash");
        ParticleEmitter& p = e.addComponent<ParticleEmitter>();
        p.oneShot = c.oneShot;
        p.emit = c.emitAtStart;
        p.autodestruct = c.autodestruct;
        p.minEnergy = p.maxEnergy = 0.5f;
        p.minEmission = p.maxEmission = 20;
        // A sixth of a second, less than the life of 0.5 s, so no case may have lost its entity
        // yet.
        t.frames(10);
        EXPECT_NE(t.engine.world().find("Flash"), nullptr) << "particles still alive";
        // Starts at 10 because those frames have already run, so the total comes to 120 frames, or
        // 2 s.
        for (int frame = 10; frame < 120; ++frame) {
            // Only the case that stops at frame 30 writes here, and its emitter is still emitting
            // then, so the entity is alive. A later write could reach an emitter that has already
            // been destroyed. Its last particles die about half a second after the stop, well
            // before the 2 s are up.
            if (frame == c.stopEmittingAfter)
                p.emit = false;
            t.frames(1);
        }
        EXPECT_EQ(t.engine.world().find("Flash") == nullptr, c.goneAfterTwoSeconds);
    }
}

TEST(ParticleSeed, TheSameSeedRepeatsEveryParticleAndAnotherDoesNot) {
    // Builds a whole engine for each run and flattens the particles into plain numbers, so one
    // comparison covers their count, order, position, size and energy.
    const auto run = [](std::uint32_t seed) {
        TestEngine t;
        // Seeded after the engine is built and before the emitter exists, so the particles' draws
        // all come after the seed.
        random::seed(seed);
        ParticleEmitter& p = t.entity("Smoke").addComponent<ParticleEmitter>();
        p.minEmission = 20;
        p.maxEmission = 40;
        p.rndVelocity = {1, 1, 1};
        p.ellipsoid = {1, 1, 1};
        t.frames(30);
        std::vector<float> out;
        for (const auto& q : p.particles())
            for (const float v : {q.position.x, q.position.y, q.position.z, q.size, q.energy})
                out.push_back(v);
        return out;
    };
    const std::vector<float> first = run(7);
    // Two empty runs would be equal and prove nothing.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

// --- What each camera is given to draw ---------------------------------------------------------

struct QuadScene {
    // A camera and two particles that outlive the test. The references point into the engine's
    // world, so the engine must stay the first member: it is built before they are bound.
    TestEngine t;
    Camera& camera;
    ParticleEmitter& emitter;
    QuadScene()
        : camera(t.entity("Eye").addComponent<Camera>()), emitter(longLived(t.entity("Sparks"))) {
        // Off, so that frames run later add nothing to the two particles spawned here.
        emitter.emit = false;
        emitter.Emit(2);
    }
    std::size_t quads() { return particles::effectQuads(t.engine.world(), camera).size(); }
};

TEST(ParticleQuads, OnlyLiveEmittersOnLayersTheCameraDraws) {
    struct Case {
        const char* name;
        int layer, mask;
        bool active, enabled;
        std::size_t quads;
    };
    // A mask has one bit for each layer: -1 sets every bit, 1 << 9 only layer 9, and its
    // complement every layer except 9.
    const Case cases[] = {
        {"every layer", 0, -1, true, true, 2},
        {"its layer in the mask", 9, 1 << 9, true, true, 2},
        {"its layer not in the mask", 9, ~(1 << 9), true, true, 0},
        {"inactive entity", 0, -1, false, true, 0},
        {"disabled emitter", 0, -1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuadScene s;
        // Layer, mask and the two switches change after the particles were spawned and no frame
        // follows, so they must be read when the quads are asked for.
        s.emitter.entity().setLayer(c.layer);
        s.camera.cullingMask = c.mask;
        s.emitter.entity().setActive(c.active);
        s.emitter.setEnabled(c.enabled);
        EXPECT_EQ(s.quads(), c.quads);
    }
}

TEST(ParticleQuads, ADestroyedEmitterTakesItsParticlesWithIt) {
    QuadScene s;
    s.t.frames(1);
    ASSERT_EQ(s.quads(), 2u);
    // The scene's emitter reference must not be used after this; the checks below go through the
    // world and the camera only.
    scenes::destroy(s.emitter.entity());
    s.t.frames(1);
    EXPECT_EQ(s.t.engine.world().find("Sparks"), nullptr);
    EXPECT_EQ(s.quads(), 0u);
}

TEST(ParticleQuads, SquaresOfTheirSizeFaceTheCameraAndComeFarToNear) {
    QuadScene s;
    // Turned about all three axes, so squares lined up with the world's axes would fail the facing
    // check.
    s.camera.entity().setEulerAngles({20, 35, 10});
    // Drops the two particles from the scene's constructor, which would otherwise add quads of
    // their own.
    s.emitter.ClearParticles();
    const Vec3 forward = s.camera.entity().forward();
    s.emitter.minSize = s.emitter.maxSize = 0.5f;
    // The near particle is spawned first, so the order expected below is the reverse of the spawn
    // order. Moving the entity afterwards leaves the first particle where it was.
    s.emitter.entity().setPosition(forward * 3.0f);
    s.emitter.Emit(1);
    s.emitter.entity().setPosition(forward * 8.0f);
    s.emitter.Emit(1);
    const auto quads = particles::effectQuads(s.t.engine.world(), s.camera);
    ASSERT_EQ(quads.size(), 2u);
    for (const EffectQuad& q : quads) {
        // The corners run round the square, so 0 to 1 and 1 to 2 are neighbouring sides.
        const auto& c = q.corners;
        EXPECT_NEAR(glm::distance(c[0], c[1]), 0.5f, 1e-4f);
        EXPECT_NEAR(glm::distance(c[1], c[2]), 0.5f, 1e-4f);
        EXPECT_NEAR(glm::dot(c[1] - c[0], c[2] - c[1]), 0, 1e-4f) << "square";
        const Vec3 normal = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[1]));
        // The absolute value accepts either winding; only the plane of the square matters.
        EXPECT_NEAR(std::abs(glm::dot(normal, forward)), 1, 1e-4f) << "faces the camera";
    }
    // One corner is enough, because a square facing the camera has the same depth throughout. The
    // camera sits at the origin, so the dot product alone is the distance.
    const auto depth = [&](const EffectQuad& q) { return glm::dot(q.corners[0], forward); };
    EXPECT_NEAR(depth(quads[0]), 8, 1e-3f) << "the far one first";
    EXPECT_NEAR(depth(quads[1]), 3, 1e-3f);
}

TEST(ParticleQuads, ALineIsAStripOfItsWidthTurnedToTheEye) {
    struct Case {
        std::vector<Vec3> points;
        std::size_t pieces;
    };
    // One piece for each pair of neighbouring points that differ, so four points with one repeated
    // give 2, and fewer than two points give none. A line along the view has no sideways direction
    // of its own but must still get a strip of full width.
    const Case cases[] = {
        {{}, 0},
        {{{0, 0, 5}}, 0},
        {{{-1, 0, 5}, {1, 0, 5}}, 1},
        {{{-1, 0, 5}, {1, 0, 5}, {1, 0, 5}, {1, 2, 9}}, 2}, // a repeated point adds nothing
        {{{0, 0, 2}, {0, 0, 40}}, 1},                       // along the view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        TestEngine t;
        // Left at the origin, so a point's position is also the sight line to it, which the check
        // on the strip's direction below relies on.
        Camera& camera = t.entity("Eye").addComponent<Camera>();
        Entity& e = t.entity("Laser");
        e.setLayer(3);
        LineRenderer& line = e.addComponent<LineRenderer>();
        line.points = c.points;
        line.width = 0.1f;
        line.color = {0, 1, 0, 1};
        const auto quads = particles::effectQuads(t.engine.world(), camera);
        ASSERT_EQ(quads.size(), c.pieces);
        for (const EffectQuad& q : quads) {
            const auto& k = q.corners;
            // Corners 0 and 1 are the two sides at one end, 2 and 3 those at the other, so the
            // middle of each pair lies on the line itself.
            EXPECT_NEAR(glm::distance(k[0], k[1]), 0.1f, 1e-4f);
            EXPECT_NEAR(glm::distance(k[2], k[3]), 0.1f, 1e-4f);
            // Across the strip is square to both the line and the sight line to it.
            const Vec3 start = (k[0] + k[1]) * 0.5f, end = (k[2] + k[3]) * 0.5f;
            const Vec3 across = k[1] - k[0];
            EXPECT_NEAR(glm::dot(across, glm::normalize(end - start)), 0, 1e-4f);
            EXPECT_NEAR(glm::dot(across, glm::normalize(start)), 0, 1e-4f);
            EXPECT_EQ(q.color, line.color);
        }
        // Every layer but the line's own, so the same scene must now give no quads.
        camera.cullingMask = ~(1 << 3);
        EXPECT_TRUE(particles::effectQuads(t.engine.world(), camera).empty());
    }
}

// --- Drawing -----------------------------------------------------------------------------------

constexpr int kSize = 256;

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// Lets a failed check print the colour it read.
std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// One hidden window serves the whole suite, while each test gets its own world and renderer. A
// test places things, calls draw, which copies the picture into memory, and then reads single
// pixels with at.
class ParticleDrawing : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Must be set before the window is opened; SDL's offscreen driver needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // A failure leaves the window null and the reason in the error string, which SetUp turns
        // into a skip.
        window_ = Window::open(kSize, kSize, "particle drawing test", windowError_);
    }
    static void TearDownTestSuite() { window_.reset(); }

    ParticleDrawing() {
        registry_.add<Camera>("Camera");
        registry_.add<MeshRenderer>("MeshRenderer");
        registry_.add<ParticleEmitter>("ParticleEmitter");
        registry_.add<LineRenderer>("LineRenderer");
    }
    void SetUp() override {
        // A skip leaves SetUp here with the world and renderer still null. The test body does not
        // run, but TearDown does, and resetting a null renderer does nothing.
        if (!window_)
            GTEST_SKIP() << "no OpenGL context: " << windowError_;
        world_ = std::make_unique<World>(registry_);
        renderer_ = std::make_unique<SceneRenderer>();
        camera_ = &world_->createEntity("Camera").addComponent<Camera>();
        // Black, so a channel nothing was drawn into reads as 0.
        camera_->clear = CameraClear::SolidColor;
        camera_->background = {0, 0, 0, 1};
    }
    // The renderer goes after each test, while the suite's window and its OpenGL context are still
    // there.
    void TearDown() override { renderer_.reset(); }

    // One particle of `size` at `position`, in its colour.
    ParticleEmitter& particle(Vec3 position, float size, Color color) {
        Entity& e = world_->createEntity("Particle");
        e.setPosition(position);
        ParticleEmitter& p = longLived(e);
        p.emit = false;
        // Size and position are taken when the particle is spawned, so both are set before Emit.
        // The colour is worked out from the emitter when drawing, so a test can still change it
        // through the returned reference.
        p.minSize = p.maxSize = size;
        p.color = p.endColor = color;
        p.Emit(1);
        return p;
    }
    void box(Vec3 position, Color color) {
        Entity& e = world_->createEntity("Box");
        e.setPosition(position);
        MeshRenderer& r = e.addComponent<MeshRenderer>();
        r.mesh = PrimitiveMesh::Box;
        r.color = color;
    }
    void draw() {
        renderer_->draw(*world_, kSize, kSize);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Four bytes a pixel. A row is 1024 bytes, a multiple of 4, so OpenGL's default row
        // alignment adds no padding.
        pixels_.assign(std::size_t(kSize) * kSize * 4, 0);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // The pixel where a world point shows.
    Rgb at(Vec3 world) const {
        const Vec3 s = camera_->worldToScreenPoint(world, kSize, kSize);
        // glReadPixels puts the bottom row first and the screen point is used with no flip, so y
        // counts up from the bottom in both. A point at (10, 2) starts at byte (2 * 256 + 10) * 4
        // = 2088. The point must lie inside the window, since the index is not checked.
        const std::uint8_t* p = &pixels_[(std::size_t(s.y) * kSize + std::size_t(s.x)) * 4];
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<World> world_;
    // Owned by the world and valid only as long as it is.
    Camera* camera_ = nullptr;

  private:
    static inline std::unique_ptr<Window> window_;
    static inline std::string windowError_;
    ComponentRegistry registry_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::vector<std::uint8_t> pixels_;
};

TEST_F(ParticleDrawing, ASquareOfItsSizeAndColourBlendedOverWhatIsBehind) {
    ParticleEmitter& p = particle({0, 0, 3}, 1, {1, 0, 0, 1});
    draw();
    EXPECT_GT(at({0, 0, 3}).r, 240) << at({0, 0, 3});
    // A size of 1 reaches 0.5 each way. This point is about 0.57 from the centre, so a disc of the
    // same width would miss it.
    EXPECT_GT(at({0.4f, 0.4f, 3}).r, 240) << "a square reaches its corners";
    EXPECT_EQ(at({0.6f, 0, 3}).r, 0) << "and no further";
    EXPECT_EQ(at({0, -0.6f, 3}).r, 0);

    // Changes the particle already alive, with no new spawn. Half of 255 over black is about 128.
    p.color = p.endColor = {1, 0, 0, 0.5f};
    draw();
    EXPECT_NEAR(at({0, 0, 3}).r, 128, 3) << "half over black";

    // Clears bit 0, the layer the particle's entity was left on.
    camera_->cullingMask = ~1;
    draw();
    EXPECT_EQ(at({0, 0, 3}).r, 0) << "a camera that does not draw its layer";
}

TEST_F(ParticleDrawing, NearerMeshesHideParticlesAndParticlesShowOverFartherOnes) {
    // Red and green are placed in mixed order, one particle behind its box and one in front, so
    // creation order alone cannot give the right picture.
    particle({0.5f, 0, 4}, 1, {1, 0, 0, 1}); // behind the box
    box({0.5f, 0, 3}, {0, 1, 0, 1});
    particle({-0.5f, 0, 2}, 0.5f, {1, 0, 0, 1}); // before the other box
    box({-0.5f, 0, 3}, {0, 1, 0, 1});
    draw();
    // The sight line through the first point reaches depth 4 at x = 0.8, inside the red square's 0
    // to 1. Red would therefore show there if the box did not hide it.
    const Rgb hidden = at({0.5f, 0, 2.5f}), shown = at({-0.5f, 0, 2});
    // A loose bound, since the box may be shaded; the check is that green is there and red is not.
    EXPECT_GT(hidden.g, 100) << hidden;
    EXPECT_LT(hidden.r, 30) << hidden;
    EXPECT_GT(shown.r, 240) << shown;
    EXPECT_LT(shown.g, 30) << shown;
}

TEST_F(ParticleDrawing, ALineShowsAsAThinStripOfItsColour) {
    LineRenderer& line = world_->createEntity("Laser").addComponent<LineRenderer>();
    // Runs across the view at a fixed depth. A width of 0.1 is 0.05 to each side, so 0.03 off the
    // line is still on the strip and 0.15 is well clear of it.
    line.points = {{-3, 0, 4}, {3, 0, 4}};
    line.width = 0.1f;
    line.color = {0, 1, 0, 1};
    draw();
    EXPECT_GT(at({0, 0, 4}).g, 240) << at({0, 0, 4});
    EXPECT_GT(at({1, 0.03f, 4}).g, 240) << at({1, 0.03f, 4});
    EXPECT_EQ(at({0, 0.15f, 4}).g, 0) << "thin";
}

} // namespace
