#pragma once
// What the cameras would draw, without drawing: the view-frustum test of a mesh renderer's
// bounds, and the visible / invisible reports built on it.
//
// A camera would draw a mesh renderer when the camera is enabled on an active entity, the
// renderer is enabled on an active entity, the renderer's layer is in the camera's culling
// mask, and the ball holding its mesh reaches inside the camera's view frustum (between the
// near and far planes, within the field of view at the aspect of the camera's viewport). No
// OpenGL is involved, so a headless run finds the same as the window.
//
// After the cameras' step of every frame (step 10), headless included, every mesh renderer
// whose answer changed tells every active component on its entity onVisible() or
// onInvisible(). A renderer starts invisible, so its first frame in view reports visible; one
// whose entity is switched off is quietly taken as invisible (its scripts hear nothing while
// off). The changes are collected first and told after, so a handler may change anything.

#include "platform/math.h"

#include <vector>

namespace platform {

class Camera;
class MeshRenderer;
class World;

// A ball in world space.
struct Bounds {
    Vec3 centre{0};
    float radius = 0;
};

// The ball holding the renderer's mesh as its entity places, turns and scales it.
Bounds worldBounds(const MeshRenderer& renderer);

// The frustum of one camera for a `width` x `height` screen, set up once for many tests.
class ViewVolume {
  public:
    ViewVolume(const Camera& camera, int width, int height);
    // Whether any part of `ball` lies inside the frustum.
    bool reaches(const Bounds& ball) const;
    // Layer and frustum: whether the camera would draw `renderer` if it is live.
    bool draws(const MeshRenderer& renderer) const;

  private:
    const Camera* camera_;
    glm::mat4 toView_{1};
    float nearClip_ = 0, farClip_ = 0;
    // Unit normals of the four side planes in the camera's own space, pointing out.
    std::vector<Vec3> sides_;
    bool empty_ = false; // a viewport of no pixels shows nothing
};

namespace visibility {
// Whether any enabled camera would draw `renderer` now.
bool seen(const World& world, const MeshRenderer& renderer, int width, int height);
// Engine step 10: updates every renderer's visibility and tells the changes.
void reportChanges(World& world, int width, int height);
} // namespace visibility

} // namespace platform
