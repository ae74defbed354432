/*
 * Flies a physics body but finds its hits with rays. On creation the bullet picks a preset; on its
 * first frame it casts an opening ray from the muzzle and, if that strikes nothing, searches the
 * coming path for a person. After that, each physics step sweeps the stretch just flown for hits
 * and looks ahead for the next person. Accepted hits go through processHit(), which reports to the
 * preset and decides when the bullet is used up.
 */
#include "sniper/AS_Bullet.h"

#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scenes.h"
#include "sniper/AS_ActionCamera.h"
#include "sniper/AS_ActionPreset.h"
#include "sniper/AS_BulletHiter.h"
#include "sniper/casthit.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace game {

using platform::RaycastHit;
using platform::Vec3;

namespace {

AS_BulletHiter* zoneOf(const RaycastHit& hit) {
    return hit.collider ? hit.entity().getComponent<AS_BulletHiter>() : nullptr;
}

Vec3 directionOr(Vec3 v, Vec3 fallback) {
    // A zero vector has no direction, and dividing by its length would spread invalid numbers
    // through the ray code.
    const float length = glm::length(v);
    return length > 0 ? v / length : fallback;
}

} // namespace

void AS_Bullet::describe(platform::Fields<AS_Bullet>& f) {
    f.field("ParticleHit", &AS_Bullet::ParticleHit)
        .field("Damage", &AS_Bullet::Damage)
        .field("MuzzleVelocity", &AS_Bullet::MuzzleVelocity)
        .atLeast(0)
        .field("LifeTime", &AS_Bullet::LifeTime)
        .atLeast(0)
        .field("HitForce", &AS_Bullet::HitForce)
        .field("HitCountMax", &AS_Bullet::HitCountMax)
        .atLeast(0)
        .field("DestroyWhenHit", &AS_Bullet::DestroyWhenHit)
        .field("RunningRaylength", &AS_Bullet::RunningRaylength)
        .atLeast(0)
        .field("FirstRaylength", &AS_Bullet::FirstRaylength)
        .atLeast(0)
        .field("DetectorLength", &AS_Bullet::DetectorLength)
        .atLeast(0)
        .field("IgnoreTag", &AS_Bullet::IgnoreTag)
        .field("DestroyerTag", &AS_Bullet::DestroyerTag)
        .field("lineRenderer", &AS_Bullet::lineRenderer);
}

platform::Rigidbody* AS_Bullet::body() const {
    return entity().getComponent<platform::Rigidbody>();
}

void AS_Bullet::onCreated() {
    if (!body())
        entity().addComponent<platform::Rigidbody>();
    // Kept as the muzzle point: hit distances and the launch-angle test are measured from here.
    initialPosition = entity().position();
    // The preset is chosen once and kept for the whole flight, so all reports of one bullet reach
    // the same one. With no camera or preset the bullet flies without reports.
    if (AS_ActionCamera* cam = AS_ActionCamera::find(entity().world()))
        if (AS_ActionPreset* preset = cam->GetPresets()) {
            actionPreset = preset;
            preset->Shoot(entity());
        }
    if (auto* renderer = entity().getComponent<platform::MeshRenderer>())
        renderer->setEnabled(true);
}

void AS_Bullet::onFirstFrame() {
    platform::Entity& self = entity();
    initialVelocity = self.forward() * MuzzleVelocity;
    initialDirection = self.forward();
    pointShoot = latestPosition = self.position();
    platform::Rigidbody* rb = body();
    if (rb) {
        rb->mass = 1;
        rb->drag = 0;
        rb->angularDrag = 0;
    }
    detected = hited = firsthited = destroyed = false;
    // A hit by the opening ray needs no forecast. Otherwise a falling bullet is traced along its
    // arc, a level one along a straight ray.
    if (!RayShoot(true)) {
        if (rb && rb->useGravity)
            PredictionTrajectory();
        else
            FirstDetectTarget();
    }
    // Upper limit for bullets that strike nothing; a used-up bullet goes earlier, through
    // RayShoot().
    platform::scenes::destroy(self, LifeTime);
    if (rb)
        rb->setVelocity(initialVelocity);
    self.lookAt(self.position() + initialVelocity);
}

// The turn comes first because RunningDetectTarget() looks along the forward axis. A body at rest
// keeps its facing.
void AS_Bullet::onPhysicsStep() {
    platform::Entity& self = entity();
    if (platform::Rigidbody* rb = body())
        if (const Vec3 v = rb->velocity(); glm::length(v) > 0)
            self.lookAt(self.position() + v);
    // A used-up entity stays for a moment before it is removed and must not strike again in that
    // time.
    if (!destroyed)
        RayShoot(false);
    // Stops the look-ahead after the first hit in flight, so the camera is not called to another
    // person.
    if (!hited)
        RunningDetectTarget();
    latestPosition = self.position();
}

// The physics simulation moves the body after the step callback, so this is the stretch
// flown in the last step, which the next flight ray sweeps back over.
void AS_Bullet::onFrame() {
    const float moved = glm::distance(entity().position(), latestPosition);
    runningmMagnitude = moved > 0 ? moved : 0.2f;
}

