// Mission 5's frame in which a falling bullet predicts its path, one short ray cast per unit
// of its arc, two thousand in all: the whole frame, the prediction alone (PredictionFrame),
// and the same two thousand rays straight through Bullet (BareRays2000) to set it against.

#include "platform/physics/physics_world_impl.h"
#include "platform/render/camera.h"
#include "platform/scene/scenes.h"
#include "sniper/AS_Bullet.h"
#include "support/level.h"

#include <vector>

namespace {

const platform::Template kBullet{"prefabs/rifle_bullet.yaml"};

// A bullet with gravity fired from the player's camera in mission 5, aimed a little above the
// square so that its arc crosses the level without meeting a hit zone: the prediction follows
// it for its whole length.
platform::Entity& gravityBullet(bench::Level& level) {
    const platform::Entity* camera = level.world().findByName("MainCamera");
    platform::Entity& b =
        platform::scenes::instantiate(kBullet, camera->position(), camera->rotation());
    b.lookAt(b.position() + platform::Vec3(0, 0, 1));
    b.getComponent<platform::Rigidbody>()->useGravity = true;
    return b;
}

// The bullet's launch frame: the frame that runs its prediction.
void GravityBulletLaunchFrame(benchmark::State& state) {
    bench::Level level("Mission05");
    for (auto _ : state) {
        state.PauseTiming();
        platform::Entity& b = gravityBullet(level);
        state.ResumeTiming();
        level.engine().runFrame(bench::kFrame);
        state.PauseTiming();
        platform::scenes::destroy(b);
        level.engine().runFrame(bench::kFrame);
        state.ResumeTiming();
    }
}
BENCHMARK(GravityBulletLaunchFrame)->Unit(benchmark::kMicrosecond);

// The same frame without the bullet, to set against it.
void QuietFrame(benchmark::State& state) {
    bench::Level level("Mission05");
    for (auto _ : state)
        level.engine().runFrame(bench::kFrame);
}
BENCHMARK(QuietFrame)->Unit(benchmark::kMicrosecond);

// The gravity bullet as its launch leaves it just before the prediction: in place at the
// muzzle, with its launch velocity, in the world of that frame.
struct Launch {
    bench::Level level{"Mission05"};
    game::AS_Bullet* bullet = nullptr;

    Launch() {
        platform::Entity& b = gravityBullet(level);
        bullet = b.getComponent<game::AS_Bullet>();
        bullet->initialDirection = b.forward();
        bullet->initialVelocity = b.forward() * bullet->MuzzleVelocity;
        bullet->PredictionTrajectory(); // the world takes in the new bullet once
    }

    // The arc's steps as the prediction walks them.
    std::vector<std::pair<btVector3, btVector3>> rays() {
        const platform::Vec3 g = level.physics().gravity();
        const float dt = 1.0f / glm::length(bullet->initialVelocity);
        platform::Vec3 p = bullet->initialPosition;
        platform::Vec3 v = bullet->initialVelocity;
        std::vector<std::pair<btVector3, btVector3>> out;
        for (int step = 1; step <= static_cast<int>(bullet->DetectorLength); ++step) {
            const platform::Vec3 next = p + v * dt + 0.5f * g * dt * dt;
            v += g * dt;
            out.emplace_back(platform::toBt(p), platform::toBt(p + glm::normalize(next - p)));
            p = next;
        }
        return out;
    }
};

void PredictionFrame(benchmark::State& state) {
    Launch launch;
    std::vector<double> us;
    for (auto _ : state)
        us.push_back(bench::timeUs([&] { launch.bullet->PredictionTrajectory(); }));
    bench::reportDistribution(state, us);
    // 0: no hit zone cut the arc short, every ray was cast.
    state.counters["zone_seen"] = launch.bullet->detected ? 1 : 0;
}
BENCHMARK(PredictionFrame)->Unit(benchmark::kMicrosecond);

void BareRays2000(benchmark::State& state) {
    Launch launch;
    const auto rays = launch.rays();
    btCollisionWorld& world = launch.level.physics().impl().world;
    std::vector<double> us;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        us.push_back(bench::timeUs([&] {
            for (const auto& [from, to] : rays) {
                btCollisionWorld::ClosestRayResultCallback closest(from, to);
                world.rayTest(from, to, closest);
                hits += closest.hasHit() ? 1 : 0;
            }
        }));
    }
    bench::reportDistribution(state, us);
    state.counters["rays"] = static_cast<double>(rays.size());
    state.counters["rays_hitting"] = hits;
}
BENCHMARK(BareRays2000)->Unit(benchmark::kMicrosecond);

} // namespace
