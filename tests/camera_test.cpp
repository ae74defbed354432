// Camera geometry (screen and world points, rays, viewports, the clip-space turn), the choice
// of the main camera and the drawing order of cameras. No GL needed.

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::Camera;
using platform::Entity;
using platform::Vec2;
using platform::Vec3;

// Compares each axis on its own with EXPECT, so one call can report all three mismatches. The
// default tolerance suits positions; unit directions below pass the tighter 1e-4.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Each test gets a fresh world, so no camera of one test can be found by Camera::main or
// Camera::all in another. The registry is a function static, built once and shared.
class CameraTest : public ::testing::Test {
  protected:
    CameraTest() : world(registry()) {}

    static const platform::ComponentRegistry& registry() {
        static const platform::ComponentRegistry r = [] {
            platform::ComponentRegistry made;
            made.add<Camera>("Camera");
            made.add<platform::MeshRenderer>("MeshRenderer");
            made.add<platform::Light>("Light");
            made.add<platform::SceneLighting>("SceneLighting");
            return made;
        }();
        return r;
    }
    // Euler angles are in degrees. All Camera fields keep their defaults, and the tests hold on to
    // the returned reference while they create further cameras.
    Camera& camera(const std::string& name, Vec3 position = Vec3(0), Vec3 euler = Vec3(0)) {
        Entity& e = world.createEntity(name);
        e.setPosition(position);
        e.setEulerAngles(euler);
        return e.addComponent<Camera>();
    }

    platform::World world;
    static constexpr int kWidth = 320, kHeight = 200;
    // Half of the default 60 degree vertical field of view. It no longer fits a camera whose
    // fieldOfView a test has changed.
    const float tanHalf = std::tan(glm::radians(30.0f));
    // 320 / 200 = 1.6; without the cast the integer division would give 1.
    const float aspect = float(kWidth) / kHeight;
};

TEST_F(CameraTest, WorldToScreenPutsTheViewAxisAtTheCentreAndRightAndUpWhereTheyBelong) {
    const Camera& cam = camera("Cam");
    // The z of a screen point is the depth along the view axis in world units, here 10, and not a
    // value between 0 and 1.
    expectNear(cam.worldToScreenPoint({0, 0, 10}, kWidth, kHeight), {160, 100, 10});
    // One metre to the right at ten metres: a tenth of the half width over tan(30) * aspect.
    const Vec3 right = cam.worldToScreenPoint({1, 0, 10}, kWidth, kHeight);
    // 160 + 16 / (0.577 * 1.6) is about 177.3. The upward offset below is the same 17.3 pixels,
    // because the aspect cancels out and pixels are square.
    EXPECT_NEAR(right.x, 160 + 160 * 0.1f / (tanHalf * aspect), 1e-2f);
    EXPECT_NEAR(right.y, 100, 1e-3f);
    const Vec3 up = cam.worldToScreenPoint({0, 1, 10}, kWidth, kHeight);
    EXPECT_NEAR(up.x, 160, 1e-3f);
    EXPECT_NEAR(up.y, 100 + 100 * 0.1f / tanHalf, 1e-2f);
    const Vec3 leftDown = cam.worldToScreenPoint({-1, -1, 10}, kWidth, kHeight);
    EXPECT_LT(leftDown.x, 160);
    // Below the axis means a smaller y: screen y grows upwards from the bottom edge.
    EXPECT_LT(leftDown.y, 100);
}

TEST_F(CameraTest, ScreenToWorldAndBackAgree) {
    const Camera& level = camera("Level");
    // Pins the inverse to a known point first, since a round trip alone would also pass if both
    // directions shared the same mistake.
    expectNear(level.screenToWorldPoint({160, 100, 5}, kWidth, kHeight), {0, 0, 5});
    const Camera& moved = camera("Moved", {3, 2, -4}, {20, 35, 10});
    // All three points lie in front of both cameras. The projection divides by depth, so a point
    // at depth zero could not be brought back.
    for (const Vec3 p : {Vec3(0, 0, 5), Vec3(4, -1, 9), Vec3(-7, 3, 30)}) {
        for (const Camera* cam : {&level, &moved}) {
            const Vec3 screen = cam->worldToScreenPoint(p, kWidth, kHeight);
            expectNear(cam->screenToWorldPoint(screen, kWidth, kHeight), p);
        }
    }
}

