#pragma once
// Vectors, rotations and rectangles with the game's conventions.
//
// Space is left-handed: +x right, +y up, +z forward. Euler angles are in degrees and apply
// about z first, then x, then y; a positive turn about x pitches +z down (so a positive turn
// about the left axis, -x, pitches the view up). The renderer converts to its clip space.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

// A pixel rectangle: x, y of one corner, then width and height. Which corner and which way y
// runs is the owner's convention (GUI texture insets: bottom-left, y up; immediate GUI and the
// trace: top-left, y down).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    Vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kWorldForward{0, 0, 1};
inline constexpr Vec3 kWorldUp{0, 1, 0};
inline constexpr Vec3 kWorldRight{1, 0, 0};

// Rotation from Euler angles in degrees (z, then x, then y).
Quat fromEuler(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), that fromEuler turns back into `q`.
Vec3 toEuler(Quat q);
// A rotation by `degrees` about `axis` (any length but zero).
Quat angleAxis(float degrees, Vec3 axis);

} // namespace platform
