// Visible / invisible reports: a mesh renderer tells its entity when the cameras start or stop
// drawing it, by layer and view frustum, computed the same headless as in the window.

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/visibility.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::TestEngine;

// Writes down what its entity is told.
class SightLog : public Component {
  public:
    std::vector<std::string> told;
    void onVisible() override { told.emplace_back("visible"); }
    void onInvisible() override { told.emplace_back("invisible"); }
};

// A camera at the origin looking along +z (60 degrees high, 90 across on the 960 x 640
// screen) and a unit box 10 m ahead of it.
struct Sight : ::testing::Test {
    TestEngine t;
    Entity& eye = t.entity("Eye");
    Camera& camera = eye.addComponent<Camera>();
    Entity& box = t.entity("Box");
    MeshRenderer& renderer = box.addComponent<MeshRenderer>();
    SightLog& log = box.addComponent<SightLog>();

    Sight() { box.setPosition({0, 0, 10}); }
    // What the frames told, afresh.
    std::vector<std::string> told(int frames = 1) {
        log.told.clear();
        t.frames(frames);
        return log.told;
    }
};

TEST_F(Sight, ARendererInViewReportsVisibleOnceAndInvisibleWhenTheCameraTurnsAway) {
    EXPECT_FALSE(renderer.isVisible()) << "starts invisible";
    EXPECT_THAT(told(3), ElementsAre("visible"));
    EXPECT_TRUE(renderer.isVisible());
    eye.setEulerAngles({0, 180, 0});
    EXPECT_THAT(told(3), ElementsAre("invisible"));
    eye.setEulerAngles({0, 40, 0}); // the box at 40 degrees: still inside the 45 across
    EXPECT_THAT(told(), ElementsAre("visible"));
    eye.setEulerAngles({0, 0, 0});
    EXPECT_THAT(told(), IsEmpty());
}

TEST_F(Sight, LayersTheCameraDoesNotDrawStayInvisibleUntilACameraDrawsThem) {
    box.setLayer(8);
    camera.cullingMask = ~(1 << 8);
    EXPECT_THAT(told(2), IsEmpty());
    Entity& gunView = t.entity("GunView");
    gunView.addComponent<Camera>().cullingMask = 1 << 8;
    EXPECT_THAT(told(), ElementsAre("visible"));
    box.setLayer(0); // now only the main camera would draw it, and does
    EXPECT_THAT(told(), IsEmpty());
}

TEST_F(Sight, SwitchingTheCameraOrTheRendererOffAndOnReportsEachChange) {
    told();
    camera.setEnabled(false);
    EXPECT_THAT(told(), ElementsAre("invisible")) << "no camera draws it";
    camera.setEnabled(true);
    EXPECT_THAT(told(), ElementsAre("visible"));
    eye.setActive(false);
    EXPECT_THAT(told(), ElementsAre("invisible")) << "a camera on an inactive entity";
    eye.setActive(true);
    EXPECT_THAT(told(), ElementsAre("visible"));

    renderer.setEnabled(false);
    EXPECT_THAT(told(), ElementsAre("invisible"));
    EXPECT_THAT(told(), IsEmpty());
    renderer.setEnabled(true);
    EXPECT_THAT(told(), ElementsAre("visible"));

    // Switched off in view, its scripts hear nothing; switched on in view, it is seen anew.
    box.setActive(false);
    EXPECT_THAT(told(), IsEmpty());
    box.setActive(true);
    EXPECT_THAT(told(), ElementsAre("visible"));
}

TEST_F(Sight, EveryActiveComponentOnTheEntityHearsAndAHandlerMayDestroyIt) {
    SightLog& second = box.addComponent<SightLog>();
    SightLog& off = box.addComponent<SightLog>();
    off.setEnabled(false);
    told();
    EXPECT_THAT(second.told, ElementsAre("visible"));
    EXPECT_THAT(off.told, IsEmpty());

    // A handler that destroys what it sees, and the renderer of another seen thing.
    Entity& other = t.entity("Other");
    other.setPosition({2, 0, 10});
    other.addComponent<MeshRenderer>();
    struct Destroyer : Component {
        Entity* also = nullptr;
        void onVisible() override {
            scenes::destroy(entity());
            scenes::destroy(*also);
        }
    };
    Entity& doomed = t.entity("Doomed");
    doomed.setPosition({-2, 0, 10});
    doomed.addComponent<MeshRenderer>();
    doomed.addComponent<Destroyer>().also = &other;
    t.frames(2);
    EXPECT_EQ(t.engine.world().findByName("Doomed"), nullptr);
    EXPECT_EQ(t.engine.world().findByName("Other"), nullptr);
}

