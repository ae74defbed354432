#include "platform/geometry.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <utility>

namespace platform {

namespace {

struct Corner {
    Vec3 position;
    Vec2 uv;
};

// Collects flat-shaded triangles. Every triangle gets the normal it is given and is wound so
// that its front faces along that normal: on screen (x right, y up) a triangle winds
// counter-clockwise exactly when cross(b - a, c - a) points away from the viewer, because the
// game's space is left-handed.
class Builder {
  public:
    explicit Builder(MeshData& out) : out_(out) {}

    void triangle(Corner a, Corner b, Corner c, Vec3 outward) {
        const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(n) < 1e-9f)
            return;
        emit(a, b, c, glm::dot(n, outward) > 0 ? glm::normalize(n) : -glm::normalize(n));
    }

    // Four corners in order round the edge of a flat facet; both halves share its normal.
    void quad(Corner a, Corner b, Corner c, Corner d, Vec3 outward) {
        Vec3 n = glm::cross(c.position - a.position, d.position - b.position);
        if (glm::length(n) < 1e-9f)
            return;
        n = glm::normalize(n);
        if (glm::dot(n, outward) < 0)
            n = -n;
        emit(a, b, c, n);
        emit(a, c, d, n);
    }

  private:
    void emit(Corner a, Corner b, Corner c, Vec3 normal) {
        if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), normal) > 0)
            std::swap(b, c);
        for (const Corner& k : {a, b, c})
            out_.vertices.push_back({k.position, normal, k.uv});
    }
    MeshData& out_;
};

MeshData box() {
    MeshData mesh;
    Builder b(mesh);
    struct Face {
        Vec3 normal, up;
    };
    const Face faces[] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                          {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
    for (const Face& f : faces) {
        // Seen from outside, looking along -normal: right = up x view direction (left-handed).
        const Vec3 right = glm::cross(f.up, -f.normal);
        const Vec3 c = f.normal * 0.5f;
        const Vec3 r = right * 0.5f, u = f.up * 0.5f;
        b.quad({c - r - u, {0, 1}}, {c + r - u, {1, 1}}, {c + r + u, {1, 0}}, {c - r + u, {0, 0}},
               f.normal);
    }
    return mesh;
}

// A solid of revolution about y: `profile` runs from the top pole to the bottom pole as
// (radius, height) pairs; it is turned in `segments` steps. Each band between two profile
// points becomes a ring of flat facets (triangles where a band meets a pole).
MeshData lathe(const std::vector<Vec2>& profile, int segments) {
    MeshData mesh;
    Builder b(mesh);
    std::vector<float> along{0};
    for (std::size_t i = 1; i < profile.size(); ++i)
        along.push_back(along.back() + glm::length(profile[i] - profile[i - 1]));
    const auto at = [&](std::size_t i, int s) -> Corner {
        const float phi =
            glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        const Vec2 p = profile[i];
        return {{p.x * std::cos(phi), p.y, p.x * std::sin(phi)},
                {static_cast<float>(s) / static_cast<float>(segments), along[i] / along.back()}};
    };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            const Corner a = at(i, s), b2 = at(i, s + 1), c = at(i + 1, s + 1), d = at(i + 1, s);
            const Vec3 centre = (a.position + b2.position + c.position + d.position) * 0.25f;
            if (profile[i].x < 1e-6f)
                b.triangle(a, c, d, centre);
            else if (profile[i + 1].x < 1e-6f)
                b.triangle(a, b2, c, centre);
            else
                b.quad(a, b2, c, d, centre);
        }
    }
    return mesh;
}

// `rings` bands from pole to pole on a ball of radius 0.5 whose upper half is raised by
// `lift` and lower half lowered by it (a capsule; a sphere when lift is 0).
std::vector<Vec2> roundProfile(int rings, float lift) {
    std::vector<Vec2> profile;
    for (int r = 0; r <= rings; ++r) {
        const float theta = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const float y = 0.5f * std::cos(theta);
        const float radius = r == 0 || r == rings ? 0.0f : 0.5f * std::sin(theta);
        if (lift > 0 && 2 * r == rings) {
            // The equator splits into the two ends of the straight part.
            profile.push_back({radius, lift});
            profile.push_back({radius, -lift});
            continue;
        }
        profile.push_back({radius, y + (2 * r < rings ? lift : -lift)});
    }
    return profile;
}

MeshData flatSquare(Vec3 normal, Vec3 right, Vec3 up, float size) {
    MeshData mesh;
    Builder b(mesh);
    const Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    b.quad({-r - u, {0, 1}}, {r - u, {1, 1}}, {r + u, {1, 0}}, {-r + u, {0, 0}}, normal);
    return mesh;
}

// Round and along: facets about the y axis and bands from pole to pole, per detail level (the
// facets round a multiple of four, so the ball keeps its full width on both level axes).
struct Tessellation {
    int segments, rings;
};
constexpr std::array<Tessellation, kDetailLevels> kTessellations{{{16, 12}, {12, 8}, {8, 6}}};

bool isRound(PrimitiveMesh mesh) {
    return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Capsule ||
           mesh == PrimitiveMesh::Cylinder;
}

} // namespace

MeshData buildPrimitive(PrimitiveMesh mesh) {
    return buildPrimitive(mesh, 0);
}

MeshData buildPrimitive(PrimitiveMesh mesh, int detail) {
    const Tessellation t =
        kTessellations[static_cast<std::size_t>(std::clamp(detail, 0, kDetailLevels - 1))];
    switch (mesh) {
    case PrimitiveMesh::Box:
        return box();
    case PrimitiveMesh::Sphere:
        return lathe(roundProfile(t.rings, 0), t.segments);
    case PrimitiveMesh::Capsule:
        return lathe(roundProfile(t.rings, 0.5f), t.segments);
    case PrimitiveMesh::Cylinder:
        return lathe({{0, 1}, {0.5f, 1}, {0.5f, -1}, {0, -1}}, t.segments);
    case PrimitiveMesh::Plane:
        return flatSquare({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 10);
    case PrimitiveMesh::Quad:
        return flatSquare({0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 1);
    }
    return {};
}

int detailForPixelRadius(PrimitiveMesh mesh, float pixelRadius) {
    if (!isRound(mesh))
        return 0;
    // A level may stand in for level 0 while its outline lies within about half a pixel of
    // the true round one: a ring of n facets falls short of its circle by r (1 - cos(pi / n)).
    constexpr float kTolerancePixels = 0.6f;
    int detail = 0;
    for (int level = 1; level < kDetailLevels; ++level) {
        const auto n = static_cast<float>(kTessellations[static_cast<std::size_t>(level)].segments);
        if (pixelRadius * (1 - std::cos(glm::pi<float>() / n)) > kTolerancePixels)
            break;
        detail = level;
    }
    return detail;
}

float primitiveRadius(PrimitiveMesh mesh) {
    switch (mesh) {
    case PrimitiveMesh::Box:
        return std::sqrt(0.75f);
    case PrimitiveMesh::Sphere:
        return 0.5f;
    case PrimitiveMesh::Capsule:
        return 1.0f;
    case PrimitiveMesh::Cylinder:
        return std::sqrt(1.25f);
    case PrimitiveMesh::Plane:
        return std::sqrt(50.0f);
    case PrimitiveMesh::Quad:
        return std::sqrt(0.5f);
    }
    return 1.0f;
}

} // namespace platform
