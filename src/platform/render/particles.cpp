/*
 * Simulates particle emitters and turns their particles, together with line renderers, into
 * coloured quads for a camera. Each frame, advanceAll has every live emitter age and move its
 * particles, then spawn new ones, and only afterwards tells components about the hits collected on
 * the way. Drawing is a separate read-only pass: the live emitters and lines are gathered,
 * filtered by the camera's layers, expanded into world-space quads and sorted far to near. The two
 * passes meet in each emitter's particle list, so gathered pointers hold only while their
 * components live.
 */
#include "platform/render/particles.h"

#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/reports.h"
#include "platform/scene/entity.h"
#include "platform/scene/scenes.h"
#include "platform/scene/world.h"
#include "platform/world_queries.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr Vec3 kStandardGravity{0, -9.81f, 0};
// Frame times such as 1/60 s do not add up exactly; a rate owed 9.9999 particles owes 10.
constexpr double kRateRounding = 1e-6;
// More than the collision margin (4 cm) within which a ray starting by a shape misses it.
constexpr float kSurfaceSlack = 0.05f; // metres

Vec3 worldGravity() {
    if (const WorldQueries* physicsWorld = world_queries::installed())
        return physicsWorld->gravity();
    return kStandardGravity;
}

// A point spread evenly inside the unit ball; rejection keeps it even.
Vec3 randomInUnitBall() {
    // The ball fills about 52% of the cube, so this takes about two tries on average.
    for (;;) {
        const Vec3 p{random::range(-1.0f, 1.0f), random::range(-1.0f, 1.0f),
                     random::range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f)
            return p;
    }
}

// A zero axis gives exactly zero and draws no random number.
float randomAround(float r) {
    return r == 0 ? 0.0f : random::range(-r, r);
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

template <class T> std::vector<T*> liveOnes(const World& world) {
    std::vector<T*> out = world.each<T>();
    std::erase_if(out, [](const T* c) { return !c->enabled(); });
    return out;
}

// The walk starts at the entity itself, so an entity counts as within itself.
bool within(const Entity& e, const Entity& ancestor) {
    for (const Entity* p = &e; p; p = p->parent())
        if (p == &ancestor)
            return true;
    return false;
}

} // namespace

void ParticleEmitter::describe(Fields<ParticleEmitter>& f) {
    f.field("emit", &ParticleEmitter::emit)
        .field("one_shot", &ParticleEmitter::oneShot)
        .field("min_size", &ParticleEmitter::minSize)
        .atLeast(0)
        .field("max_size", &ParticleEmitter::maxSize)
        .atLeast(0)
        .field("min_energy", &ParticleEmitter::minEnergy)
        .atLeast(0)
        .field("max_energy", &ParticleEmitter::maxEnergy)
        .atLeast(0)
        .field("min_emission", &ParticleEmitter::minEmission)
        .atLeast(0)
        .field("max_emission", &ParticleEmitter::maxEmission)
        .atLeast(0)
        .field("world_velocity", &ParticleEmitter::worldVelocity)
        .field("local_velocity", &ParticleEmitter::localVelocity)
        .field("rnd_velocity", &ParticleEmitter::rndVelocity)
        .field("ellipsoid", &ParticleEmitter::ellipsoid)
        .atLeast(0)
        .field("gravity", &ParticleEmitter::gravity)
        .field("damping", &ParticleEmitter::damping)
        .atLeast(0)
        .field("color", &ParticleEmitter::color)
        .field("end_color", &ParticleEmitter::endColor)
        .field("autodestruct", &ParticleEmitter::autodestruct)
        .field("collides", &ParticleEmitter::collides)
        .field("collision_layers", &ParticleEmitter::collisionLayers);
}

void ParticleEmitter::onActivated() {
    // Activation counts as emit turning on; the next advance acts on it.
    wasEmitting_ = false;
    emissionDebt_ = 0;
}

void ParticleEmitter::burst() {
    // The limits are rounded to whole particles before drawing: 2.5 becomes 3, 3.4 becomes 3.
    const int count = random::range(static_cast<int>(std::lround(minEmission)),
                                    static_cast<int>(std::lround(maxEmission)));
    Emit(count);
    emittedOnce_ = true; // an empty shot is still this emitter's shot
}

