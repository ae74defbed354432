#pragma once
// Cameras: where the 3D scene is seen from, what they clear and which layers they draw.
//
// A camera looks along its entity's +z with +y up, in the game's left-handed space. Its view
// matrix keeps that handedness; the projection is where the turn into OpenGL's clip space
// happens (see projectionMatrix). Screen points are pixels from the bottom-left corner of the
// whole screen; the camera's viewport (normalised, origin bottom left) says which part of the
// screen it covers.

#include "platform/scene/registry.h"

#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace platform {

class World;

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };
template <> struct EnumNames<CameraClear> {
    static constexpr std::array<const char*, 4> names{"skybox", "solid_color", "depth", "nothing"};
};

// A half line: where it starts and its unit direction.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    float depth = 0;        // lower draws first
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;  // metres along the view
    float farClip = 1000;
    int cullingMask = -1; // bit n set: entities on layer n are drawn
    CameraClear clear = CameraClear::Skybox;
    Color background{0.19f, 0.30f, 0.47f, 1}; // the solid_color clear
    Rect viewport{0, 0, 1, 1};                // normalised x, y, width, height

    static void describe(Fields<Camera>& f);

    // The first enabled camera on an active entity tagged "MainCamera", or nullptr.
    static Camera* main(const World& world);
    // Enabled cameras on active entities, by depth (tree order among equal depths).
    static std::vector<Camera*> all(const World& world);

    bool drawsLayer(int layer) const;
    // The part of a `width` x `height` screen the camera covers, in pixels from the bottom left.
    Rect pixelRect(int width, int height) const;

    // World space to the camera's own space (+x right, +y up, +z along the view). Built from
    // the entity's world position and rotation; scale does not distort the view.
    glm::mat4 viewMatrix() const;
    // The camera's own space to OpenGL clip space for a viewport of `aspect` = width / height.
    glm::mat4 projectionMatrix(float aspect) const;
    // Both, for the camera's viewport on a `width` x `height` screen.
    glm::mat4 viewProjection(int width, int height) const;

    // Screen pixel (x, y from the bottom left) and distance along the view (z) of a world point.
    Vec3 worldToScreenPoint(Vec3 world, int width, int height) const;
    // The world point at screen pixel (x, y) that lies z metres along the view.
    Vec3 screenToWorldPoint(Vec3 screen, int width, int height) const;
    // The ray from the camera's position through screen pixel (x, y).
    Ray screenPointToRay(Vec2 screen, int width, int height) const;

  private:
    // Half the view's width and height at one metre along it, for a viewport of `pixels`.
    Vec2 tangentScale(const Rect& pixels) const;
    // Screen pixel to the view's tangent-plane offsets (x/z, y/z in camera space).
    Vec2 screenToTangent(Vec2 screen, int width, int height) const;
};

} // namespace platform
