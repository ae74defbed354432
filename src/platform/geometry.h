#pragma once
// Unit primitive meshes, shared by what draws them (render/mesh_renderer.h) and what collides
// as them (physics/physics.h).
//
// Unit primitives, centred at the origin: box 1 x 1 x 1; sphere of diameter 1; capsule and
// cylinder of height 2 and diameter 1 along y; plane 10 x 10 in xz facing +y; quad 1 x 1 in xy
// facing -z (towards a camera that looks along +z). They are low-poly and flat-shaded: every
// facet has its own vertices and its own normal.

#include "platform/math.h"

#include <array>
#include <vector>

namespace platform {

template <class E> struct EnumNames;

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

// Coarser forms of the round primitives (sphere, capsule, cylinder) for when they cover few
// pixels: level 0 is buildPrimitive's own, each level after it has fewer facets round and
// along. Flat primitives are the same at every level. Drawing only: what collides keeps level 0.
constexpr int kDetailLevels = 3;
MeshData buildPrimitive(PrimitiveMesh mesh, int detail);
// The detail level for a primitive whose bounding ball (primitiveRadius, scaled) is
// `pixelRadius` pixels across on screen, so that no facet edge strays much more than half a
// pixel from where level 0 would put it.
int detailForPixelRadius(PrimitiveMesh mesh, float pixelRadius);
// The radius of a ball about the origin that holds the whole primitive.
float primitiveRadius(PrimitiveMesh mesh);

} // namespace platform
