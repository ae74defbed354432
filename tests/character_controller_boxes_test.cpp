// The character controller's own answers for upright boxes, set against Bullet's sweeps and
// rays over the same shapes: what it calls unmet Bullet never meets, and the flat top it
// names is the face Bullet's ray finds.

#include "platform/physics/character_controller_boxes.h"
#include "support/named_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace platform;

constexpr btScalar kPi = 3.14159265f;

struct BoxCase {
    const char* name;
    btVector3 half;
    btScalar yaw; // degrees about the up axis
    btVector3 at;
};

class Placed {
  public:
    explicit Placed(const BoxCase& c) : shape_(c.half) {
        object_.setCollisionShape(&shape_);
        object_.setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 0), c.yaw * kPi / 180), c.at));
    }
    btCollisionObject& object() { return object_; }
    btVector3 world(const btVector3& local) const { return object_.getWorldTransform() * local; }
    btVector3 half() const { return shape_.getHalfExtentsWithMargin(); }

  private:
    btBoxShape shape_;
    btCollisionObject object_;
};

// The paving's strips and slabs, a kerb thinner than twice Bullet's margin, a wall, turned
// and not.
const BoxCase kBoxes[] = {
    {"paving_strip", {0.25f, 0.05f, 4}, 0, {0, -0.05f, 0}},
    {"turned_slab", {1.5f, 0.1f, 0.8f}, 30, {3, 0.2f, -2}},
    {"thin_kerb", {0.1f, 0.03f, 2}, 90, {-1, 0.03f, 5}},
    {"wall", {3, 2, 0.2f}, -125, {0, 2, 0}},
};

// Bullet's own sweep, as the controller asks it, given the earliest hit found so far.
struct BulletSweep {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};
BulletSweep bulletSweep(Placed& box, const btCapsuleShape& capsule, const btVector3& center,
                        const btVector3& motion, btScalar before = 1) {
    btCollisionWorld::ClosestConvexResultCallback cb(center, center + motion);
    cb.m_closestHitFraction = before;
    btCollisionWorld::objectQuerySingle(&capsule, btTransform(btQuaternion::getIdentity(), center),
                                        btTransform(btQuaternion::getIdentity(), center + motion),
                                        &box.object(), box.object().getCollisionShape(),
                                        box.object().getWorldTransform(), cb, 0);
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld};
}

// A guard's capsule beside each box.
class UprightBoxes : public ::testing::TestWithParam<BoxCase> {
  protected:
    static constexpr btScalar radius = 0.4f, halfHeight = 0.9f;

    void SetUp() override { ASSERT_TRUE(upright); }

    Placed box{GetParam()};
    const std::optional<UprightBox> upright = UprightBox::of(box.object());
    const btVector3 h = box.half();
    btCapsuleShape capsule{radius, 2 * (halfHeight - radius)};
};

TEST_P(UprightBoxes, WhatIsCalledUnmetBulletNeverMeets) {
    // Starts around the box and over its top, near its edges and corners, swept straight
    // down, straight up, sideways and aslant.
    const std::vector<btVector3> motions = {{0, -0.35f, 0}, {0, -0.05f, 0}, {0, 0.3f, 0},
                                            {0.1f, 0, 0},   {0, 0, -0.1f},  {0.07f, -0.2f, 0.05f}};
    int unmet = 0, cases = 0;
    for (btScalar fx : {-1.3f, -1.02f, -0.9f, 0.0f, 0.97f, 1.01f, 1.2f})
        for (btScalar fz : {-1.1f, -0.99f, 0.0f, 0.5f, 1.0f, 1.05f})
            for (btScalar up : {0.0f, 0.012f, 0.05f, 0.3f, 1.0f}) {
                // The centre beside or above the box, by its local size and the capsule's.
                const btVector3 local(fx * (h.x() + (std::abs(fx) > 1 ? radius : 0)),
                                      h.y() + halfHeight + up - (up == 0 ? 0.5f : 0),
                                      fz * (h.z() + (std::abs(fz) > 1 ? radius : 0)));
                const btVector3 center = box.world(local);
                for (const btVector3& motion : motions) {
                    ++cases;
                    if (upright->mayMeet(center, radius, halfHeight, motion))
                        continue;
                    ++unmet;
                    const BulletSweep bullet = bulletSweep(box, capsule, center, motion);
                    EXPECT_FALSE(bullet.hit)
                        << "local " << local.x() << ", " << local.y() << ", " << local.z()
                        << " motion " << motion.x() << ", " << motion.y() << ", " << motion.z()
                        << " met at " << bullet.fraction;
                }
            }
    // Most of these are plainly apart; the answers are worth having only if many are found.
    EXPECT_GT(unmet, cases / 4);
}

TEST_P(UprightBoxes, TheFlatTopIsTheFaceBulletsRayFinds) {
    int flat = 0;
    for (btScalar fx : {-1.0f, -0.95f, -0.5f, 0.0f, 0.7f, 0.99f})
        for (btScalar fz : {-0.999f, -0.3f, 0.0f, 0.9f, 1.0f})
            for (btScalar above : {0.005f, 0.05f, 0.09f}) {
                const btVector3 from = box.world({fx * h.x(), h.y() + above, fz * h.z()});
                if (!upright->crossesFlatTop(from, 0.1f))
                    continue;
                ++flat;
                btCollisionWorld::ClosestRayResultCallback ray(from, from - btVector3(0, 0.1f, 0));
                btCollisionWorld::rayTestSingle(
                    btTransform(btQuaternion::getIdentity(), from),
                    btTransform(btQuaternion::getIdentity(), from - btVector3(0, 0.1f, 0)),
                    &box.object(), box.object().getCollisionShape(),
                    box.object().getWorldTransform(), ray);
                ASSERT_TRUE(ray.hasHit()) << fx << ", " << fz << ", " << above;
                // Walkable for a slope limit of one degree (only the normal is read; Bullet's
                // point is within a millimetre or so).
                EXPECT_GE(ray.m_hitNormalWorld.normalized().y(), std::cos(kPi / 180) - 1e-4f)
                    << fx << ", " << fz << ", " << above;
            }
    EXPECT_GT(flat, 0);
}