void ParticleEmitter::Emit(int count) {
    // Returning before emittedOnce_ is set matters: a frame that owes no whole particle must not
    // count as emission, or autodestruct could end the emitter before its first particle.
    if (count <= 0)
        return;
    const Entity& e = entity();
    const Quat rotation = e.rotation();
    particles_.reserve(particles_.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // The ellipsoid stretches the ball in the entity's own axes before the transform to world
        // space; a zero ellipsoid puts every particle at one point.
        p.position = e.transformPoint(randomInUnitBall() * ellipsoid);
        // Only localVelocity is turned with the entity; the random part is spread along the world
        // axes.
        p.velocity = worldVelocity + rotation * localVelocity +
                     Vec3{randomAround(rndVelocity.x), randomAround(rndVelocity.y),
                          randomAround(rndVelocity.z)};
        p.size = random::range(minSize, maxSize);
        p.energy = random::range(minEnergy, maxEnergy);
        particles_.push_back(p);
    }
    emittedOnce_ = true;
}

Color ParticleEmitter::colorOf(const Particle& p) const {
    // Fraction of life used: age 0.25 of energy 0.5 gives 0.5, halfway between the colours. Zero
    // energy counts as fully aged, which avoids the division.
    const float t = p.energy > 0 ? std::clamp(p.age / p.energy, 0.0f, 1.0f) : 1.0f;
    return mix(color, endColor, t);
}

Entity* ParticleEmitter::firstHit(WorldQueries& physicsWorld, Vec3 from, Vec3 to) const {
    const Vec3 step = to - from;
    const float length = glm::length(step);
    // Written as a negation so that a NaN length is turned away along with zero; the division
    // below needs a positive length.
    if (!(length > 0))
        return nullptr;
    // A move that ends on a surface is not a hit, and a ray that starts on it (or within the
    // shape's margin) does not see it either: each ray starts a little behind the particle.
    const Vec3 start = from - step * (kSurfaceSlack / length);
    // The added slack makes up for the earlier start, so the ray still ends at `to`: a 0.15 m move
    // is cast as 0.20 m from 0.05 m behind.
    for (Entity* hit :
         physicsWorld.solidsAlong(start, step, length + kSurfaceSlack, collisionLayers)) {
        // An effect starts inside its own source's shapes (a tanker's blast): those do not
        // stop it.
        if (within(*hit, entity()))
            continue;
        return hit;
    }
    return nullptr;
}

void ParticleEmitter::move(float deltaTime, std::vector<Ref<Entity>>& hits) {
    const Vec3 fall = worldGravity() * gravity * deltaTime;
    // Raising to the frame time makes the loss independent of frame rate: damping 0.25 keeps half
    // the velocity over 0.5 s, and half of that over the next.
    const float kept = std::pow(std::max(damping, 0.0f), deltaTime);
    WorldQueries* physicsWorld = collides ? world_queries::installed() : nullptr;
    // The predicate does the moving as well as the choosing: returning true drops the particle.
    std::erase_if(particles_, [&](Particle& p) {
        p.age += deltaTime;
        // Age is checked before the move, so a particle whose life ends this frame reports no hit.
        if (p.age >= p.energy)
            return true;
        // Velocity changes first and the position then uses the new value; swapping the steps
        // would alter every path.
        p.velocity = (p.velocity + fall) * kept;
        const Vec3 from = p.position;
        p.position += p.velocity * deltaTime;
        if (!physicsWorld)
            return false;
        Entity* hit = firstHit(*physicsWorld, from, p.position);
        if (hit)
            hits.emplace_back(hit);
        return hit != nullptr;
    });
}

std::vector<Ref<Entity>> ParticleEmitter::advance(float deltaTime) {
    // The living move first; those born now start where they spawn.
    std::vector<Ref<Entity>> hits;
    move(deltaTime, hits);

    const bool turnedOn = emit && !wasEmitting_;
    // Recorded for both kinds of emitter, so switching oneShot on while emit stays on does not set
    // off a burst.
    wasEmitting_ = emit;
    if (oneShot) {
        if (turnedOn)
            burst();
    } else if (emit) {
        // The rate is drawn anew each frame and fractions carry over: 15 per second at 1/60 s adds
        // 0.25, so one particle comes every fourth frame.
        emissionDebt_ += static_cast<double>(random::range(minEmission, maxEmission)) * deltaTime;
        const double whole = std::floor(emissionDebt_ + kRateRounding);
        // Rounding up may leave the debt slightly negative: 0.9999999 owed spawns 1 and leaves
        // -0.0000001, so the total stays right.
        emissionDebt_ -= whole;
        Emit(static_cast<int>(whole));
    }

    // Tested after emission, so a fresh burst keeps the entity alive, while a burst of zero ends
    // it in this same advance.
    if (autodestruct && emittedOnce_ && particles_.empty() && !entity().markedForDestruction())
        scenes::destroy(entity());
    return hits;
}

