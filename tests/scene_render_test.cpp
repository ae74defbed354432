// The primitive meshes, and the 3D pass drawn into a hidden 256 x 256 window and read back:
// clears, culling masks, camera order, lights, fog, colours, pictures, blending.

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "platform/scene/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Camera;
using platform::CameraClear;
using platform::Color;
using platform::Entity;
using platform::Light;
using platform::LightType;
using platform::MeshRenderer;
using platform::PrimitiveMesh;
using platform::SceneLighting;
using platform::Vec3;

// --- Meshes (no GL) ------------------------------------------------------------------------

struct PrimitiveCase {
    PrimitiveMesh mesh;
    Vec3 min, max;
    bool solid;  // closed: every facet faces away from the centre
    Vec3 facing; // open ones: the side every facet faces
};

TEST(SceneRenderMeshes, PrimitivesHaveTheirSizeAndFlatFacetsWoundOutwards) {
    const PrimitiveCase cases[] = {
        {PrimitiveMesh::Box, Vec3(-0.5f), Vec3(0.5f), true, {}},
        {PrimitiveMesh::Sphere, Vec3(-0.5f), Vec3(0.5f), true, {}},
        {PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true, {}},
        {PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true, {}},
        {PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}, false, {0, 1, 0}},
        {PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false, {0, 0, -1}},
    };
    for (int level = 0; level < platform::kDetailLevels; ++level)
        for (const PrimitiveCase& c : cases) {
            SCOPED_TRACE(platform::EnumNames<PrimitiveMesh>::names[static_cast<int>(c.mesh)]);
            SCOPED_TRACE("detail " + std::to_string(level));
            const platform::MeshData data = platform::buildPrimitive(c.mesh, level);
            ASSERT_FALSE(data.vertices.empty());
            ASSERT_EQ(data.vertices.size() % 3, 0u);
            EXPECT_LT(data.vertices.size(), 3u * 1000) << "low-poly";
            Vec3 lo(1e9f), hi(-1e9f), areaNormal(0);
            for (std::size_t i = 0; i < data.vertices.size(); i += 3) {
                const auto& a = data.vertices[i];
                const auto& b = data.vertices[i + 1];
                const auto& v = data.vertices[i + 2];
                for (const auto* p : {&a, &b, &v}) {
                    lo = glm::min(lo, p->position);
                    hi = glm::max(hi, p->position);
                    EXPECT_NEAR(glm::length(p->normal), 1, 1e-4f);
                    EXPECT_LT(glm::distance(p->normal, a.normal), 1e-5f) << "one normal per facet";
                    EXPECT_LE(glm::length(p->position), platform::primitiveRadius(c.mesh) + 1e-4f);
                }
                const Vec3 cross = glm::cross(b.position - a.position, v.position - a.position);
                // Left-handed space: a front face's cross product points away from the viewer,
                // that is against the outward normal.
                EXPECT_LT(glm::dot(cross, a.normal), 0) << "triangle " << i / 3 << " winds inwards";
                EXPECT_NEAR(glm::dot(glm::normalize(cross), -a.normal), 1, 0.02f)
                    << "triangle " << i / 3 << " normal is not the facet's";
                const Vec3 centre = (a.position + b.position + v.position) / 3.0f;
                if (c.solid)
                    EXPECT_GT(glm::dot(a.normal, centre), 0) << "triangle " << i / 3;
                else
                    EXPECT_LT(glm::distance(a.normal, c.facing), 1e-5f);
                areaNormal += cross;
            }
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(lo[k], c.min[k], 1e-4f) << "axis " << k;
                EXPECT_NEAR(hi[k], c.max[k], 1e-4f) << "axis " << k;
            }
            if (c.solid) { // a closed surface: the facets' area vectors cancel
                EXPECT_LT(glm::length(areaNormal), 1e-3f);
            }
        }
}

// How far in from the primitive's bounding ball its flattest facet lies: the most a faceted
// round outline falls short of the true one.
float deepestFacet(const platform::MeshData& data, PrimitiveMesh mesh) {
    float nearest = 1e9f;
    for (std::size_t i = 0; i < data.vertices.size(); i += 3)
        nearest = std::min(nearest, glm::dot(data.vertices[i].normal, data.vertices[i].position));
    return platform::primitiveRadius(mesh) - nearest;
}

struct DetailCase {
    PrimitiveMesh mesh;
    float pixelRadius;
    int detail;
};

