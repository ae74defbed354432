// A vertical sweep of an upright capsule against a mesh's triangles, bounded from below.

#include "platform/physics/character_controller_meshes.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

btScalar cross2(btScalar ax, btScalar az, btScalar bx, btScalar bz) {
    return ax * bz - az * bx;
}

// The squared distance in the ground plane from (px, pz) to the segment a-b.
btScalar toEdge2(btScalar px, btScalar pz, const btVector3& a, const btVector3& b) {
    const btScalar ex = b.x() - a.x(), ez = b.z() - a.z();
    const btScalar length2 = ex * ex + ez * ez;
    btScalar t = 0;
    if (length2 > 0)
        t = std::clamp(((px - a.x()) * ex + (pz - a.z()) * ez) / length2, btScalar(0), btScalar(1));
    const btScalar dx = px - (a.x() + t * ex), dz = pz - (a.z() + t * ez);
    return dx * dx + dz * dz;
}

// Gathers whether any triangle comes near an upright segment: its distance is at least that
// of the segment's ground point from the triangle's shadow on the ground, together with the
// gap between their heights.
struct NearTriangles : btTriangleCallback {
    btTransform place;
    btScalar x, z, low, high; // the segment, in the world
    btScalar reach2;
    bool near = false;

    void processTriangle(btVector3* triangle, int, int) override {
        if (near)
            return;
        const btVector3 a = place(triangle[0]), b = place(triangle[1]), c = place(triangle[2]);
        const btScalar top = std::max({a.y(), b.y(), c.y()});
        const btScalar bottom = std::min({a.y(), b.y(), c.y()});
        const btScalar dy = std::max({bottom - high, low - top, btScalar(0)});
        if (dy * dy > reach2)
            return;
        // Inside its shadow (or on the line of a wall's): nothing apart on the ground.
        const btScalar d1 = cross2(b.x() - a.x(), b.z() - a.z(), x - a.x(), z - a.z());
        const btScalar d2 = cross2(c.x() - b.x(), c.z() - b.z(), x - b.x(), z - b.z());
        const btScalar d3 = cross2(a.x() - c.x(), a.z() - c.z(), x - c.x(), z - c.z());
        const bool inside = (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
        const btScalar ground2 =
            inside ? 0 : std::min({toEdge2(x, z, a, b), toEdge2(x, z, b, c), toEdge2(x, z, c, a)});
        near = ground2 + dy * dy <= reach2;
    }
};

} // namespace

bool meshMayMeet(const btCollisionObject& o, const btVector3& center, btScalar radius,
                 btScalar halfHeight, btScalar rise, btScalar unmet) {
    const auto& mesh = static_cast<const btConcaveShape&>(*o.getCollisionShape());
    const btScalar axis = halfHeight - radius;
    NearTriangles near;
    near.place = o.getWorldTransform();
    near.x = center.x();
    near.z = center.z();
    near.low = std::min(center.y(), center.y() + rise) - axis;
    near.high = std::max(center.y(), center.y() + rise) + axis;
    const btScalar reach = radius + mesh.getMargin() + unmet;
    near.reach2 = reach * reach;
    // The triangles within reach of the segment: its world box, grown, in the mesh's frame.
    const btVector3 grow(reach, reach, reach);
    btVector3 low, high;
    btTransformAabb(btVector3(near.x, near.low, near.z) - grow,
                    btVector3(near.x, near.high, near.z) + grow, 0, near.place.inverse(), low,
                    high);
    mesh.processAllTriangles(&near, low, high);
    return near.near;
}

} // namespace platform
