// Particles that collide: each particle's move of the frame meets the physics world's colliders,
// the particle dies there and the emitter's entity hears of the collider's entity once per
// particle; triggers, the emitter's own colliders and masked layers let particles through.

#include "platform/physics/physics.h"
#include "platform/render/particles.h"
#include "platform/scene/world.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::TestEngine;

// Writes down the name of every entity its entity's particles hit; may act on each report.
class HitLog : public Component {
  public:
    std::vector<std::string> hits;
    std::function<void(HitLog&)> onHit;
    void onParticleHit(Entity& hit) override {
        hits.push_back(hit.name());
        if (onHit)
            onHit(*this);
    }
};

constexpr double kFrame = 1.0 / 60;
constexpr int kParticles = 5;

// A blast at the origin firing particles along +z at 10 m/s, and a wall whose near face is at
// z = 4.55: reached in the 28th frame of 1/60 s.
struct Blast {
    TestEngine t;
    Entity& blast = t.entity("Blast");
    ParticleEmitter& emitter = blast.addComponent<ParticleEmitter>();
    HitLog& log = blast.addComponent<HitLog>();

    Blast() {
        emitter.emit = false;
        emitter.collides = true;
        emitter.minEnergy = emitter.maxEnergy = 100;
        emitter.worldVelocity = {0, 0, 10};
        wall("Wall", 5.05f);
    }
    Entity& wall(const std::string& name, float z, Entity* parent = nullptr) {
        Entity& e = t.entity(name, parent);
        e.setPosition({0, 0, z});
        e.addComponent<BoxCollider>().size = {4, 4, 1};
        return e;
    }
    void fire(int seconds = 1) {
        emitter.Emit(kParticles);
        t.frames(seconds * 60, kFrame);
    }
};

TEST(ParticleHits, EachParticleThatReachesAColliderDiesThereAndIsReportedOnce) {
    Blast f;
    f.emitter.Emit(kParticles);
    float farthest = 0;
    for (int i = 0; i < 60; ++i) {
        f.t.frames(1, kFrame);
        for (const ParticleEmitter::Particle& p : f.emitter.particles())
            farthest = std::max(farthest, p.position.z);
    }
    EXPECT_THAT(f.log.hits, ElementsAre("Wall", "Wall", "Wall", "Wall", "Wall"));
    EXPECT_EQ(f.emitter.particleCount(), 0);
    EXPECT_LE(farthest, 4.55f) << "no particle lives on inside or beyond the wall";
}

TEST(ParticleHits, TheNearestColliderOnTheMoveIsTheOneReported) {
    Blast f;
    Entity& body = f.t.entity("Car");
    body.setPosition({0, 0, 3});
    body.addComponent<Rigidbody>().isKinematic = true;
    // Its face at z = 2.5, where a particle's move ends exactly after 15 frames.
    f.wall("Door", 3, &body).setLocalPosition({0, 0, 0});
    f.fire();
    EXPECT_THAT(f.log.hits, Each(std::string("Door")))
        << "the collider's own entity, not its body's";
    EXPECT_EQ(f.log.hits.size(), static_cast<std::size_t>(kParticles));
}

// What lets particles through: each case adds something between the blast and the wall.
struct PassCase {
    const char* name;
    std::function<void(Blast&)> arrange;
};

TEST(ParticleHits, TriggersOwnCollidersAndMaskedLayersLetParticlesThrough) {
    const PassCase cases[] = {
        {"a trigger",
         [](Blast& f) { f.wall("Zone", 2).getComponent<BoxCollider>()->isTrigger = true; }},
        {"the emitter's own collider",
         [](Blast& f) { f.blast.addComponent<SphereCollider>().radius = 3; }},
        {"a collider on the emitter's child", [](Blast& f) { f.wall("Shell", 2, &f.blast); }},
        {"a layer the mask leaves out",
         [](Blast& f) {
             f.wall("Glass", 2).setLayer(9);
             f.emitter.collisionLayers = ~(1 << 9);
         }},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        Blast f;
        c.arrange(f);
        f.fire();
        EXPECT_THAT(f.log.hits, Each(std::string("Wall")));
        EXPECT_EQ(f.log.hits.size(), static_cast<std::size_t>(kParticles));
    }
}

TEST(ParticleHits, TheMaskDecidesWhichLayersStopParticles) {
    Blast f;
    f.t.engine.world().findByName("Wall")->setLayer(kIgnoreRaycastLayer);
    f.fire();
    EXPECT_EQ(f.log.hits.size(), static_cast<std::size_t>(kParticles))
        << "the mask holds all layers";

    f.log.hits.clear();
    f.emitter.collisionLayers = 1 << 0;
    f.fire();
    EXPECT_THAT(f.log.hits, IsEmpty());
    EXPECT_EQ(f.emitter.particleCount(), kParticles) << "they fly on through the wall";
}

TEST(ParticleHits, NothingCollidesForAnEmitterThatDoesNotOrWithoutAPhysicsWorld) {
    Blast f;
    f.emitter.collides = false;
    f.fire();
    EXPECT_THAT(f.log.hits, IsEmpty());
    EXPECT_EQ(f.emitter.particleCount(), kParticles);

    f.emitter.ClearParticles();
    f.emitter.collides = true;
    physics::install(nullptr);
    f.fire();
    physics::install(&f.t.engine.physics());
    EXPECT_THAT(f.log.hits, IsEmpty());
    EXPECT_EQ(f.emitter.particleCount(), kParticles);
}

TEST(ParticleHits, AHandlerMayDestroyTheEmitterAndStillEveryHitIsReported) {
    Blast f;
    // The first report empties the emitter, removes it and destroys its entity: the frame's
    // reports were taken before any handler ran, so all of them still arrive. The log goes with
    // its entity at the end of that frame, so the count is kept outside it.
    std::size_t reported = 0;
    f.log.onHit = [&f, &reported](HitLog& self) {
        reported = self.hits.size();
        f.emitter.ClearParticles();
        f.emitter.remove();
        scenes::destroy(self.entity());
    };
    f.emitter.Emit(kParticles);
    f.t.frames(27, kFrame);
    EXPECT_THAT(f.log.hits, IsEmpty()) << "not there yet";
    f.t.frames(1, kFrame);
    EXPECT_EQ(reported, static_cast<std::size_t>(kParticles));
    EXPECT_EQ(f.t.engine.world().findByName("Blast"), nullptr);
    f.t.frames(2, kFrame);
}

TEST(ParticleHitContent, TheEmitterNamesItsCollisionFields) {
    TestEngine t;
    const ComponentType* type = t.engine.registry().find("ParticleEmitter");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->field("collides"), nullptr);
    EXPECT_NE(type->field("collision_layers"), nullptr);
}

} // namespace