TEST_F(CameraTest, RayThroughACornerFollowsTheFieldOfViewAndTheAspect) {
    Camera& cam = camera("Cam", {1, 2, 3});
    // Pixel (0, 0) is the bottom left corner, hence the negative x and y in the direction. The ray
    // starts at the camera's position, not on the near plane.
    const platform::Ray ray = cam.screenPointToRay({0, 0}, kWidth, kHeight);
    expectNear(ray.origin, {1, 2, 3});
    expectNear(ray.direction, glm::normalize(Vec3(-tanHalf * aspect, -tanHalf, 1)), 1e-4f);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    const platform::Ray top = cam.screenPointToRay({kWidth, kHeight}, kWidth, kHeight);
    expectNear(top.direction, glm::normalize(Vec3(tanHalf * aspect, tanHalf, 1)), 1e-4f);
    // With 90 degrees the half angle is 45 and its tangent 1, so the ray through the middle of the
    // top edge rises one unit per unit forward. This also shows that the angle is the vertical
    // one.
    cam.fieldOfView = 90;
    expectNear(cam.screenPointToRay({160, kHeight}, kWidth, kHeight).direction,
               glm::normalize(Vec3(0, 1, 1)), 1e-4f);
}

TEST_F(CameraTest, ACameraTurnedAboutYLooksAlongX) {
    const Camera& cam = camera("Cam", Vec3(0), {0, 90, 0});
    expectNear(cam.screenPointToRay({160, 100}, kWidth, kHeight).direction, {1, 0, 0}, 1e-4f);
    expectNear(cam.worldToScreenPoint({10, 0, 0}, kWidth, kHeight), {160, 100, 10});
    // Its right hand is world -z.
    EXPECT_GT(cam.worldToScreenPoint({10, 0, -2}, kWidth, kHeight).x, 160);
    expectNear(cam.screenToWorldPoint({160, 100, 5}, kWidth, kHeight), {5, 0, 0});
}

TEST_F(CameraTest, PositivePitchAboutXLooksDown) {
    const Camera& cam = camera("Cam", Vec3(0), {30, 0, 0});
    const Vec3 d = cam.screenPointToRay({160, 100}, kWidth, kHeight).direction;
    // The exact direction is (0, -0.5, 0.866); the bounds check the sign and rough size of the
    // turn.
    EXPECT_LT(d.y, -0.4f);
    EXPECT_GT(d.z, 0.8f);
}

TEST_F(CameraTest, ScaleOnTheCameraDoesNotDistortTheView) {
    Camera& cam = camera("Cam");
    // If the scale entered the view, the point (1, 1, 10) would appear at (0.5, 2, 3.33) and all
    // three values below would change.
    cam.entity().setLocalScale({2, 0.5f, 3});
    expectNear(cam.worldToScreenPoint({1, 1, 10}, kWidth, kHeight),
               {160 + 160 * 0.1f / (tanHalf * aspect), 100 + 100 * 0.1f / tanHalf, 10}, 1e-2f);
}

TEST_F(CameraTest, ViewportPlacesTheViewInItsPartOfTheScreen) {
    Camera& cam = camera("Cam");
    // Fractions of the screen as x, y, width, height: 0.5 * 320 = 160 and 0.25 * 200 = 50 for the
    // corner, 160 x 100 for the size. The view axis then lands at x = 160 + 80 = 240.
    cam.viewport = {0.5f, 0.25f, 0.5f, 0.5f};
    const platform::Rect r = cam.pixelRect(kWidth, kHeight);
    EXPECT_EQ(r, (platform::Rect{160, 50, 160, 100}));
    expectNear(cam.worldToScreenPoint({0, 0, 10}, kWidth, kHeight), {240, 100, 10});
    // The viewport's own aspect (1.6) decides the horizontal reach.
    const Vec3 edge = cam.screenToWorldPoint({320, 100, 1}, kWidth, kHeight);
    EXPECT_NEAR(edge.x, tanHalf * 1.6f, 1e-4f);
    // (240, 150) is the middle of the viewport's top edge, 50 + 100 up, so the ray climbs by the
    // full half angle although the screen goes on above it.
    expectNear(cam.screenPointToRay({240, 150}, kWidth, kHeight).direction,
               glm::normalize(Vec3(0, tanHalf, 1)), 1e-4f);
}