// Returns whether at least one hit was processed. The opening ray runs forward from the muzzle;
// later rays start behind the bullet and end at it, so one that flew 6 units to z = 100 sweeps
// from 94 to 100.
bool AS_Bullet::RayShoot(bool first) {
    platform::Entity& self = entity();
    float length = first ? FirstRaylength : runningmMagnitude;
    const platform::Rigidbody* rb = body();
    const Vec3 direction =
        first ? initialDirection : directionOr(rb ? rb->velocity() : Vec3(0), self.forward());
    // Sweeps of less than two units are lengthened and so overlap; hitedCheck() keeps a collider
    // from being struck twice.
    length = std::max(length, 2.0f);
    const Vec3 origin = first ? initialPosition : self.position() - direction * length;
    drawRay(origin, direction, length);

    // Hits are filtered first and processed later, because their effect depends on their order
    // along the path. A hit exactly on the muzzle point has no direction and fails the angle test.
    const std::vector<RaycastHit> hits =
        platform::physics::raycastAll(origin, direction, length, ignoreWalkThru);
    std::vector<casthit> accepted;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const RaycastHit& hit = hits[i];
        if (!hit.collider)
            continue;
        // Within 60 degrees of the launch axis as seen from the muzzle: a path bent by
        // gravity never reaches back to the side.
        if (glm::dot(directionOr(hit.point - initialPosition, Vec3(0)), initialDirection) <= 0.5f)
            continue;
        const std::string& tag = hit.entity().tag();
        // hitedCheck() must stay last: it records the collider, and one refused for its tag should
        // not be noted as struck.
        if (!tagCheck(tag) || tag == self.tag() || !hitedCheck(*hit.collider))
            continue;
        accepted.push_back(
            {static_cast<int>(i), glm::distance(initialPosition, hit.point), hit.entity().name()});
    }
    // Nearest to the muzzle first: with hits at 30 and 12 and DestroyWhenHit set, only the one at
    // 12 counts.
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const casthit& a, const casthit& b) { return a.distance < b.distance; });

    bool processed = false;
    for (const casthit& c : accepted) {
        // hitcount runs over the whole flight, so HitCountMax limits all rays together; at 0
        // nothing is struck.
        if (hitcount >= HitCountMax)
            break;
        processHit(hits[static_cast<std::size_t>(c.index)], direction, first);
        processed = true;
        if (destroyed)
            break;
    }
    // onPhysicsStep() casts no more rays after this, so the preset hears of the end once. Its
    // TargetHited() has already run by now, so HitTarget is up to date.
    if (destroyed) {
        if (AS_ActionPreset* preset = actionPreset.get())
            preset->OnBulletDestroy();
        platform::scenes::destroy(self, 1);
    }
    return processed;
}

// A hit of the opening ray sets firsthited, a later one hited. The first of these silences the
// sighting and hit reports to the preset for the rest of the flight, so a point-blank shot gets no
// impact camera.
void AS_Bullet::processHit(const RaycastHit& hit, Vec3 direction, bool first) {
    detected = true;
    (first ? firsthited : hited) = true;
    if (platform::Rigidbody* struckBody = hit.rigidbody())
        struckBody->AddForce(direction * static_cast<float>(HitForce), platform::ForceMode::Force);

    platform::Entity& struck = hit.entity();
    const std::string tag = struck.tag(); // before the zone's reaction may end its owner
    platform::Entity* effect = nullptr;
    // A zone's own effect replaces the bullet's. A zone without one shows none, since the bullet's
    // effect is kept for other surfaces.
    if (AS_BulletHiter* zone = zoneOf(hit)) {
        if (!zone->ParticleHit.empty())
            effect =
                &platform::scenes::instantiate(zone->ParticleHit, hit.point, struck.rotation());
        if (AS_ActionPreset* preset = actionPreset.get(); preset && !firsthited)
            preset->TargetHited(*this, *zone, hit.point);
        // Moves the bullet back to the impact before the zone reacts, and before the distance
        // flown is measured.
        entity().setPosition(hit.point);
        zone->OnHit(hit, *this);
        runningLength = glm::distance(pointShoot, entity().position());
    } else if (!ParticleHit.empty()) {
        effect = &platform::scenes::instantiate(ParticleHit, hit.point, struck.rotation());
    }
    if (effect) {
        // Turns the effect to face out of the surface.
        effect->lookAt(hit.point + hit.normal);
        platform::scenes::destroy(*effect, 7);
    }

    ++hitcount;
    // With HitCountMax 3 and DestroyWhenHit off, the bullet passes through two objects and ends at
    // the third, or sooner at one with a destroyer tag.
    if (DestroyWhenHit || hitcount >= HitCountMax || tagDestroyerCheck(tag))
        destroyed = true;
}

// Unlike hitedCheck() this records nothing, so a collider seen ahead can still be struck later.
bool AS_Bullet::seen(const RaycastHit& hit) const {
    if (!hit.collider)
        return false;
    const std::string& tag = hit.entity().tag();
    return tagCheck(tag) && tag != entity().tag();
}

