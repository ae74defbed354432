// Euler angles read back: each angle in [0, 360), so a negative or wrapped angle reads as its
// turn the other way round (a pitch of -6 degrees reads 354), as scripts comparing angles
// expect.

#include "platform/math.h"
#include "platform/scene/entity.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Vec3;

// Angles in degrees: `given` goes in, `reads` is what must come back after the trip through a
// rotation, and `name` becomes the test's suffix.
struct ReadCase {
    const char* name;
    Vec3 given;
    Vec3 reads;
};

class EulerReadBack : public ::testing::TestWithParam<ReadCase> {};

// Converts the angles to a rotation and back, so the wrap is checked on angles worked out from a
// rotation: a pitch of 370 comes back as 10.
TEST_P(EulerReadBack, ReadsEachAngleInTheTurnFromZeroTo360) {
    const ReadCase c = GetParam();
    const Vec3 back = platform::toEuler(platform::fromEuler(c.given));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(back[axis], c.reads[axis], 1e-3f) << "axis " << axis;
        // The tolerance alone is not enough where 0 is expected: a reading of -0.0005 would pass
        // the check above but lies outside the range.
        EXPECT_GE(back[axis], 0.0f) << "axis " << axis;
        EXPECT_LT(back[axis], 360.0f) << "axis " << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EulerReadBack,
    ::testing::Values(ReadCase{"pitch_minus_6", {-6, 0, 0}, {354, 0, 0}},
                      ReadCase{"yaw_minus_90", {0, -90, 0}, {0, 270, 0}},
                      ReadCase{"roll_minus_30", {0, 0, -30}, {0, 0, 330}},
                      ReadCase{"all_negative", {-6, -30, -45}, {354, 330, 315}},
                      ReadCase{"pitch_370", {370, 0, 0}, {10, 0, 0}},
                      ReadCase{"yaw_720", {0, 720, 0}, {0, 0, 0}},
                      ReadCase{"roll_minus_360", {0, 0, -360}, {0, 0, 0}},
                      ReadCase{"yaw_minus_a_hair", {0, -0.01f, 0}, {0, 359.99f, 0}},
                      ReadCase{"yaw_minus_540", {0, -540, 0}, {0, 180, 0}},
                      // Past straight down the same turn has its pitch below 90.
                      ReadCase{"pitch_100", {100, 0, 0}, {80, 180, 180}},
                      ReadCase{"pitch_minus_100", {-100, 0, 0}, {280, 180, 180}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Checks the same range through an entity's own accessors, for world angles on the car and local
// angles on its child.
TEST(EulerReadBack, AnEntityReadsItsAnglesTheSameWay) {
    testing_support::TestEngine t;
    platform::Entity& e = t.entity("Car");
    e.setEulerAngles({-6, -90, 0});
    EXPECT_NEAR(e.eulerAngles().x, 354, 1e-3f);
    EXPECT_NEAR(e.eulerAngles().y, 270, 1e-3f);
    // The wheel hangs under a car that is already turned, so reading 345 for the given -15 also
    // shows that the car's pitch and yaw stay out of the local angles.
    platform::Entity& wheel = t.entity("Wheel", &e);
    wheel.setLocalEulerAngles({0, 0, -15});
    EXPECT_NEAR(wheel.localEulerAngles().z, 345, 1e-3f);
}

} // namespace