namespace particles {

void advanceAll(World& world, float deltaTime) {
    struct Report {
        // Both are Refs because a handler for an earlier report may destroy either entity.
        Ref<ParticleEmitter> emitter;
        Ref<Entity> hit;
    };
    // Gathered first: an emitter done with its entity only marks it for the frame's end.
    std::vector<Report> reports;
    for (ParticleEmitter* e : liveOnes<ParticleEmitter>(world))
        for (Ref<Entity>& hit : e->advance(deltaTime))
            reports.push_back({e, std::move(hit)});
    // Every emitter has moved: handlers may now change anything.
    for (const Report& r : reports) {
        ParticleEmitter* emitter = r.emitter.get();
        if (!emitter || !r.hit)
            continue;
        tellComponents(emitter->entity(), "particle hit", [&r](Component& c) {
            // Looked up again for each component, since the one told before it may have destroyed
            // the hit entity.
            if (Entity* hit = r.hit.get())
                c.onParticleHit(*hit);
        });
    }
}

namespace {

struct Facing {
    Vec3 eye, right, up;
};

void addParticles(const ParticleEmitter& emitter, const Facing& view,
                  std::vector<EffectQuad>& out) {
    for (const ParticleEmitter::Particle& p : emitter.particles()) {
        // Size is the full edge: 0.2 reaches 0.1 from the centre along each axis.
        const Vec3 r = view.right * (p.size * 0.5f), u = view.up * (p.size * 0.5f);
        out.push_back(
            {{p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u},
             emitter.colorOf(p)});
    }
}

// Each piece of the line turns about its own direction to face the eye.
void addLine(const LineRenderer& line, const Facing& view, std::vector<EffectQuad>& out) {
    const float half = std::max(line.width, 0.0f) * 0.5f;
    const auto side = [&](Vec3 along, Vec3 at) {
        // Perpendicular to both the line and the direction to the eye, so the width shows in full.
        const Vec3 across = glm::cross(along, view.eye - at);
        const float length = glm::length(across);
        // Seen end on, any sideways direction will do.
        return (length > 1e-6f ? across / length : view.right) * half;
    };
    for (std::size_t i = 1; i < line.points.size(); ++i) {
        const Vec3 a = line.points[i - 1], b = line.points[i];
        // A zero-length piece has no direction to normalise and would give NaN corners.
        if (a == b)
            continue;
        const Vec3 along = glm::normalize(b - a);
        const Vec3 sa = side(along, a), sb = side(along, b);
        out.push_back({{a - sa, a + sa, b + sb, b - sb}, line.color});
    }
}

} // namespace

EffectSources effectSources(const World& world) {
    EffectSources sources;
    for (const ParticleEmitter* e : liveOnes<ParticleEmitter>(world))
        sources.emitters.push_back(e);
    for (const LineRenderer* l : liveOnes<LineRenderer>(world))
        sources.lines.push_back(l);
    return sources;
}

std::vector<EffectQuad> effectQuads(const World& world, const Camera& camera) {
    return effectQuads(effectSources(world), camera);
}

std::vector<EffectQuad> effectQuads(const EffectSources& sources, const Camera& camera) {
    if (sources.emitters.empty() && sources.lines.empty())
        return {};
    const Entity& eye = camera.entity();
    // Unit axes keep a particle's size in metres.
    const Facing view{eye.position(), glm::normalize(eye.right()), glm::normalize(eye.up())};
    std::vector<EffectQuad> quads;
    for (const ParticleEmitter* e : sources.emitters)
        if (camera.drawsLayer(e->entity().layer()))
            addParticles(*e, view, quads);
    for (const LineRenderer* l : sources.lines)
        if (camera.drawsLayer(l->entity().layer()))
            addLine(*l, view, quads);

    const glm::mat4 toView = camera.viewMatrix();
    std::vector<std::pair<float, std::size_t>> byDepth;
    byDepth.reserve(quads.size());
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const auto& c = quads[i].corners;
        const Vec3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
        // View z grows away from the camera, so the descending sort below puts the farthest first.
        // A long line piece is placed by its middle alone.
        byDepth.emplace_back((toView * Vec4(centre, 1)).z, i);
    }
    // Stable, so quads at equal depth keep their gathering order, emitters before lines, and do
    // not swap between frames.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<EffectQuad> sorted;
    sorted.reserve(quads.size());
    for (const auto& [depth, i] : byDepth)
        sorted.push_back(quads[i]);
    return sorted;
}

} // namespace particles

} // namespace platform
