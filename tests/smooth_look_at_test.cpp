// The smooth look-at behaviour: how far it turns towards its target each late frame, smoothly
// or at once, by the scaled frame time; nothing without a target; a Rigidbody on its entity
// stops turning by physics.

#include "platform/physics/physics.h"
#include "platform/smooth_look_at.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace platform;
using testing_support::TestEngine;

constexpr double kFrame = 1.0 / 60;

// Degrees between the entity's forward axis and the way to `point`.
float degreesOff(const Entity& e, Vec3 point) {
    const Vec3 way = glm::normalize(point - e.position());
    return glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(e.forward()), way), -1.0f, 1.0f)));
}

struct LookAt : ::testing::Test {
    TestEngine t;
    Entity& eye = t.entity("Eye");
    Entity& aim = t.entity("Aim");
    SmoothLookAt& look = eye.addComponent<SmoothLookAt>();

    LookAt() {
        eye.setPosition({1, 2, 3});
        aim.setPosition({11, 2, 3}); // 90 degrees to the right of the eye's forward axis
    }
};

TEST_F(LookAt, SmoothTurnClosesInOnTheTargetAndSettlesThere) {
    look.target = aim;
    t.frames(1, kFrame);
    const float afterOne = degreesOff(eye, aim.position());
    EXPECT_GT(afterOne, 1.0f) << "a smooth turn does not arrive in one frame";
    EXPECT_LT(afterOne, 90.0f);
    t.frames(179, kFrame);
    EXPECT_LT(degreesOff(eye, aim.position()), 0.01f);
    EXPECT_NEAR(eye.up().y, 1.0f, 1e-4f) << "world up stays up";
}

TEST_F(LookAt, AtOnceFacesTheTargetInOneLateFrameAndFollowsItsMoves) {
    look.smooth = false;
    look.target = aim;
    t.frames(1, kFrame);
    EXPECT_LT(degreesOff(eye, aim.position()), 1e-3f);
    aim.setPosition({1, 12, 13}); // above and ahead: it pitches up too
    t.frames(1, kFrame);
    EXPECT_LT(degreesOff(eye, aim.position()), 1e-3f);
}

TEST_F(LookAt, WithoutATargetItDoesNothing) {
    eye.setEulerAngles({10, 20, 0});
    const Quat before = eye.rotation();
    t.frames(30, kFrame);
    EXPECT_EQ(eye.rotation(), before);

    look.target = aim; // a script points it at something later
    Entity& other = t.entity("Other");
    look.target = other;
    t.frames(1, kFrame);
    EXPECT_NE(eye.rotation(), before);
    scenes::destroy(other);
    t.frames(1, kFrame); // gone at the end of this frame
    const Quat aimed = eye.rotation();
    t.frames(2, kFrame);
    EXPECT_EQ(eye.rotation(), aimed) << "a destroyed target is no target";
}

// One frame's turn is the fraction damping x frame time of the whole turn (slerp is even in
// angle), so slow motion slows it in proportion.
struct TurnCase {
    const char* name;
    float damping;
    float timeScale;
};

class OneFrameTurn : public LookAt, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(OneFrameTurn, IsDampingTimesTheScaledFrameTimeOfTheWholeTurn) {
    const TurnCase c = GetParam();
    look.damping = c.damping;
    look.target = aim;
    t.engine.clock().setTimeScale(c.timeScale);
    t.frames(1, kFrame);
    const float fraction = c.damping * static_cast<float>(kFrame) * c.timeScale;
    EXPECT_NEAR(90.0f - degreesOff(eye, aim.position()), 90.0f * fraction, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneFrameTurn,
                         ::testing::Values(TurnCase{"default damping", 6, 1},
                                           TurnCase{"slow motion", 6, 0.3f},
                                           TurnCase{"strong damping", 30, 1}),
                         [](const auto& caseInfo) {
                             std::string name = caseInfo.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(LookAt, AFrameLongerThanTheDampingAllowsArrivesWithoutOvershooting) {
    look.damping = 100;
    look.target = aim;
    t.frames(1, kFrame);
    EXPECT_LT(degreesOff(eye, aim.position()), 1e-3f);
}

TEST(LookAtBody, FirstFrameFreezesTheBodysRotationAndKeepsItsOtherConstraints) {
    TestEngine t;
    Entity& e = t.entity("Car");
    e.addComponent<BoxCollider>();
    Rigidbody& body = e.addComponent<Rigidbody>();
    body.constraints = RigidbodyConstraints::FreezePositionY;
    e.addComponent<SmoothLookAt>();
    t.frames(1, kFrame);
    EXPECT_EQ(body.constraints,
              RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);

    // Spun by a torque, the body stays as it was turned.
    body.useGravity = false;
    const Quat before = e.rotation();
    body.AddTorque({0, 50, 0}, ForceMode::VelocityChange);
    t.frames(10, kFrame);
    EXPECT_GT(std::abs(glm::dot(e.rotation(), before)), 1 - 1e-6f);
}

TEST(LookAtBody, ContentNamesTheFields) {
    TestEngine t;
    const ComponentType* type = t.engine.registry().find("SmoothLookAt");
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo& f : type->fields)
        names.push_back(f.name);
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("target", "damping", "smooth"));
}

} // namespace