// The projection turns the left-handed view into GL clip space: a point in front lands in
// the depth range, near at -1 and far at +1, and screen x and y agree with worldToScreenPoint.
TEST_F(CameraTest, ProjectionMapsTheViewIntoGlClipSpace) {
    Camera& cam = camera("Cam", {2, 1, -3}, {10, 40, 0});
    cam.nearClip = 0.5f;
    cam.farClip = 200;
    const glm::mat4 vp = cam.viewProjection(kWidth, kHeight);
    // Divides by w as GL does after the vertex stage. The check inside is an EXPECT because a
    // fatal ASSERT cannot be used in a lambda that returns a value.
    const auto ndc = [&](Vec3 point) {
        const glm::vec4 clip = vp * glm::vec4(point, 1);
        EXPECT_GT(clip.w, 0) << "in front of the camera";
        return Vec3(clip) / clip.w;
    };
    const platform::Entity& e = cam.entity();
    EXPECT_NEAR(ndc(e.position() + e.forward() * 0.5f).z, -1, 1e-3f);
    EXPECT_NEAR(ndc(e.position() + e.forward() * 200.0f).z, 1, 1e-3f);
    // Depth is not linear between the planes: 5 units away gives about 0.80 and 50 units about
    // 0.98. What must hold is that farther points get larger values.
    EXPECT_LT(ndc(e.position() + e.forward() * 5.0f).z, ndc(e.position() + e.forward() * 50.0f).z);
    // Offsets follow the camera's own axes, so the signs checked at the end hold for this turned
    // camera: n is about 0.18 across and -0.22 up, or pixel (188.9, 78.4).
    const Vec3 p = e.position() + e.forward() * 12.0f + e.right() * 2.0f - e.up() * 1.5f;
    const Vec3 n = ndc(p);
    const Vec3 screen = cam.worldToScreenPoint(p, kWidth, kHeight);
    EXPECT_NEAR((n.x + 1) * 0.5f * kWidth, screen.x, 1e-2f);
    EXPECT_NEAR((n.y + 1) * 0.5f * kHeight, screen.y, 1e-2f);
    EXPECT_GT(n.x, 0);
    EXPECT_LT(n.y, 0);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCameraOnAnActiveEntity) {
    EXPECT_EQ(Camera::main(world), nullptr);
    camera("Untagged");
    EXPECT_EQ(Camera::main(world), nullptr);
    // The cameras that must be passed over are created before the wanted one, so dropping the
    // enabled or the active check would make one of them the answer.
    Camera& disabled = camera("Disabled");
    disabled.entity().setTag("MainCamera");
    disabled.setEnabled(false);
    Camera& inactive = camera("Inactive");
    inactive.entity().setTag("MainCamera");
    inactive.entity().setActive(false);
    Entity& parent = world.createEntity("Rig");
    Entity& head = world.createEntity("Head", &parent);
    head.setTag("MainCamera");
    Camera& wanted = head.addComponent<Camera>();
    Camera& later = camera("Later");
    later.entity().setTag("MainCamera");
    EXPECT_EQ(Camera::main(world), &wanted);
    // Switching off the parent takes the camera on its child out of the choice, though the child
    // itself was never deactivated.
    parent.setActive(false);
    EXPECT_EQ(Camera::main(world), &later);
}

TEST_F(CameraTest, AllListsEnabledCamerasOnActiveEntitiesByDepth) {
    Camera& rifle = camera("Rifle");
    rifle.depth = 1;
    Camera& scene = camera("Scene");
    scene.depth = -1;
    Camera& off = camera("Off");
    off.setEnabled(false);
    Camera& hidden = camera("Hidden");
    hidden.entity().setActive(false);
    Camera& firstAtZero = camera("FirstAtZero");
    Camera& secondAtZero = camera("SecondAtZero");
    // Created out of depth order, so creation order alone would fail. The two cameras left at the
    // same default depth must keep the order in which they were created.
    EXPECT_THAT(Camera::all(world),
                ::testing::ElementsAre(&scene, &firstAtZero, &secondAtZero, &rifle));
}

TEST_F(CameraTest, CullingMaskSelectsLayersByBit) {
    Camera& cam = camera("Cam");
    struct Case {
        int mask, layer;
        bool drawn;
    };
    // Layers 32 and -1 have no bit in the mask and must be refused even when every bit is set;
    // shifting an int by such a count would be undefined.
    for (const Case c : {Case{-1, 0, true}, Case{-1, 31, true}, Case{~(1 << 5), 5, false},
                         Case{~(1 << 5), 4, true}, Case{1 << 8, 8, true}, Case{1 << 8, 0, false},
                         Case{0, 0, false}, Case{-1, 32, false}, Case{-1, -1, false}}) {
        cam.cullingMask = c.mask;
        EXPECT_EQ(cam.drawsLayer(c.layer), c.drawn) << "mask " << c.mask << " layer " << c.layer;
    }
}

// Scene data names these fields; a missing or misspelt one would stop a scene from loading.
TEST_F(CameraTest, RenderComponentsReflectEveryField) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {"Camera",
         {"depth", "field_of_view", "near", "far", "culling_mask", "clear", "background",
          "viewport"}},
        {"MeshRenderer", {"mesh", "color", "picture"}},
        {"Light", {"type", "color", "intensity", "range", "spot_angle"}},
        {"SceneLighting", {"ambient", "fog", "fog_color", "fog_density", "sky_top", "sky_bottom"}}};
    for (const auto& [type, fields] : expected) {
        // The assertion ends the test on an unknown type, because the pointer is dereferenced just
        // below.
        const platform::ComponentType* t = registry().find(type);
        ASSERT_NE(t, nullptr) << type;
        std::vector<std::string> names;
        for (const platform::FieldInfo& f : t->fields)
            names.push_back(f.name);
        // Field order is free, but the match is exact both ways: a newly reflected field has to be
        // added to the table above as well.
        EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(fields)) << type;
    }
}

} // namespace