TEST(SceneRenderMeshes, RoundMeshesSmallOnScreenAreDrawnCoarserWithinAPixelOfFullDetail) {
    const DetailCase cases[] = {
        {PrimitiveMesh::Sphere, 1e9f, 0}, {PrimitiveMesh::Sphere, 40, 0},
        {PrimitiveMesh::Sphere, 10, 1},   {PrimitiveMesh::Sphere, 2, 2},
        {PrimitiveMesh::Capsule, 40, 0},  {PrimitiveMesh::Capsule, 2, 2},
        {PrimitiveMesh::Cylinder, 10, 1}, {PrimitiveMesh::Box, 0.5f, 0},
        {PrimitiveMesh::Plane, 0.5f, 0},  {PrimitiveMesh::Quad, 0.5f, 0},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(platform::EnumNames<PrimitiveMesh>::names[static_cast<int>(c.mesh)]);
        SCOPED_TRACE(c.pixelRadius);
        EXPECT_EQ(platform::detailForPixelRadius(c.mesh, c.pixelRadius), c.detail);
    }
    for (const PrimitiveMesh mesh :
         {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder}) {
        SCOPED_TRACE(platform::EnumNames<PrimitiveMesh>::names[static_cast<int>(mesh)]);
        const float full = deepestFacet(platform::buildPrimitive(mesh, 0), mesh);
        std::size_t lastTriangles = platform::buildPrimitive(mesh, 0).vertices.size();
        for (int level = 1; level < platform::kDetailLevels; ++level) {
            const platform::MeshData coarse = platform::buildPrimitive(mesh, level);
            EXPECT_LT(coarse.vertices.size(), lastTriangles) << "level " << level;
            lastTriangles = coarse.vertices.size();
            // At the largest size that still picks this level, its outline stays within a
            // pixel of full detail's.
            float largest = 0;
            for (float px = 0.25f; px < 200; px += 0.25f)
                if (platform::detailForPixelRadius(mesh, px) >= level)
                    largest = px;
            ASSERT_GT(largest, 0) << "level " << level << " is never used";
            const float pixelsPerUnit = largest / platform::primitiveRadius(mesh);
            EXPECT_LE((deepestFacet(coarse, mesh) - full) * pixelsPerUnit, 1.0f)
                << "level " << level << " at " << largest << " px";
        }
    }
}

TEST(SceneRenderMeshes, DrawnColourIsClampedAndAlphaOverOneIsOpaque) {
    struct Case {
        Color given, drawn;
        bool transparent;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {1, 1, 1, 1}, false},
        {{0.2f, 0.2f, 0.2f, 1.5f}, {0.2f, 0.2f, 0.2f, 1}, false},
        {{1.4f, -0.3f, 0.5f, 0.5f}, {1, 0, 0.5f, 0.5f}, true},
        {{0.1f, 0.2f, 0.3f, -1}, {0.1f, 0.2f, 0.3f, 0}, true},
    };
    for (const Case& c : cases) {
        MeshRenderer r;
        r.color = c.given;
        EXPECT_EQ(r.drawnColor(), c.drawn);
        EXPECT_EQ(r.transparent(), c.transparent);
    }
}

// --- Drawing ---------------------------------------------------------------------------------

constexpr int kSize = 256;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int distance(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};
std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
Rgb bytes(Color c) {
    return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)};
}

