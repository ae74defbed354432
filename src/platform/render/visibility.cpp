#include "platform/render/visibility.h"

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/reports.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

Bounds worldBounds(const MeshRenderer& renderer) {
    const Entity& e = renderer.entity();
    const Vec3 scale = glm::abs(e.lossyScale());
    return {e.position(), primitiveRadius(renderer.mesh) * std::max({scale.x, scale.y, scale.z})};
}

ViewVolume::ViewVolume(const Camera& camera, int width, int height)
    : camera_(&camera), toView_(camera.viewMatrix()) {
    const Rect pixels = camera.pixelRect(width, height);
    empty_ = !(pixels.width > 0 && pixels.height > 0);
    // The clip planes as the projection takes them.
    nearClip_ = std::max(camera.nearClip, 1e-4f);
    farClip_ = std::max(camera.farClip, nearClip_ * 1.001f);
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanX = empty_ ? tanY : tanY * pixels.width / pixels.height;
    // A side plane through the eye holds the points where |x| = z tan: its outward normal
    // is (+-1, 0, -tan), normalised; likewise for y.
    for (const float sign : {1.0f, -1.0f}) {
        sides_.push_back(glm::normalize(Vec3(sign, 0, -tanX)));
        sides_.push_back(glm::normalize(Vec3(0, sign, -tanY)));
    }
}

bool ViewVolume::reaches(const Bounds& ball) const {
    if (empty_)
        return false;
    const Vec3 p = Vec3(toView_ * Vec4(ball.centre, 1));
    if (p.z + ball.radius < nearClip_ || p.z - ball.radius > farClip_)
        return false;
    return std::all_of(sides_.begin(), sides_.end(),
                       [&](const Vec3& n) { return glm::dot(n, p) <= ball.radius; });
}

bool ViewVolume::draws(const MeshRenderer& renderer) const {
    return camera_->drawsLayer(renderer.entity().layer()) && reaches(worldBounds(renderer));
}

// Keeps each renderer's flag; the only writer of it.
class VisibilityPass {
  public:
    static bool swap(MeshRenderer& renderer, bool now) {
        return std::exchange(renderer.visible_, now);
    }
};

namespace visibility {

namespace {

std::vector<ViewVolume> volumes(const World& world, int width, int height) {
    std::vector<ViewVolume> out;
    for (const Camera* camera : Camera::all(world))
        out.emplace_back(*camera, width, height);
    return out;
}

bool drawnByAny(const std::vector<ViewVolume>& views, const MeshRenderer& renderer) {
    return renderer.isActiveAndEnabled() &&
           std::any_of(views.begin(), views.end(),
                       [&](const ViewVolume& v) { return v.draws(renderer); });
}

} // namespace

bool seen(const World& world, const MeshRenderer& renderer, int width, int height) {
    return drawnByAny(volumes(world, width, height), renderer);
}

namespace {

struct Change {
    Ref<Entity> entity;
    bool visible;
};

} // namespace

// Working out what the cameras draw costs as much as the rest of a frame: it is done only on
// the entities where somebody listens (those on switched-off entities included, so that they
// quietly turn invisible), which the world keeps in a list.
void reportChanges(World& world, int width, int height) {
    const std::vector<Entity*> listeners = world.visibilityListeners();
    if (listeners.empty())
        return;
    const std::vector<ViewVolume> views = volumes(world, width, height);
    std::vector<Change> changes;
    for (Entity* e : listeners) {
        const bool live = e->activeInHierarchy();
        for (MeshRenderer* r : e->getComponents<MeshRenderer>()) {
            const bool now = live && drawnByAny(views, *r);
            if (VisibilityPass::swap(*r, now) != now && live)
                changes.push_back({r->entity(), now});
        }
    }
    for (const Change& c : changes)
        if (Entity* e = c.entity.get())
            tellComponents(*e, c.visible ? "visible" : "invisible", [&c](Component& comp) {
                c.visible ? comp.onVisible() : comp.onInvisible();
            });
}

} // namespace visibility

} // namespace platform
