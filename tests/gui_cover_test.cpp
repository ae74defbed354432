// The GUI's covers, drawn into a hidden window and read back: where a picture over the whole
// screen lets anything drawn before it show, found from the picture's own pixels, so that the
// cameras can leave the rest undrawn.

#include "platform/gui/gui.h"
#include "platform/render/gui_renderer.h"
#include "platform/render/window.h"
#include "platform/scene/content.h"
#include "support/named_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::GuiElement;
using platform::PictureFit;
using platform::PixelBox;
using platform::Rect;

constexpr int kMaxWidth = 2560, kMaxHeight = 1080;

class GuiCover : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = platform::Window::open(kMaxWidth, kMaxHeight, "gui cover test", windowError_);
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_)
            GTEST_SKIP() << "no OpenGL context: " << windowError_;
        gui_ = std::make_unique<platform::GuiRenderer>(content_, fonts_);
    }
    void TearDown() override { gui_.reset(); }

    // The rifle's scope as its GUI pass draws it on a `width` x `height` screen.
    static GuiElement scope(int width, int height) {
        const float side = 1.8f * static_cast<float>(height);
        GuiElement e;
        e.kind = "imgui.picture";
        e.picture = "scope.view";
        e.rect = {(static_cast<float>(width) - side) * 0.5f,
                  (static_cast<float>(height) - side) * 0.5f, side, side};
        e.drawn = e.rect;
        e.fit = PictureFit::Mask;
        return e;
    }
    // `elements` drawn over a screen cleared to one grey level, read back (rows from the
    // bottom, one byte per channel).
    std::vector<std::uint8_t> drawnOver(float grey, const std::vector<GuiElement>& elements,
                                        int width, int height) {
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gui_->draw(elements, width, height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::unique_ptr<platform::GuiRenderer> gui_;

  private:
    static inline std::unique_ptr<platform::Window> window_;
    static inline std::string windowError_;
    platform::ContentLibrary content_{SNIPER_CONTENT_DIR};
    platform::FontLibrary fonts_;
};

// On every screen shape the box the scope lets the scene through holds every pixel that shows
// what lies under the scope, and little more: the lens's square; of that square, the corners
// the round lens leaves are found hidden too (a good part of it), and no pixel that shows is
// among them. A frame holding the scope hides all that; one without it, or a box any smaller,
// or one hiding more within, does not.
TEST_F(GuiCover, TheScopeLetsTheSceneThroughItsLensSquareOnly) {
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case c : {Case{"16:9", 1920, 1080}, Case{"4:3", 1024, 768}, Case{"21:9", 2560, 1080},
                         Case{"3:2", 960, 640}}) {
        SCOPED_TRACE(c.name);
        const GuiElement lens = scope(c.width, c.height);
        const std::optional<PixelBox> seen = gui_->seenThrough(lens, c.width, c.height);
        ASSERT_TRUE(seen.has_value());
        const std::vector<PixelBox> hidden = gui_->hiddenWithin(lens, *seen, c.width, c.height);
        const auto inHidden = [&](const PixelBox& pixel) {
            return std::any_of(hidden.begin(), hidden.end(),
                               [&](const PixelBox& h) { return h.contains(pixel); });
        };
        const auto black = drawnOver(0, {lens}, c.width, c.height);
        const auto white = drawnOver(1, {lens}, c.width, c.height);
        PixelBox showing{c.width, c.height, 0, 0};
        long outside = 0, inCorners = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::size_t i = (std::size_t(y) * c.width + x) * 4;
                if (std::equal(&black[i], &black[i + 3], &white[i]))
                    continue;
                showing = {std::min(showing.x0, x), std::min(showing.y0, y),
                           std::max(showing.x1, x + 1), std::max(showing.y1, y + 1)};
                outside += seen->contains({x, y, x + 1, y + 1}) ? 0 : 1;
                inCorners += inHidden({x, y, x + 1, y + 1}) ? 1 : 0;
            }
        EXPECT_EQ(outside, 0) << "pixels showing what is under the scope outside its box";
        EXPECT_EQ(inCorners, 0) << "pixels showing what is under the scope in its corners";
        long hiddenArea = 0;
        for (const PixelBox& h : hidden) {
            EXPECT_TRUE(seen->contains(h));
            hiddenArea += long(h.x1 - h.x0) * (h.y1 - h.y0);
        }
        const long boxArea = long(seen->x1 - seen->x0) * (seen->y1 - seen->y0);
        EXPECT_GT(hiddenArea, boxArea / 8) << "a round lens's square is a fifth corners";
        ASSERT_FALSE(showing.empty());
        const PixelBox loose{showing.x0 - 6, showing.y0 - 6, showing.x1 + 6, showing.y1 + 6};
        EXPECT_TRUE(loose.contains(*seen)) << "a box hardly larger than the lens";

        GuiElement crosshair;
        crosshair.picture = "crosshair.hip";
        crosshair.rect = crosshair.drawn = {static_cast<float>(c.width) / 2 - 32,
                                            static_cast<float>(c.height) / 2 - 32, 64, 64};
        const platform::DrawnPart part{*seen, hidden};
        EXPECT_TRUE(gui_->hideOutside({crosshair, lens, crosshair}, part, c.width, c.height));
        EXPECT_FALSE(gui_->hideOutside({crosshair}, part, c.width, c.height));
        const PixelBox smaller{seen->x0 + 1, seen->y0, seen->x1, seen->y1};
        EXPECT_FALSE(gui_->hideOutside({lens}, {smaller, {}}, c.width, c.height));
        const PixelBox middle{(seen->x0 + seen->x1) / 2, (seen->y0 + seen->y1) / 2,
                              (seen->x0 + seen->x1) / 2 + 1, (seen->y0 + seen->y1) / 2 + 1};
        EXPECT_FALSE(gui_->hideOutside({lens}, {*seen, {middle}}, c.width, c.height));
    }
}

