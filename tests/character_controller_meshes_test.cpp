// The character controller's own answer for a vertical sweep beside a triangle mesh, set
// against Bullet's sweep over the same mesh: what it calls unmet Bullet never meets.

#include "platform/physics/character_controller_meshes.h"
#include "support/named_cases.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace platform;

struct MeshCase {
    const char* name;
    btQuaternion turn;
    btScalar margin;
};

// A quay: a flat top, a sloped face and an overhang, as two and a half metres of triangles.
std::unique_ptr<btTriangleMesh> quay() {
    auto mesh = std::make_unique<btTriangleMesh>();
    const auto quad = [&](btVector3 a, btVector3 b, btVector3 c, btVector3 d) {
        mesh->addTriangle(a, b, c);
        mesh->addTriangle(a, c, d);
    };
    quad({0, 1, 0}, {2, 1, 0}, {2, 1, 2}, {0, 1, 2});       // the top
    quad({2, 1, 0}, {2.5f, 0, 0}, {2.5f, 0, 2}, {2, 1, 2}); // a sloped face
    quad({0, 1, 0}, {0, 0, 0}, {0, 0, 2}, {0, 1, 2});       // a wall
    quad({0, 2, 0}, {-1, 2, 0}, {-1, 2, 2}, {0, 2, 2});     // an overhang above it
    return mesh;
}

class MeshSweeps : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshSweeps, WhatIsCalledUnmetBulletNeverMeets) {
    const MeshCase& c = GetParam();
    const std::unique_ptr<btTriangleMesh> triangles = quay();
    btBvhTriangleMeshShape shape(triangles.get(), true);
    shape.setMargin(c.margin);
    btCollisionObject mesh;
    mesh.setCollisionShape(&shape);
    mesh.setWorldTransform(btTransform(c.turn, btVector3(3, -0.5f, 1)));
    const btScalar radius = 0.4f, halfHeight = 0.9f;
    btCapsuleShape capsule(radius, 2 * (halfHeight - radius));
    int unmet = 0, cases = 0;
    for (btScalar x = -2.5f; x <= 3.5f; x += 0.0625f)
        for (btScalar y : {-0.6f, 0.3f, 0.6f, 1.41f, 2.0f, 3.5f})
            for (btScalar rise : {-0.35f, -0.02f, 0.3f}) {
                // Along a line across the quay, in its frame.
                const btVector3 center = mesh.getWorldTransform() * btVector3(x, y, 1);
                ++cases;
                if (meshMayMeet(mesh, center, radius, halfHeight, rise, 2e-3f))
                    continue;
                ++unmet;
                btCollisionWorld::ClosestConvexResultCallback bullet(
                    center, center + btVector3(0, rise, 0));
                btCollisionWorld::objectQuerySingle(
                    &capsule, btTransform(btQuaternion::getIdentity(), center),
                    btTransform(btQuaternion::getIdentity(), center + btVector3(0, rise, 0)), &mesh,
                    &shape, mesh.getWorldTransform(), bullet, 0);
                EXPECT_FALSE(bullet.hasHit()) << "x " << x << " y " << y << " rise " << rise
                                              << " met at " << bullet.m_closestHitFraction;
            }
    EXPECT_GT(unmet, cases / 4);
}

INSTANTIATE_TEST_SUITE_P(Character, MeshSweeps,
                         ::testing::Values(MeshCase{"level", btQuaternion::getIdentity(), 0},
                                           MeshCase{"turned_about_the_up_axis",
                                                    btQuaternion(btVector3(0, 1, 0), 0.6f), 0},
                                           MeshCase{"tilted_with_a_margin",
                                                    btQuaternion(btVector3(1, 0, 1), 0.3f),
                                                    0.04f}));

} // namespace
