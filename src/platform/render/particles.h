#pragma once
// Particle emitters for impacts, blood, dust, smoke and muzzle flashes: while `emit` is on an
// emitter spawns particles at a random rate in [minEmission, maxEmission) per second (a
// one-shot emitter spawns a random count in that range at once, each time emit turns on),
// each with a random life in [minEnergy, maxEnergy) game seconds, a random size, and a
// velocity made of its world part, its part in the entity's own axes and a random part.
// Particles move in world space, fall by `gravity` x the world's gravity, fade from `color`
// to `endColor`, and are drawn by the cameras as small camera-facing squares. They advance in
// step 8 of the frame order, with the animations; an emitter whose entity is destroyed takes
// its particles with it.
//
// A one-shot's burst on activation waits for the emitter's first advance, so that a script
// may still place and turn a fresh copy (an impact facing the surface) before it spawns.
// Unless a physics world is installed, `gravity` multiplies the standard 9.81 m/s^2 downwards.
//
// A colliding emitter (`collides`) tests each particle's move of the frame, a ray from where it
// was to where it goes, against the installed physics world's colliders on `collisionLayers`;
// triggers and the colliders of the emitter's own entity and its children are passed through.
// A particle that meets a collider dies there, and every active component on the emitter's
// entity hears onParticleHit(the collider's entity), once per particle. The reports of all
// emitters are collected while they move and delivered after, still in step 8, so a handler
// may destroy anything, the emitter included. Without a physics world nothing collides.

#include "platform/scene/registry.h"

#include <array>
#include <vector>

namespace platform {

class LineRenderer;

class Camera;
class WorldQueries;
class World;

class ParticleEmitter : public Component {
  public:
    bool emit = true;
    bool oneShot = false;
    float minSize = 0.1f, maxSize = 0.2f;     // metres
    float minEnergy = 0.5f, maxEnergy = 1.0f; // seconds
    float minEmission = 10, maxEmission = 20; // per second, or per shot
    Vec3 worldVelocity{0};
    Vec3 localVelocity{0};
    Vec3 rndVelocity{0}; // each axis random in [-r, r)
    Vec3 ellipsoid{0};   // spawn volume half-extents, local axes
    float gravity = 0;   // multiple of the world's gravity
    float damping = 1;   // velocity kept per second (1: all)
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool autodestruct = false; // destroy the entity once emitted out
    bool collides = false;
    int collisionLayers = ~0; // bit n set: colliders on layer n stop particles

    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float size = 0.1f;
        float age = 0, energy = 1;
    };

    static void describe(Fields<ParticleEmitter>& f);
    void onActivated() override;

    // Spawns `count` particles now, whatever `emit` says.
    void Emit(int count);
    void ClearParticles() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // The colour of a particle at its age.
    Color colorOf(const Particle& p) const;

    // Emission and motion over `deltaTime` game seconds. Returns the entities whose colliders
    // particles met, one entry per particle, for the caller to report.
    std::vector<Ref<Entity>> advance(float deltaTime);

  private:
    // A one-shot's burst: a random count in [minEmission, maxEmission).
    void burst();
    // Moves the living; those that meet a collider die and their colliders' entities go to
    // `hits`.
    void move(float deltaTime, std::vector<Ref<Entity>>& hits);
    // The entity of the first collider on the way from `from` to `to`, or nullptr.
    Entity* firstHit(WorldQueries& physicsWorld, Vec3 from, Vec3 to) const;

    std::vector<Particle> particles_;
    double emissionDebt_ = 0; // the fraction of a particle owed by the rate so far
    bool wasEmitting_ = false;
    bool emittedOnce_ = false;
};

// A flat four-cornered piece of a particle or a line, turned to face a camera: world-space
// corners in order round its edge, and its colour as written (sRGB, straight alpha).
struct EffectQuad {
    std::array<Vec3, 4> corners{};
    Color color;
};

namespace particles {
// Advances every live emitter in the world, then reports their particle hits (engine step 8).
void advanceAll(World& world, float deltaTime);
// The enabled emitters and line renderers on active entities, in tree order.
struct EffectSources {
    std::vector<const ParticleEmitter*> emitters;
    std::vector<const LineRenderer*> lines;
};
EffectSources effectSources(const World& world);
// What `camera` draws of `sources` (those on layers its culling mask holds), far to near for
// blending. Sources gathered once serve every camera of a frame.
std::vector<EffectQuad> effectQuads(const EffectSources& sources, const Camera& camera);
// The same, gathering the world's sources first.
std::vector<EffectQuad> effectQuads(const World& world, const Camera& camera);
} // namespace particles

} // namespace platform