class SceneRender : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A hidden window: no display needed.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = platform::Window::open(kSize, kSize, "scene render test", windowError_);
    }
    static void TearDownTestSuite() { window_.reset(); }

    SceneRender() {
        registry_.add<Camera>("Camera");
        registry_.add<MeshRenderer>("MeshRenderer");
        registry_.add<Light>("Light");
        registry_.add<SceneLighting>("SceneLighting");
    }
    void SetUp() override {
        if (!window_)
            GTEST_SKIP() << "no OpenGL context: " << windowError_;
        reset();
    }
    void TearDown() override {
        renderer_.reset();
        if (signTexture_)
            glDeleteTextures(1, &signTexture_);
    }
    // An empty world and a fresh renderer.
    void reset() {
        renderer_.reset();
        world_ = std::make_unique<platform::World>(registry_);
        freshRenderer();
    }
    // A new renderer for the same world.
    void freshRenderer() {
        renderer_ = std::make_unique<platform::SceneRenderer>(
            [this](const std::string& id) -> GLuint { return id == "sign" ? signTexture_ : 0; });
    }

    platform::World& world() { return *world_; }
    Camera& camera(Vec3 position = Vec3(0), Vec3 euler = Vec3(0)) {
        Entity& e = world().createEntity("Camera");
        e.setPosition(position);
        e.setEulerAngles(euler);
        return e.addComponent<Camera>();
    }
    MeshRenderer& mesh(PrimitiveMesh kind, Vec3 position, Color color, Vec3 scale = Vec3(1)) {
        Entity& e = world().createEntity("Mesh");
        e.setPosition(position);
        e.setLocalScale(scale);
        MeshRenderer& r = e.addComponent<MeshRenderer>();
        r.mesh = kind;
        r.color = color;
        return r;
    }
    // Scene settings with a sky of one colour, so a pixel of sky is known exactly.
    SceneLighting& plainSky(Color sky) {
        SceneLighting& s = world().createEntity("Lighting").addComponent<SceneLighting>();
        s.skyTop = sky;
        s.skyBottom = sky;
        return s;
    }

    // Draws into `framebuffer` with a renderer made while it is bound, as a renderer made for
    // a framebuffer that cannot encode sRGB itself finds it.
    void drawInto(GLuint framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        renderer_ = std::make_unique<platform::SceneRenderer>(
            [this](const std::string& id) -> GLuint { return id == "sign" ? signTexture_ : 0; });
        draw();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Prepares the renderer for the world over a screen of `fill` (as drawn, sRGB); the
    // screen as it is after.
    bool prepare(Rgb fill) {
        glClearColor(float(fill.r) / 255, float(fill.g) / 255, float(fill.b) / 255, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const bool meshes = renderer_->prepare(world(), kSize, kSize);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pixels_.assign(std::size_t(kSize) * kSize * 4, 0);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        return meshes;
    }
    void draw() {
        renderer_->draw(world(), kSize, kSize);
        readBack();
    }
    // Draws over a screen of `fill` (as drawn, sRGB) within `part` only; or, with `redraw`,
    // then draws again whole as the frame does when the cover is not drawn after all.
    void drawClipped(Rgb fill, const platform::DrawnPart& part, bool redraw = false) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(float(fill.r) / 255, float(fill.g) / 255, float(fill.b) / 255, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer_->draw(world(), kSize, kSize, &part);
        if (redraw)
            renderer_->redraw(world(), kSize, kSize);
        readBack();
    }
    void readBack() {
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pixels_.assign(std::size_t(kSize) * kSize * 4, 0);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // A pixel of the last drawing, x from the left, y from the bottom.
    Rgb at(int x, int y) const {
        const std::uint8_t* p = &pixels_[(std::size_t(y) * kSize + x) * 4];
        return {p[0], p[1], p[2]};
    }
    Rgb centre() const { return at(kSize / 2, kSize / 2); }
    Rgb at(const Camera& cam, Vec3 world) const {
        const Vec3 s = cam.worldToScreenPoint(world, kSize, kSize);
        return at(int(s.x), int(s.y));
    }
    std::array<Rgb, 4> corners() const {
        return {at(1, 1), at(kSize - 2, 1), at(1, kSize - 2), at(kSize - 2, kSize - 2)};
    }

    GLuint signTexture_ = 0;

  private:
    static inline std::unique_ptr<platform::Window> window_;
    static inline std::string windowError_;
    platform::ComponentRegistry registry_;
    std::unique_ptr<platform::World> world_;
    std::unique_ptr<platform::SceneRenderer> renderer_;

  protected:
    std::vector<std::uint8_t> pixels_;
};

bool reddish(Rgb c) {
    return c.r > 100 && c.r > 2 * c.g && c.r > 2 * c.b;
}
bool greenish(Rgb c) {
    return c.g > 100 && c.g > 2 * c.r && c.g > 2 * c.b;
}

TEST_F(SceneRender, ARedBoxInFrontFillsTheCentreAndTheCornersShowTheSky) {
    camera();
    mesh(PrimitiveMesh::Box, {0, 0, 3}, {1, 0, 0, 1});
    draw();
    EXPECT_TRUE(reddish(centre())) << centre();
    for (const Rgb c : corners()) // the default sky is blue
        EXPECT_GT(c.b, c.r + 30) << c;
    EXPECT_GT(at(2, kSize - 2).b - at(2, kSize - 2).r, at(2, 1).b - at(2, 1).r)
        << "deeper blue above";

    plainSky({0.9f, 0.5f, 0.1f, 1});
    draw();
    EXPECT_TRUE(reddish(centre())) << centre();
    for (const Rgb c : corners())
        EXPECT_LE(c.distance(bytes({0.9f, 0.5f, 0.1f, 1})), 4) << c;
}

TEST_F(SceneRender, ACameraDrawsOnlyTheLayersInItsCullingMask) {
    struct Case {
        int mask;
        bool drawn;
    };
    for (const Case c : {Case{-1, true}, Case{~(1 << 5), false}, Case{1 << 5, true},
                         Case{1 << 4, false}, Case{0, false}}) {
        SCOPED_TRACE(c.mask);
        reset();
        plainSky({0.2f, 0.3f, 0.9f, 1});
        camera().cullingMask = c.mask;
        mesh(PrimitiveMesh::Box, {0, 0, 3}, {1, 0, 0, 1}).entity().setLayer(5);
        draw();
        if (c.drawn)
            EXPECT_TRUE(reddish(centre())) << centre();
        else
            EXPECT_LE(centre().distance(bytes({0.2f, 0.3f, 0.9f, 1})), 4) << centre();
    }
}

// The rifle camera pattern: a second camera, later by depth, clears only depth and draws its
// own layer over the scene, even what lies behind the scene's nearer things.
TEST_F(SceneRender, ADepthClearingCameraDrawsItsLayerOverTheFirstCamerasPicture) {
    const Color sky{0.2f, 0.3f, 0.9f, 1};
    plainSky(sky);
    Camera& rifle = camera(); // first in the tree, but its depth draws it last
    rifle.depth = 1;
    rifle.clear = CameraClear::Depth;
    rifle.cullingMask = 1 << 8;
    Camera& scene = camera();
    scene.cullingMask = ~(1 << 8);
    mesh(PrimitiveMesh::Box, {0, 0, 3}, {1, 0, 0, 1});
    mesh(PrimitiveMesh::Quad, {0, 0, 6}, {0, 1, 0, 1}).entity().setLayer(8);
    draw();
    EXPECT_TRUE(greenish(centre())) << centre();
    EXPECT_TRUE(reddish(at(kSize / 2 + 30, kSize / 2))) << "the box beside the quad";
    for (const Rgb c : corners())
        EXPECT_LE(c.distance(bytes(sky)), 4) << c;

    rifle.clear = CameraClear::Nothing; // the box's depth now hides the quad
    draw();
    EXPECT_TRUE(reddish(centre())) << centre();
}

TEST_F(SceneRender, ClearFlagsAndViewports) {
    Camera& left = camera();
    left.clear = CameraClear::SolidColor;
    left.background = {0, 0.8f, 0.2f, 1};
    Camera& right = camera();
    right.depth = 1;
    right.viewport = {0.5f, 0, 0.5f, 1};
    right.clear = CameraClear::SolidColor;
    right.background = {0.1f, 0.2f, 0.9f, 1};
    draw();
    EXPECT_LE(at(20, 128).distance(bytes(left.background)), 2) << at(20, 128);
    EXPECT_LE(at(236, 128).distance(bytes(right.background)), 2) << at(236, 128);

    right.background = {1, 0, 0, 1};
    for (const CameraClear keeps : {CameraClear::Nothing, CameraClear::Depth}) {
        right.clear = keeps;
        left.viewport = {0, 0, 0.5f, 1};
        draw();
        EXPECT_LE(at(236, 128).distance(bytes({0.1f, 0.2f, 0.9f, 1})), 2) << at(236, 128);
    }
    right.clear = CameraClear::Skybox;
    plainSky({0.9f, 0.9f, 0.1f, 1});
    draw();
    EXPECT_LE(at(236, 128).distance(bytes({0.9f, 0.9f, 0.1f, 1})), 4) << at(236, 128);
    EXPECT_LE(at(20, 128).distance(bytes(left.background)), 2) << at(20, 128);
}

// Under a scope's surround the cameras draw only the lens's box less what the surround hides
// inside it: there every pixel is as in a whole draw (each camera keeps its own projection),
// outside the box the screen is untouched, and in the hidden parts nothing is shaded (a
// camera's clear still reaches them). The meshes count as drawn as in a whole draw, even by a
// camera whose part of the screen is all hidden. Drawn again whole, the frame is the whole
// draw and the drawn marks stay.
TEST_F(SceneRender, ADrawClippedToABoxIsTheWholeDrawThereAndLeavesTheRestAlone) {
    using platform::PixelBox;
    struct Case {
        const char* name;
        PixelBox clip;
        std::vector<PixelBox> hidden;
    };
    const Case cases[] = {
        {"the middle", {70, 60, 190, 200}, {}},
        {"the middle, corners hidden",
         {70, 60, 190, 200},
         {{70, 60, 100, 90}, {60, 190, 110, 210}, {160, 170, 190, 200}}},
        {"across the cameras' border", {100, 0, 180, kSize}, {{100, 100, 180, 120}}},
        {"beyond the screen", {-20, -20, kSize + 20, 40}, {}},
        {"nothing", {0, 0, 0, 0}, {}},
    };
    plainSky({0.2f, 0.3f, 0.9f, 1});
    Camera& scene = camera();
    scene.viewport = {0, 0, 0.5f, 1};
    Camera& right = camera({0, 0.5f, 0}, {0, 10, 0}); // the second camera's own view
    right.viewport = {0.5f, 0, 0.5f, 1};
    right.depth = 1;
    right.clear = CameraClear::SolidColor;
    right.background = {0.3f, 0.6f, 0.2f, 1};
    const MeshRenderer& box = mesh(PrimitiveMesh::Box, {0, 0, 3}, {1, 0, 0, 1});
    mesh(PrimitiveMesh::Sphere, {0.6f, 0.2f, 2}, {0.9f, 0.8f, 0.2f, 0.5f});
    MeshRenderer& unseen = mesh(PrimitiveMesh::Box, {0, 0, 4}, {0, 1, 0, 1});
    unseen.entity().setLayer(7);
    scene.cullingMask = right.cullingMask = ~(1 << 7);
    draw();
    const std::vector<std::uint8_t> whole = pixels_;
    const Rgb fill{255, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::DrawnPart part{c.clip, c.hidden};
        drawClipped(fill, part);
        const long long pass = MeshRenderer::drawPasses;
        EXPECT_EQ(box.drawnInPass, pass);
        EXPECT_LT(unseen.drawnInPass, pass) << "on a layer no camera draws";
        long wrong = 0, shaded = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const PixelBox pixel{x, y, x + 1, y + 1};
                const bool hidden =
                    std::any_of(c.hidden.begin(), c.hidden.end(),
                                [&](const PixelBox& h) { return h.contains(pixel); });
                const std::uint8_t* w = &whole[(std::size_t(y) * kSize + x) * 4];
                if (!c.clip.contains(pixel))
                    wrong += at(x, y).distance(fill) == 0 ? 0 : 1;
                else if (!hidden)
                    wrong += at(x, y).distance({w[0], w[1], w[2]}) == 0 ? 0 : 1;
                else if (x < kSize / 2) // under the first camera, which clears only depth
                    shaded += at(x, y).distance(fill) == 0 ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(shaded, 0);

        drawClipped(fill, part, true);
        EXPECT_EQ(pixels_, whole);
        EXPECT_EQ(MeshRenderer::drawPasses, pass + 1) << "a redraw is no pass of its own";
        EXPECT_EQ(box.drawnInPass, pass + 1);
        EXPECT_LT(unseen.drawnInPass, pass);
    }
}

TEST_F(SceneRender, WithoutACameraTheScreenIsBlack) {
    mesh(PrimitiveMesh::Box, {0, 0, 3}, {1, 0, 0, 1});
    Camera& off = camera();
    off.setEnabled(false);
    draw();
    EXPECT_EQ(centre().distance({0, 0, 0}), 0) << centre();
}

TEST_F(SceneRender, FogTintsAFarBoxTowardTheFogColourMoreThanANearOne) {
    const Color fogColor{1, 0, 1, 1};
    SceneLighting& lighting = plainSky({0.2f, 0.3f, 0.9f, 1});
    lighting.fogColor = fogColor;
    lighting.fogDensity = 0.03f;
    const Camera& cam = camera();
    mesh(PrimitiveMesh::Box, {-2, 0, 6}, {1, 1, 1, 1});
    mesh(PrimitiveMesh::Box, {15, 0, 60}, {1, 1, 1, 1}, Vec3(10));
    const Vec3 nearFace{-2, 0, 5.5f}, farFace{15, 0, 55};

    lighting.fog = false;
    draw();
    const Rgb nearClear = at(cam, nearFace), farClear = at(cam, farFace);
    EXPECT_LE(nearClear.distance(farClear), 6) << "lit alike without fog";

    lighting.fog = true;
    draw();
    const Rgb nearFog = at(cam, nearFace), farFog = at(cam, farFace);
    const Rgb magenta = bytes(fogColor);
    EXPECT_LT(farFog.distance(magenta) + 150, nearFog.distance(magenta))
        << "near " << nearFog << " far " << farFog;
    EXPECT_LT(farFog.g, 60) << farFog;
    EXPECT_LE(nearFog.distance(nearClear), 40) << "six metres stay nearly clear";
}

TEST_F(SceneRender, ABurntColourDrawsDarkAndOpaque) {
    camera();
    plainSky({1, 1, 1, 1});
    MeshRenderer& box = mesh(PrimitiveMesh::Box, {0, 0, 3}, {0.2f, 0.2f, 0.2f, 1.5f});
    draw();
    const Rgb burnt = centre();
    EXPECT_LT(burnt.r, 100) << burnt;
    EXPECT_LE(std::abs(burnt.r - burnt.b), 3) << "grey " << burnt;

    box.color = {0.2f, 0.2f, 0.2f, 1};
    draw();
    EXPECT_LE(centre().distance(burnt), 1) << "as opaque as alpha 1";
    box.color = {0.2f, 0.2f, 0.2f, 0.5f};
    draw();
    EXPECT_GT(centre().r, burnt.r + 60) << "half see-through shows the white sky";
}

TEST_F(SceneRender, SeeThroughMeshesBlendFromFarToNear) {
    camera();
    plainSky({0, 0, 0, 1});
    // Made near first, so drawing in tree order would put the far one on top.
    mesh(PrimitiveMesh::Quad, {0, 0, 3}, {1, 0, 0, 0.5f});
    mesh(PrimitiveMesh::Quad, {0, 0, 5}, {0, 0, 1, 0.5f}, Vec3(4));
    draw();
    EXPECT_GT(centre().r, centre().b + 30) << centre();
    EXPECT_GT(centre().b, 20) << "the far one shows through " << centre();
}

// Many meshes of one shape go out together; each keeps its own place, colour and winding,
// whatever else is drawn with it.
TEST_F(SceneRender, MeshesDrawnTogetherLookAsEachDrawnAlone) {
    struct Piece {
        PrimitiveMesh kind;
        Vec3 position;
        Color color;
        Vec3 scale;
    };
    const std::vector<Piece> pieces = {
        {PrimitiveMesh::Box, {-3, 1.2f, 9}, {1, 0, 0, 1}, Vec3(1)},
        {PrimitiveMesh::Box, {-1, 1.2f, 8}, {0, 1, 0, 1}, {-1, 1, 1}}, // mirrored
        {PrimitiveMesh::Box, {1, 1.2f, 9}, {0, 0, 1, 1}, Vec3(1.2f)},
        {PrimitiveMesh::Sphere, {3, 1.2f, 8}, {1, 1, 0, 1}, Vec3(1)},
        {PrimitiveMesh::Box, {-3, -1.2f, 8}, {1, 0, 1, 1}, {1, -1, 1}}, // mirrored
        {PrimitiveMesh::Sphere, {-1, -1.2f, 9}, {0, 1, 1, 1}, Vec3(1)},
        {PrimitiveMesh::Box, {1, -1.2f, 8}, {1, 0.5f, 0, 1}, Vec3(0.8f)},
        {PrimitiveMesh::Box, {3, -1.2f, 9}, {0.5f, 0.5f, 0.5f, 0.5f}, Vec3(1)}, // see-through
    };
    const auto build = [&](std::size_t only) {
        reset();
        plainSky({0, 0, 0, 1});
        Camera& cam = camera();
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (only == pieces.size() || only == i)
                mesh(pieces[i].kind, pieces[i].position, pieces[i].color, pieces[i].scale);
        return &cam;
    };
    std::vector<Rgb> together;
    const Camera* cam = build(pieces.size());
    draw();
    for (const Piece& p : pieces)
        together.push_back(at(*cam, p.position));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        cam = build(i);
        draw();
        const Rgb alone = at(*cam, pieces[i].position);
        EXPECT_GT(alone.r + alone.g + alone.b, 40) << "drawn at all: " << alone;
        EXPECT_LE(together[i].distance(alone), 2) << together[i] << " alone " << alone;
    }
}

// Where the framebuffer cannot write sRGB itself (a plain RGBA8 one), the shaders encode, and
// the picture comes out the same.
TEST_F(SceneRender, TheShadersEncodeSrgbWhereTheFramebufferCannot) {
    camera();
    SceneLighting& lighting = plainSky({0.4f, 0.6f, 0.8f, 1});
    lighting.fog = true;
    lighting.fogDensity = 0.02f;
    mesh(PrimitiveMesh::Box, {-1, 0, 4}, {0.9f, 0.3f, 0.2f, 1});
    mesh(PrimitiveMesh::Sphere, {1, 0, 6}, {0.2f, 0.7f, 0.3f, 1});
    mesh(PrimitiveMesh::Quad, {0, 0, 3}, {0.1f, 0.2f, 0.9f, 0.5f}, Vec3(0.8f));
    draw();
    const std::vector<std::uint8_t> byFramebuffer = pixels_;

    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    drawInto(fbo);
    int worst = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        worst = std::max(worst, std::abs(int(pixels_[i]) - int(byFramebuffer[i])));
    EXPECT_LE(worst, 2);
    EXPECT_GT(centre().b, centre().r + 30) << "the see-through quad in front " << centre();
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
}

TEST_F(SceneRender, APictureTexturesTheMeshTopRowUp) {
    // 1 x 2 picture: a blue top row over a yellow bottom row.
    const std::uint8_t texels[] = {0, 0, 255, 255, 255, 255, 0, 255};
    glGenTextures(1, &signTexture_);
    glBindTexture(GL_TEXTURE_2D, signTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);

    const Camera& cam = camera();
    plainSky({0, 0, 0, 1});
    MeshRenderer& sign = mesh(PrimitiveMesh::Quad, {0, 0, 2}, {1, 1, 1, 1});
    sign.picture = {"sign"};
    draw();
    const Rgb top = at(cam, {0, 0.25f, 2}), bottom = at(cam, {0, -0.25f, 2});
    EXPECT_GT(top.b, top.r + 80) << top;
    EXPECT_GT(bottom.r, bottom.b + 80) << bottom;
    EXPECT_GT(bottom.g, bottom.b + 80) << bottom;

    sign.picture = {"unknown"}; // no texture: the plain colour
    draw();
    EXPECT_LE(at(cam, {0, 0.25f, 2}).distance(at(cam, {0, -0.25f, 2})), 3);
}

// Preparing for a level draws its variants into one pixel only, puts that pixel back to
// black and leaves no state behind: the frame drawn next looks as it would have unprepared.
TEST_F(SceneRender, PreparingTouchesOnePixelAndChangesNothingDrawnAfter) {
    const Rgb fill{40, 80, 120};
    EXPECT_FALSE(prepare(fill)) << "nothing to draw";
    for (int y : {0, kSize / 2})
        for (int x : {0, kSize / 2})
            EXPECT_LE(at(x, y).distance(fill), 1) << x << ", " << y;

    glGenTextures(1, &signTexture_);
    glBindTexture(GL_TEXTURE_2D, signTexture_);
    const std::uint8_t texels[] = {0, 0, 255, 255, 255, 255, 0, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    camera();
    SceneLighting& lighting = plainSky({0.4f, 0.6f, 0.8f, 1});
    lighting.fog = true;
    lighting.fogDensity = 0.02f;
    mesh(PrimitiveMesh::Box, {-1, 0.5f, 4}, {0.9f, 0.3f, 0.2f, 1});
    mesh(PrimitiveMesh::Sphere, {1, 0, 6}, {0.2f, 0.7f, 0.3f, 1});
    mesh(PrimitiveMesh::Quad, {0, 0, 3}, {0.1f, 0.2f, 0.9f, 0.5f}, Vec3(0.8f));
    mesh(PrimitiveMesh::Quad, {-1, -1, 3}, {1, 1, 1, 1}, Vec3(0.8f)).picture = {"sign"};
    Entity& lamp = world().createEntity("Lamp");
    lamp.setPosition({1, -1, 3});
    Light& light = lamp.addComponent<Light>();
    light.type = LightType::Point;
    light.range = 3;
    mesh(PrimitiveMesh::Cylinder, {1, -1, 4}, {0.8f, 0.8f, 0.8f, 1});
    draw();
    const std::vector<std::uint8_t> unprepared = pixels_;

    freshRenderer();
    EXPECT_TRUE(prepare(fill));
    EXPECT_LE(at(0, 0).distance({0, 0, 0}), 1) << "the pixel drawn in is black again";
    for (int y : {1, kSize / 2, kSize - 1})
        for (int x : {1, kSize / 2, kSize - 1})
            EXPECT_LE(at(x, y).distance(fill), 1) << x << ", " << y;
    draw();
    int worst = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        worst = std::max(worst, std::abs(int(pixels_[i]) - int(unprepared[i])));
    EXPECT_LE(worst, 2);
}

// In the dark (no ambient, a sun of no strength) only local lights show a white quad.
TEST_F(SceneRender, SpotAndPointLightsReachAsFarAsTheirRangeAndCone) {
    struct Case {
        const char* what;
        LightType type;
        Vec3 position, euler;
        float range;
        bool lit;
    };
    const Case cases[] = {
        {"point in reach", LightType::Point, {0, 0, 4}, {}, 3, true},
        {"point out of reach", LightType::Point, {0, 0, 4}, {}, 0.5f, false},
        {"spot aimed at the quad", LightType::Spot, {0, 0, 2}, {}, 6, true},
        {"spot aimed away", LightType::Spot, {0, 0, 2}, {0, 180, 0}, 6, false},
        {"spot aimed beside", LightType::Spot, {0, 0, 2}, {0, 40, 0}, 6, false},
        {"no light", LightType::Directional, {0, 0, 4}, {}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        plainSky({0, 0, 0, 1}).ambient = {0, 0, 0, 1};
        world().createEntity("Sun").addComponent<Light>().intensity = 0;
        camera();
        mesh(PrimitiveMesh::Quad, {0, 0, 5}, {1, 1, 1, 1}, Vec3(4));
        if (c.type != LightType::Directional) {
            Entity& e = world().createEntity("Lamp");
            e.setPosition(c.position);
            e.setEulerAngles(c.euler);
            Light& l = e.addComponent<Light>();
            l.type = c.type;
            l.color = {1, 0, 0, 1};
            l.intensity = 2;
            l.range = c.range;
        }
        draw();
        if (c.lit) {
            EXPECT_GT(centre().r, 100) << centre();
            EXPECT_LT(centre().g, 10) << centre();
        } else {
            EXPECT_LT(centre().distance({0, 0, 0}), 6) << centre();
        }
    }
}

TEST_F(SceneRender, TheSunLightsFacesTurnedToItWhateverTheScale) {
    camera();
    plainSky({0, 0, 0, 1});
    Entity& sun = world().createEntity("Sun");
    sun.addComponent<Light>();
    MeshRenderer& box = mesh(PrimitiveMesh::Box, {0, 0, 3}, {1, 1, 1, 1});
    sun.setEulerAngles({0, 0, 0}); // shining along +z: onto the face we see
    draw();
    const Rgb facing = centre();
    sun.setEulerAngles({0, 180, 0}); // from behind the box
    draw();
    const Rgb away = centre();
    EXPECT_GT(facing.r, away.r + 80) << facing << " " << away;

    // A mirrored box shows its outside, lit as before.
    sun.setEulerAngles({0, 0, 0});
    box.entity().setLocalScale({-1, 1, 1});
    draw();
    EXPECT_LE(centre().distance(facing), 3) << centre() << " " << facing;
    // Squashed flat along z, its front still faces us.
    box.entity().setLocalScale({1, 1, 0});
    draw();
    EXPECT_LE(centre().distance(facing), 3) << centre() << " " << facing;
}

} // namespace

// A box's face is lit once per face, a cylinder pixel by pixel: its flat end, turned the same
// way to the same sun and sky, comes out the colour of the box's face.
TEST_F(SceneRender, ABoxFaceIsLitAsAFlatEndOfACylinderTurnedTheSameWay) {
    const struct {
        const char* name;
        Vec3 sunEuler;
    } cases[] = {
        {"sun behind the camera", {0, 0, 0}},
        {"sun from the upper left", {40, 35, 0}},
        {"sun grazing from the side", {0, 80, 0}},
        {"sun from behind the meshes", {0, 180, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto drawn = [&](PrimitiveMesh kind, Vec3 euler) {
            reset();
            camera();
            SceneLighting& lighting = plainSky({0, 0, 0, 1});
            lighting.ambient = {0.3f, 0.25f, 0.2f, 1};
            Entity& sun = world().createEntity("Sun");
            sun.addComponent<Light>().color = {1, 0.9f, 0.7f, 1};
            sun.setEulerAngles(c.sunEuler);
            // The middle of the screen sees a flat face turned straight to the camera.
            mesh(kind, {0, 0, 4}, {0.8f, 0.6f, 0.5f, 1}).entity().setEulerAngles(euler);
            draw();
            return centre();
        };
        const Rgb box = drawn(PrimitiveMesh::Box, {0, 0, 0});
        const Rgb cylinderEnd = drawn(PrimitiveMesh::Cylinder, {90, 0, 0});
        EXPECT_LE(box.distance(cylinderEnd), 3) << box << " " << cylinderEnd;
        EXPECT_GT(box.r, 20) << "lit at least by the sky: " << box;
    }
}