// A mask whose border is one colour is drawn flat where its picture shows only that colour:
// within its rectangle every pixel is as the picture drawn on its own there, tinted see-through
// or not, and all round it the border colour reaches the screen's edges.
TEST_F(GuiCover, AMaskIsItsPictureWhereDrawnAndItsBorderColourAllRound) {
    struct Case {
        const char* name;
        int width, height;
        float alpha;
    };
    for (const Case c : {Case{"16:9", 1920, 1080, 1}, Case{"21:9", 2560, 1080, 1},
                         Case{"4:3, see-through", 1024, 768, 0.6f}}) {
        SCOPED_TRACE(c.name);
        GuiElement mask = scope(c.width, c.height);
        mask.color.a = c.alpha;
        GuiElement alone = mask;
        alone.fit = PictureFit::Stretch;
        const auto drawn = drawnOver(0.5f, {mask}, c.width, c.height);
        const auto picture = drawnOver(0.5f, {alone}, c.width, c.height);
        const Rect& d = mask.drawn;
        const std::uint8_t border =
            static_cast<std::uint8_t>(std::lround(0.5f * 255 * (1 - c.alpha)));
        long wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::size_t i = (std::size_t(y) * c.width + x) * 4;
                const float cx = static_cast<float>(x) + 0.5f;
                const float cy = static_cast<float>(c.height - y) - 0.5f; // from the top
                const bool inside =
                    cx > d.x && cx < d.x + d.width && cy > d.y && cy < d.y + d.height;
                if (inside)
                    wrong += std::equal(&drawn[i], &drawn[i + 3], &picture[i]) ? 0 : 1;
                else
                    wrong += std::abs(drawn[i] - border) <= 1 ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// What hides the whole screen, and what hides less than all round a box (so the cameras must
// draw whole under it).
TEST_F(GuiCover, OnlyOpaquePicturesOverTheWholeScreenHideWhatIsUnderThem) {
    constexpr int kWidth = 1920, kHeight = 1080;
    struct Case {
        const char* name;
        GuiElement element;
        bool hidesAll; // else it hides less than all round any box
    };
    const GuiElement lens = scope(kWidth, kHeight);
    GuiElement backdrop;
    backdrop.picture = "bg.home";
    backdrop.rect = backdrop.drawn = {0, 0, kWidth, kHeight};
    const auto changed = [](GuiElement e, auto change) {
        change(e);
        return e;
    };
    const Case cases[] = {
        {"a backdrop over the whole screen", backdrop, true},
        {"a backdrop a pixel short of the screen",
         changed(backdrop, [](GuiElement& e) { e.drawn.width -= 1; }), false},
        {"the scope half see-through", changed(lens, [](GuiElement& e) { e.color.a = 0.5f; }),
         false},
        {"the scope turned", changed(lens, [](GuiElement& e) { e.rotation = 5; }), false},
        {"the scope as a button that cannot be pressed",
         changed(lens, [](GuiElement& e) { e.interactive = false; }), false},
        {"the scope not carried to the edges, short of the left one",
         changed(lens,
                 [](GuiElement& e) {
                     e.fit = PictureFit::Stretch;
                     e.drawn.x = 10;
                 }),
         false},
        {"the scope's edge through pixel centres",
         changed(lens, [](GuiElement& e) { e.drawn.x = 100.5f; }), false},
        {"a picture that cannot be drawn",
         changed(backdrop, [](GuiElement& e) { e.picture = "no.such.picture"; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PixelBox> seen = gui_->seenThrough(c.element, kWidth, kHeight);
        ASSERT_EQ(seen.has_value(), c.hidesAll);
        if (c.hidesAll) {
            EXPECT_TRUE(seen->empty());
            const auto black = drawnOver(0, {c.element}, kWidth, kHeight);
            EXPECT_EQ(black, drawnOver(1, {c.element}, kWidth, kHeight));
        }
    }
}

} // namespace