// The listeners are found from a list the world keeps: one that joins a seen entity later
// hears it at once, and the reports follow the tree as it is now.
TEST_F(Sight, ListenersThatJoinLaterHearAndTheReportsFollowTheTreesOrder) {
    told();
    Entity& late = t.entity("Late");
    late.setPosition({1, 0, 10});
    late.addComponent<MeshRenderer>();
    t.frames(2);
    SightLog& lateLog = late.addComponent<SightLog>();
    t.frames(1);
    EXPECT_THAT(lateLog.told, ElementsAre("visible"));

    struct NameLog : Component {
        std::vector<std::string>* heard = nullptr;
        void onVisible() override { heard->push_back(entity().name()); }
    };
    std::vector<std::string> heard;
    Entity& a = t.entity("A");
    Entity& b = t.entity("B");
    for (Entity* e : {&a, &b}) {
        e->setPosition({-1, 0, 10});
        e->addComponent<MeshRenderer>();
        e->addComponent<NameLog>().heard = &heard;
    }
    a.setParent(&b); // B now comes first, its child after it
    t.frames(1);
    EXPECT_THAT(heard, ElementsAre("B", "A"));
}

// The frustum test itself, for balls placed about the camera of the fixture.
struct BallCase {
    const char* name;
    Vec3 centre;
    float radius;
    bool reached;
};

TEST_F(Sight, TheFrustumHoldsWhatTheFieldOfViewAndClipPlanesHold) {
    const float across = std::tan(glm::radians(30.0f)) * 1.5f; // half width at 1 m
    const float up = std::tan(glm::radians(30.0f));            // half height at 1 m
    const BallCase cases[] = {
        {"ahead", {0, 0, 10}, 0.5f, true},
        {"behind", {0, 0, -10}, 0.5f, false},
        {"behind but reaching past the near plane", {0, 0, -1}, 1.5f, true},
        {"inside the near plane", {0, 0, 0.1f}, 0.1f, false},
        {"beyond the far plane", {0, 0, 1001}, 0.5f, false},
        {"reaching back over the far plane", {0, 0, 1000.4f}, 0.5f, true},
        {"just inside the right edge", {across * 9.9f, 0, 10}, 0.01f, true},
        {"just outside the right edge", {across * 10.1f + 0.1f, 0, 10}, 0.05f, false},
        {"outside the left edge but reaching in", {-across * 10 - 0.3f, 0, 10}, 0.5f, true},
        {"outside the top edge", {0, up * 10 + 1, 10}, 0.5f, false},
        {"inside the bottom edge", {0, -up * 10 + 0.1f, 10}, 0.01f, true},
        {"where the wide screen's side is but the height is not",
         {0, across * 9.9f, 10},
         0.01f,
         false},
    };
    for (const BallCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewVolume view(camera, 960, 640);
        EXPECT_EQ(view.reaches({c.centre, c.radius}), c.reached);
    }
    camera.viewport = {0, 0, 0, 1};
    EXPECT_FALSE(ViewVolume(camera, 960, 640).reaches({{0, 0, 10}, 0.5f}))
        << "a viewport of no pixels shows nothing";
}

TEST_F(Sight, TheBoundsFollowTheMeshAndTheLargestScale) {
    // A long plane beside the view reaches in by its size, not its centre.
    box.setPosition({20, 0, 10});
    renderer.mesh = PrimitiveMesh::Box;
    EXPECT_THAT(told(), IsEmpty());
    box.setLocalScale({30, 0.1f, 0.1f});
    EXPECT_THAT(told(), ElementsAre("visible"));
    const Bounds b = worldBounds(renderer);
    EXPECT_NEAR(b.radius, 30 * std::sqrt(0.75f), 1e-4f);
    EXPECT_EQ(b.centre, Vec3(20, 0, 10));
}

} // namespace
