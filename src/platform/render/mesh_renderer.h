#pragma once
// Meshes drawn from primitives, and the MeshRenderer component that shows one on its entity.
//
// Unit primitives, centred at the origin: box 1 x 1 x 1; sphere of diameter 1; capsule and
// cylinder of height 2 and diameter 1 along y; plane 10 x 10 in xz facing +y; quad 1 x 1 in xy
// facing -z (towards a camera that looks along +z). They are low-poly and flat-shaded: every
// facet has its own vertices and its own normal.

#include "platform/scene/registry.h"

#include <array>
#include <vector>

namespace platform {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };
template <> struct EnumNames<PrimitiveMesh> {
    static constexpr std::array<const char*, 6> names{"box",      "sphere", "capsule",
                                                      "cylinder", "plane",  "quad"};
};

struct MeshVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0}; // v = 0 at the picture's top row
};

// A triangle list: three vertices per triangle. A triangle's front face winds counter-clockwise
// on screen, seen from outside the solid.
struct MeshData {
    std::vector<MeshVertex> vertices;
};

MeshData buildPrimitive(PrimitiveMesh mesh);
// The radius of a ball about the origin that holds the whole primitive.
float primitiveRadius(PrimitiveMesh mesh);

class MeshRenderer : public Component {
  public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Color color;     // white
    Picture picture; // optional texture, tinted by the colour

    static void describe(Fields<MeshRenderer>& f);

    // The colour drawn: every channel clamped to [0, 1], so an overbright tint such as
    // (0.2, 0.2, 0.2, 1.5) draws dark and opaque.
    Color drawnColor() const;
    bool transparent() const { return drawnColor().a < 1; }

    // Draw marks, for animation culling: the scene renderer numbers its passes and stamps
    // every renderer a camera drew with the pass. The count never restarts, so a mark from
    // an earlier engine is never taken for a recent one.
    static inline long long drawPasses = 0;
    mutable long long drawnInPass = 0;

    // Whether a camera would draw it, as of this frame's visibility pass (render/visibility.h);
    // kept for the renderers whose entity hears the visible / invisible reports.
    bool isVisible() const { return visible_; }

  private:
    friend class VisibilityPass;
    bool visible_ = false;
};

} // namespace platform
