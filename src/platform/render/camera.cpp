/*
 * Turns a camera's fields and its entity's position and rotation into matrices, screen rectangles
 * and rays. The screen work starts from pixelRect, so drawing and point conversion agree on the
 * area covered. Conversions between pixels and world go through tangent-plane offsets instead of
 * the projection matrix, which leaves the near and far planes out of them. Nothing is cached, so a
 * changed field or a moved entity shows in the next call.
 */
#include "platform/render/camera.h"

#include "platform/scene/world.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace platform {

void Camera::describe(Fields<Camera>& f) {
    f.field("depth", &Camera::depth)
        .field("field_of_view", &Camera::fieldOfView)
        .above(0)
        .below(180)
        .field("near", &Camera::nearClip)
        .above(0)
        .field("far", &Camera::farClip)
        .check([](const Camera& c) {
            if (c.farClip <= c.nearClip)
                throw FieldError("the far plane, " + numberText(c.farClip) +
                                     ", is not beyond the near plane, " + numberText(c.nearClip),
                                 0);
        })
        .field("culling_mask", &Camera::cullingMask)
        .field("clear", &Camera::clear)
        .field("background", &Camera::background)
        .field("viewport", &Camera::viewport)
        .check([](const Camera& c) {
            if (c.viewport.width < 0 || c.viewport.height < 0)
                throw FieldError("a viewport's width and height are not negative", 0);
        });
}

std::vector<Camera*> Camera::all(const World& world) {
    std::vector<Camera*> cameras = world.each<Camera>();
    std::erase_if(cameras, [](const Camera* c) { return !c->enabled(); });
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

Camera* Camera::main(const World& world) {
    for (const Entity* e : world.findWithTag("MainCamera"))
        if (e->activeInHierarchy())
            for (Camera* c : e->getComponents<Camera>())
                if (c->enabled())
                    return c;
    return nullptr;
}

bool Camera::drawsLayer(int layer) const {
    if (layer < 0 || layer > 31)
        return false;
    // The range check above keeps the shift defined for 32 bits. A mask of 5 draws layers 0 and 2;
    // the default -1 has every bit set.
    return (static_cast<unsigned>(cullingMask) >> layer) & 1u;
}

Rect Camera::pixelRect(int width, int height) const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float x0 = std::clamp(viewport.x, 0.0f, 1.0f);
    const float y0 = std::clamp(viewport.y, 0.0f, 1.0f);
    // The edges are clamped, not the size, so a viewport hanging off the screen loses its outer
    // part: x = -0.25 with width 0.5 covers 0 to 0.25, which is 200 pixels of 800.
    const float x1 = std::clamp(viewport.x + viewport.width, 0.0f, 1.0f);
    const float y1 = std::clamp(viewport.y + viewport.height, 0.0f, 1.0f);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

glm::mat4 Camera::viewMatrix() const {
    const Entity& e = entity();
    const glm::mat4 cameraToWorld =
        glm::translate(glm::mat4(1), e.position()) * glm::mat4_cast(e.rotation());
    return glm::inverse(cameraToWorld);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // The camera's own space is left-handed and looks along +z; OpenGL's projection expects a
    // right-handed eye space that looks along -z. Mirroring z is the whole conversion, and it
    // happens here only. The mirror leaves screen x and y alone, so a triangle winds on screen
    // as it does seen in the game's space (front faces counter-clockwise from outside).
    const glm::mat4 mirrorZ = glm::scale(glm::mat4(1), Vec3(1, 1, -1));
    // The fields are public, so code can set planes that describe would refuse. These limits keep
    // near above zero and far beyond it, as the perspective division by their difference needs.
    const float nearPlane = std::max(nearClip, 1e-4f);
    const float farPlane = std::max(farClip, nearPlane * 1.001f);
    return glm::perspectiveRH_NO(glm::radians(fieldOfView), std::max(aspect, 1e-6f), nearPlane,
                                 farPlane) *
           mirrorZ;
}

glm::mat4 Camera::viewProjection(int width, int height) const {
    const Rect r = pixelRect(width, height);
    return projectionMatrix(r.height > 0 ? r.width / r.height : 1.0f) * viewMatrix();
}

// A field of view of 90 degrees gives tanHalf = 1, so 1600 x 800 pixels yield {2, 1}.
Vec2 Camera::tangentScale(const Rect& pixels) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = pixels.height > 0 ? pixels.width / pixels.height : 1.0f;
    return {tanHalf * aspect, tanHalf};
}

Vec2 Camera::screenToTangent(Vec2 screen, int width, int height) const {
    const Rect r = pixelRect(width, height);
    // Maps the covered rectangle to -1..1; an empty side gives 0, its centre, instead of dividing
    // by zero.
    const Vec2 ndc{r.width > 0 ? (screen.x - r.x) / r.width * 2 - 1 : 0,
                   r.height > 0 ? (screen.y - r.y) / r.height * 2 - 1 : 0};
    return ndc * tangentScale(r);
}

Vec3 Camera::worldToScreenPoint(Vec3 world, int width, int height) const {
    const Vec3 p = Vec3(viewMatrix() * Vec4(world, 1));
    const Rect r = pixelRect(width, height);
    // A point in the camera's own plane has no screen position; keep the sign and go far out.
    const float z = std::abs(p.z) < 1e-6f ? std::copysign(1e-6f, p.z) : p.z;
    const Vec2 ndc = Vec2(p.x, p.y) / z / tangentScale(r);
    // The returned z is the unadjusted depth, so a negative value tells the caller that the point
    // is behind the camera, where x and y come out mirrored.
    return {r.x + (ndc.x + 1) * 0.5f * r.width, r.y + (ndc.y + 1) * 0.5f * r.height, p.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen, int width, int height) const {
    const Vec2 t = screenToTangent({screen.x, screen.y}, width, height);
    // Scaling the offsets by depth undoes the division in worldToScreenPoint. Since z is depth and
    // not distance, t = (1, 0) at z = 5 lands at (5, 0, 5) in camera space, about 7.07 from the
    // camera.
    return entity().position() +
           entity().rotation() * Vec3(t.x * screen.z, t.y * screen.z, screen.z);
}

Ray Camera::screenPointToRay(Vec2 screen, int width, int height) const {
    const Vec2 t = screenToTangent(screen, width, height);
    // Normalising makes Ray::point measure true distance along the ray, unlike the depth
    // screenToWorldPoint takes.
    return {entity().position(), glm::normalize(entity().rotation() * Vec3(t, 1))};
}

} // namespace platform
