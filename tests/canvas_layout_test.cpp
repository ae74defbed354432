// Canvas elements in the frame's element list sit where their own rectangles say: the GUI pass
// places each element from its parent's place on its way down the canvas, and must agree with
// CanvasRect::screenRect and screenRotation, which climb to the canvas for every element.

#include "platform/gui/canvas.h"
#include "platform/gui/gui.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::CanvasImage;
using platform::CanvasRect;
using platform::Entity;
using platform::Vec2;

// One element below the canvas's "Panel" (200 x 100, centred, turned and scaled as the case
// says), perhaps through a plain entity without a rectangle, perhaps inside a canvas of its own.
struct PlaceCase {
    const char* name;
    float panelTurn = 0;       // degrees about the screen normal
    Vec2 panelScale{1};        // the panel entity's x and y scale
    bool throughPlain = false; // an entity without a rectangle between panel and element
    bool ownCanvas = false;    // the element's parent is a canvas of its own
    Vec2 anchorMin{0.5f}, anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 size{40, 20};
    float elementTurn = 0;
    // Hand-worked, where given (top-left x, y down, width, height): so that the two ways of
    // placing cannot agree on a wrong answer.
    bool checked = false;
    platform::Rect expected{};
};

class CanvasPlacing : public ::testing::TestWithParam<PlaceCase> {
  protected:
    Entity& element(Entity* parent) {
        const PlaceCase& c = GetParam();
        Entity& e = t.entity("Element", parent);
        auto& rect = e.addComponent<CanvasRect>();
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.anchoredPosition;
        rect.size = c.size;
        e.setLocalEulerAngles({0, 0, c.elementTurn});
        e.addComponent<CanvasImage>();
        return e;
    }

    testing_support::TestEngine t; // 960 x 640
};

TEST_P(CanvasPlacing, TheFrameListsEachElementWhereItsRectangleLies) {
    const PlaceCase& c = GetParam();
    Entity& canvas = t.entity("Canvas");
    canvas.addComponent<platform::Canvas>();
    Entity& panel = t.entity("Panel", &canvas);
    panel.addComponent<CanvasRect>().size = {200, 100};
    panel.setLocalEulerAngles({0, 0, c.panelTurn});
    panel.setLocalScale({c.panelScale.x, c.panelScale.y, 1});
    Entity* parent = &panel;
    if (c.throughPlain)
        parent = &t.entity("Plain", parent);
    if (c.ownCanvas) {
        parent = &t.entity("Inner", parent);
        parent->addComponent<platform::Canvas>();
    }
    const CanvasRect& rect = *element(parent).getComponent<CanvasRect>();
    t.frames(1);

    const platform::GuiElement* listed = t.engine.gui().findByName("Element");
    ASSERT_NE(listed, nullptr);
    const platform::Rect climbed = rect.screenRect();
    EXPECT_EQ(listed->rect.x, climbed.x);
    EXPECT_EQ(listed->rect.y, climbed.y);
    EXPECT_EQ(listed->rect.width, climbed.width);
    EXPECT_EQ(listed->rect.height, climbed.height);
    EXPECT_EQ(listed->rotation, rect.screenRotation());
    if (c.checked) {
        EXPECT_NEAR(listed->rect.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(listed->rect.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(listed->rect.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(listed->rect.height, c.expected.height, 1e-3f);
    }
}

PlaceCase checkedCase(PlaceCase c, platform::Rect expected) {
    c.checked = true;
    c.expected = expected;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasPlacing,
    ::testing::Values(
        // Centred in the centred panel: the screen's centre.
        checkedCase({.name = "centred"}, {460, 310, 40, 20}),
        // Panel's bottom-left corner is (380, 270) y up; the element's pivot sits 10 right
        // of it and 5 up, its own bottom left corner there.
        checkedCase({.name = "anchored_bottom_left",
                     .anchorMin = {0, 0},
                     .anchorMax = {0, 0},
                     .pivot = {0, 0},
                     .anchoredPosition = {10, 5}},
                    {390, 345, 40, 20}),
        // Anchors spanning the panel, less 20 each way: 180 x 80 about the centre.
        checkedCase(
            {.name = "stretched", .anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-20, -20}},
            {390, 280, 180, 80}),
        // The panel doubled across: the element twice as wide, its offset doubled too.
        checkedCase({.name = "scaled_panel", .panelScale = {2, 1}, .anchoredPosition = {10, 0}},
                    {460, 310, 80, 20}),
        PlaceCase{.name = "turned_panel", .panelTurn = 30, .anchoredPosition = {50, 10}},
        PlaceCase{.name = "turned_panel_and_element",
                  .panelTurn = 30,
                  .anchoredPosition = {50, 10},
                  .elementTurn = -75},
        PlaceCase{.name = "turned_past_a_full_turn", .panelTurn = 300, .elementTurn = 100},
        PlaceCase{.name = "turned_scaled_corner",
                  .panelTurn = 45,
                  .panelScale = {1.5f, 0.5f},
                  .anchorMin = {1, 1},
                  .anchorMax = {1, 1},
                  .pivot = {1, 0}},
        // A plain entity or a canvas of its own between: laid out on the whole screen.
        checkedCase({.name = "through_a_plain_entity", .panelTurn = 30, .throughPlain = true},
                    {460, 310, 40, 20}),
        checkedCase({.name = "inside_its_own_canvas",
                     .panelTurn = 30,
                     .ownCanvas = true,
                     .anchorMin = {0, 0},
                     .anchorMax = {0, 0},
                     .pivot = {0, 0}},
                    {0, 620, 40, 20})),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
