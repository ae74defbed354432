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

#include "platform/scene/registry.h"

#include <vector>

namespace platform {

class ParticleEmitter : public Component {
  public:
    bool emit = true;
    bool oneShot = false;
    float minSize = 0.1f, maxSize = 0.2f;       // metres
    float minEnergy = 0.5f, maxEnergy = 1.0f;   // seconds
    float minEmission = 10, maxEmission = 20;   // per second, or per shot
    Vec3 worldVelocity{0};
    Vec3 localVelocity{0};
    Vec3 rndVelocity{0};                        // each axis random in [-r, r)
    Vec3 ellipsoid{0};                          // spawn volume half-extents, local axes
    float gravity = 0;                          // multiple of the world's gravity
    float damping = 1;                          // velocity kept per second (1: all)
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    bool autodestruct = false;                  // destroy the entity once emitted out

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

    // Emission and motion over `deltaTime` game seconds.
    void advance(float deltaTime);

  private:
    std::vector<Particle> particles_;
    float emissionDebt_ = 0;
    bool wasEmitting_ = false;
    bool emittedOnce_ = false;
};

namespace particles {
// Advances every live emitter in the world (engine step 8).
void advanceAll(World& world, float deltaTime);
} // namespace particles

} // namespace platform