// Reports at most one zone per bullet, guarded by targetdetected. All hits on the ray are looked
// at, so a wall in between does not hide a person.
void AS_Bullet::RunningDetectTarget() {
    const platform::Entity& self = entity();
    for (const RaycastHit& hit :
         platform::physics::raycastAll(self.position(), self.forward(), RunningRaylength)) {
        if (!seen(hit))
            continue;
        detected = true;
        AS_BulletHiter* zone = zoneOf(hit);
        AS_ActionPreset* preset = actionPreset.get();
        if (zone && preset && !firsthited && !targetdetected) {
            preset->TargetDetected(*this, *zone, hit.point);
            targetdetected = true;
        }
    }
}

// Straight-line forecast for bullets without gravity. Every zone on the ray is reported, so a
// preset may hear of several people in one call.
void AS_Bullet::FirstDetectTarget() {
    const platform::Entity& self = entity();
    for (const RaycastHit& hit :
         platform::physics::raycastAll(self.position(), self.forward(), DetectorLength)) {
        if (!seen(hit))
            continue;
        detected = true;
        AS_BulletHiter* zone = zoneOf(hit);
        AS_ActionPreset* preset = actionPreset.get();
        if (zone && preset && !firsthited)
            preset->FirstDetected(*this, *zone, hit.point);
    }
}

// Follows the falling arc in steps of about one unit of path.
void AS_Bullet::PredictionTrajectory() {
    const platform::Rigidbody* rb = body();
    const Vec3 g = rb && rb->useGravity ? platform::physics::world().gravity() : Vec3(0);
    const float speed = glm::length(initialVelocity);
    // A bullet without speed covers no path, and the step time below would divide by zero.
    if (!(speed > 0))
        return;
    const int n = static_cast<int>(DetectorLength);
    // The time to fly one unit: at speed 100 it is 0.01. With gravity 10 the first step then drops
    // 0.0005 units.
    const float dt = 1.0f / speed;
    Vec3 p = initialPosition;
    Vec3 v = initialVelocity;
    for (int step = 1; step <= n; ++step) {
        // The position uses the speed from the start of the step, so v may change only afterwards.
        const Vec3 next = p + v * dt + 0.5f * g * dt * dt;
        v += g * dt;
        if (RayPrediction(p, next, initialPosition, dt))
            return;
        p = next;
    }
}

// Built on first use and kept, so all steps of the forecast share one batch and one filter.
platform::RayBatch& AS_Bullet::zoneRays() {
    if (!zoneRays_)
        zoneRays_ = std::make_unique<platform::RayBatch>(
            platform::physics::world(), platform::kDefaultRaycastLayers,
            [](const platform::Collider& c) {
                return c.entity().getComponent<AS_BulletHiter>() != nullptr;
            });
    return *zoneRays_;
}

// Only the nearest hit zone on each step matters, so the ray stops at it.
bool AS_Bullet::RayPrediction(Vec3 lastpos, Vec3 currentpos, Vec3 /*initialPosition*/,
                              float /*delta*/) {
    RaycastHit hit;
    if (!zoneRays().first(lastpos, currentpos - lastpos, 1, hit))
        return false;
    detected = true;
    AS_ActionPreset* preset = actionPreset.get();
    // Answering false lets the forecast walk on; true ends it at the first reported zone.
    if (!preset || firsthited)
        return false;
    // The batch's filter admits only colliders with a zone, so zoneOf() finds one here.
    preset->FirstDetected(*this, *zoneOf(hit), hit.point);
    return true;
}

bool AS_Bullet::tagCheck(const std::string& tag) const {
    return std::find(IgnoreTag.begin(), IgnoreTag.end(), tag) == IgnoreTag.end();
}

bool AS_Bullet::tagDestroyerCheck(const std::string& tag) const {
    return std::find(DestroyerTag.begin(), DestroyerTag.end(), tag) != DestroyerTag.end();
}

// Not a plain test: a new collider is added to the list, so a second call for it returns false.
bool AS_Bullet::hitedCheck(platform::Collider& collider) {
    const bool known = std::any_of(hittedList.begin(), hittedList.end(),
                                   [&](const auto& c) { return c.get() == &collider; });
    if (known)
        return false;
    hittedList.emplace_back(&collider);
    return true;
}

void AS_Bullet::drawRay(Vec3 origin, Vec3 direction, float length) const {
    // Tracer lines are drawn only when a prefab is set.
    if (lineRenderer.empty())
        return;
    platform::Entity& line = platform::scenes::instantiate(lineRenderer, origin);
    if (auto* renderer = line.getComponent<platform::LineRenderer>())
        renderer->points = {origin, origin + direction * length};
    std::ostringstream name;
    // The length is written before the fixed format starts, so it keeps its own digits: "laser 2.5
    // direction (0.0, 0.0, 1.0)".
    name << "laser " << length << " direction " << std::fixed << std::setprecision(1) << "("
         << direction.x << ", " << direction.y << ", " << direction.z << ")";
    line.setName(name.str());
    platform::scenes::destroy(line, 10);
}

} // namespace game