// The deepest penetration Bullet's contact test finds between two objects (0 for none).
btScalar deepestContact(btCollisionObject& a, btCollisionObject& b) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    world.addCollisionObject(&a);
    world.addCollisionObject(&b);
    struct Deepest : btCollisionWorld::ContactResultCallback {
        btScalar depth = 0;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            depth = std::max(depth, -cp.getDistance());
            return 0;
        }
    } deepest;
    world.contactPairTest(&a, &b, deepest);
    world.removeCollisionObject(&a);
    world.removeCollisionObject(&b);
    return deepest.depth;
}

TEST_P(UprightBoxes, WhatIsCalledApartWhereItStandsBulletFindsNoPenetration) {
    btCollisionObject character;
    character.setCollisionShape(&capsule);
    int apart = 0, cases = 0;
    for (btScalar fx : {-1.3f, -1.0f, -0.5f, 0.0f, 1.005f, 1.02f})
        for (btScalar fz : {-1.05f, 0.0f, 1.0f})
            for (btScalar up : {-0.01f, 0.0f, 0.003f, 0.01f}) {
                // Beside or on the box, the capsule's side or bottom just touching, apart or in.
                const btScalar x = fx * h.x() + (std::abs(fx) >= 1 ? fx * radius : 0);
                const btScalar z = fz * h.z() + (std::abs(fz) > 1 ? fz * radius : 0);
                const btVector3 center = box.world({x, h.y() + halfHeight + up, z});
                ++cases;
                if (upright->mayMeet(center, radius, halfHeight, btVector3(0, 0, 0)))
                    continue;
                ++apart;
                character.setWorldTransform(btTransform(btQuaternion::getIdentity(), center));
                EXPECT_EQ(deepestContact(character, box.object()), 0)
                    << fx << ", " << fz << ", " << up;
            }
    EXPECT_GT(apart, cases / 4);
}

TEST_P(UprightBoxes, ALandingIsWhereBulletsSweepTouches) {
    const btScalar margin = box.object().getCollisionShape()->getMargin();
    int landings = 0;
    for (btScalar fx : {-1.0f, -0.7f, 0.0f, 0.3f, 0.999f})
        for (btScalar fz : {-0.98f, 0.0f, 0.6f, 1.0f})
            for (btScalar above : {0.001f, 0.0025f, 0.05f, 0.31f, 0.5f})
                for (btScalar drop : {0.02f, 0.32f, 0.6f}) {
                    // The lowest point over the top, as far out as the flat reaches.
                    const btVector3 bottom =
                        box.world({fx * (h.x() - margin), h.y() + above, fz * (h.z() - margin)});
                    const std::optional<btScalar> f = upright->landing(bottom, drop);
                    if (!f)
                        continue;
                    ++landings;
                    const btVector3 center = bottom + btVector3(0, halfHeight, 0);
                    const BulletSweep bullet =
                        bulletSweep(box, capsule, center, btVector3(0, -drop, 0));
                    const btScalar slack = 1e-3f / drop; // as the controller takes it
                    if (*f + slack < 1) {
                        ASSERT_TRUE(bullet.hit)
                            << fx << ", " << fz << ", " << above << ", " << drop;
                        EXPECT_NEAR(bullet.fraction * drop, *f * drop, 1e-4f);
                        EXPECT_GT(bullet.normal.y(), 0.999f);
                        // Bullet's answer does not hang on what was met before it (the
                        // controller leaves lower objects unsolved before it asks).
                        const BulletSweep bounded =
                            bulletSweep(box, capsule, center, btVector3(0, -drop, 0),
                                        (bullet.fraction + 1) / 2);
                        EXPECT_EQ(bounded.fraction, bullet.fraction);
                        EXPECT_EQ(bounded.normal, bullet.normal);
                    } else if (*f > 1 + slack) {
                        EXPECT_FALSE(bullet.hit)
                            << fx << ", " << fz << ", " << above << ", " << drop;
                    }
                }
    EXPECT_GT(landings, 20);
}

INSTANTIATE_TEST_SUITE_P(Character, UprightBoxes, ::testing::ValuesIn(kBoxes));

TEST(UprightBox, IsABoxTurnedAboutTheUpAxisOnly) {
    btBoxShape box(btVector3(1, 1, 1));
    btSphereShape ball(1);
    btCollisionObject o;
    o.setCollisionShape(&box);
    o.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(1, 2, 3)));
    EXPECT_TRUE(UprightBox::of(o));
    o.setWorldTransform(btTransform(btQuaternion(btVector3(1, 0, 0), 0.01f)));
    EXPECT_FALSE(UprightBox::of(o)) << "tilted";
    o.setWorldTransform(btTransform::getIdentity());
    o.setCollisionShape(&ball);
    EXPECT_FALSE(UprightBox::of(o)) << "a ball";
}

} // namespace
