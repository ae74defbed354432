// The GUI pass and the pointer router find screen elements from the typed lists and keep last
// frame's storage; they must give what a plain walk of the whole tree and a freshly made list
// give: the same elements in the same order, the same button and texture under the pointer.

#include "platform/gui/canvas.h"
#include "platform/gui/gui.h"
#include "platform/gui/legacy.h"
#include "platform/gui/pointer.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Canvas;
using platform::CanvasButton;
using platform::CanvasImage;
using platform::CanvasRect;
using platform::CanvasText;
using platform::Entity;
using platform::GuiElement;
using platform::GUIText;
using platform::GUITexture;
using platform::PointerRouter;
using platform::Vec2;
using platform::World;
using testing_support::TestEngine;

// --- The general answers: every entity of the tree visited in turn -------------------------

void walk(Entity& e, int order, const std::function<void(Entity&, int)>& visit) {
    if (!e.activeSelf())
        return;
    if (const auto* canvas = e.getComponent<Canvas>())
        order = canvas->sortOrder;
    visit(e, order);
    for (const auto& c : e.children())
        walk(*c, order, visit);
}

CanvasButton* buttonByWalk(const World& world, Vec2 p) {
    CanvasButton* best = nullptr;
    int bestOrder = 0;
    for (const auto& root : world.roots())
        walk(*root, 0, [&](Entity& e, int order) {
            auto* button = e.getComponent<CanvasButton>();
            const auto* rect = e.getComponent<CanvasRect>();
            if (button && rect && button->isActiveAndEnabled() && rect->canvas() &&
                rect->canvas()->isActiveAndEnabled() && rect->screenRect().contains(p) &&
                (!best || order >= bestOrder)) {
                best = button;
                bestOrder = order;
            }
        });
    return best;
}

Entity* textureByWalk(const World& world, Vec2 p) {
    Entity* best = nullptr;
    float bestZ = 0;
    for (const auto& root : world.roots())
        walk(*root, 0, [&](Entity& e, int) {
            const auto* t = e.getComponent<GUITexture>();
            if (t && t->visible() && t->screenRect().contains(p) &&
                (!best || e.position().z >= bestZ)) {
                best = &e;
                bestZ = e.position().z;
            }
        });
    return best;
}

// --- Scenes ----------------------------------------------------------------------------------

Entity& canvas(TestEngine& t, const std::string& name, int sortOrder, Entity* parent = nullptr) {
    Entity& e = t.entity(name, parent);
    e.addComponent<Canvas>().sortOrder = sortOrder;
    return e;
}

// A button of `size` at `offset` from its parent's centre (y up).
CanvasButton& button(TestEngine& t, const std::string& name, Entity& parent, Vec2 offset,
                     Vec2 size = {200, 120}) {
    Entity& e = t.entity(name, &parent);
    auto& rect = e.addComponent<CanvasRect>();
    rect.anchoredPosition = offset;
    rect.size = size;
    e.addComponent<CanvasImage>();
    return e.addComponent<CanvasButton>();
}

// A GUI texture 200 x 120 about the viewport point (x, y), at depth z.
Entity& texture(TestEngine& t, const std::string& name, Vec2 at, float z,
                Entity* parent = nullptr) {
    Entity& e = t.entity(name, parent);
    e.setLocalPosition({at.x, at.y, z});
    e.addComponent<GUITexture>().pixelInset = {-100, -60, 200, 120};
    return e;
}

struct LookupCase {
    const char* name;
    std::function<void(TestEngine&)> build;
};

class PointerLookups : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PointerLookups, FindWhatAWalkOfTheTreeFinds) {
    TestEngine t; // 960 x 640
    GetParam().build(t);
    t.frames(1);
    const World& world = t.engine.world();
    int buttonsFound = 0, texturesFound = 0;
    for (float x = 5; x < 960; x += 10)
        for (float y = 5; y < 640; y += 10) {
            const Vec2 p{x, y};
            CanvasButton* b = PointerRouter::canvasButtonAt(world, p);
            ASSERT_EQ(b, buttonByWalk(world, p)) << "at " << x << ", " << y;
            Entity* e = PointerRouter::guiTextureAt(world, p);
            ASSERT_EQ(e, textureByWalk(world, p)) << "at " << x << ", " << y;
            buttonsFound += b != nullptr;
            texturesFound += e != nullptr;
        }
    EXPECT_GT(buttonsFound + texturesFound, 0) << "the scene has something to hit";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerLookups,
    ::testing::Values(
        LookupCase{"ties_in_sort_order",
                   [](TestEngine& e) {
                       // Equal sort orders: the later in the tree wins; a lower one never does.
                       button(e, "A", canvas(e, "First", 1), {0, 0});
                       button(e, "B", canvas(e, "Second", 1), {60, 30});
                       button(e, "C", canvas(e, "Third", 0), {-60, -30});
                       Entity& last = canvas(e, "Fourth", 1);
                       button(e, "D", last, {30, 0});
                       button(e, "E", last, {-30, 0});
                   }},
        LookupCase{"nested_canvases",
                   [](TestEngine& e) {
                       // An inner canvas's order counts for the buttons inside it, also
                       // those of a plain entity between; the outer's for its own.
                       Entity& outer = canvas(e, "Outer", 2);
                       button(e, "OuterButton", outer, {0, 0}, {400, 300});
                       Entity& inner = canvas(e, "Inner", -1, &outer);
                       button(e, "InnerButton", inner, {50, 0});
                       Entity& plain = e.entity("Plain", &inner);
                       button(e, "PlainButton", plain, {-50, 0});
                       Entity& high = canvas(e, "High", 5, &outer);
                       button(e, "HighButton", high, {0, 100});
                       button(e, "Root", canvas(e, "RootCanvas", 0), {0, -100}, {600, 200});
                   }},
        LookupCase{"inactive_parents_and_switched_off_parts",
                   [](TestEngine& e) {
                       Entity& c = canvas(e, "Canvas", 0);
                       button(e, "Below", c, {0, 0}, {500, 400});
                       Entity& off = e.entity("Off", &c);
                       button(e, "UnderInactive", off, {0, 0});
                       off.setActive(false);
                       Entity& hidden = canvas(e, "HiddenCanvas", 9);
                       button(e, "InHiddenCanvas", hidden, {0, 0});
                       hidden.setActive(false);
                       Entity& disabled = canvas(e, "DisabledCanvas", 8);
                       button(e, "InDisabledCanvas", disabled, {0, 50});
                       disabled.getComponent<Canvas>()->setEnabled(false);
                       button(e, "DisabledButton", c, {100, 0}).setEnabled(false);
                       // A second button on an entity: the first speaks for it.
                       CanvasButton& first = button(e, "TwoButtons", c, {-100, 0});
                       first.setEnabled(false);
                       first.entity().addComponent<CanvasButton>();
                       // A button with no rectangle, and one outside every canvas.
                       e.entity("NoRect", &c).addComponent<CanvasButton>();
                       Entity& loose = e.entity("Loose");
                       loose.addComponent<CanvasRect>().size = {960, 640};
                       loose.addComponent<CanvasButton>();
                   }},
        LookupCase{"textures_tied_stacked_and_hidden", [](TestEngine& e) {
                       texture(e, "Low", {0.5f, 0.5f}, 0);
                       texture(e, "TieA", {0.55f, 0.5f}, 2);
                       texture(e, "High", {0.45f, 0.55f}, 3);
                       texture(e, "TieB", {0.6f, 0.45f}, 2);
                       Entity& off = e.entity("Off");
                       texture(e, "UnderInactive", {0.5f, 0.5f}, 9, &off);
                       off.setActive(false);
                       texture(e, "Disabled", {0.5f, 0.5f}, 8)
                           .getComponent<GUITexture>()
                           ->setEnabled(false);
                       // A second texture on an entity is not the one it is hit by.
                       Entity& two = texture(e, "Two", {0.3f, 0.3f}, 1);
                       two.addComponent<GUITexture>().pixelInset = {-400, -300, 800, 600};
                   }}));

// --- The frame's element list ----------------------------------------------------------------

// Every field of an element, so that nothing left from an element gathered in the same place
// a frame before can pass unseen.
std::string everything(const GuiElement& g) {
    std::ostringstream o;
    o << g.kind << "|" << g.name << "|" << g.text << "|" << g.picture << "|" << g.rect.x << ","
      << g.rect.y << "," << g.rect.width << "," << g.rect.height << "|" << g.drawn.x << ","
      << g.drawn.y << "," << g.drawn.width << "," << g.drawn.height << "|"
      << static_cast<int>(g.fit) << "|" << g.align.x << "," << g.align.y << "|" << g.color.r << ","
      << g.color.g << "," << g.color.b << "," << g.color.a << "|" << g.font << "|" << g.fontSize
      << "|" << g.alignment << "|" << g.verticalAlignment << "|" << g.interactive << "|"
      << g.rotation << "|" << g.atBottom;
    return o.str();
}

std::vector<std::string> everything(const std::vector<GuiElement>& frame) {
    std::vector<std::string> out;
    for (const GuiElement& g : frame)
        out.push_back(everything(g));
    return out;
}

std::vector<std::string> names(const std::vector<GuiElement>& frame) {
    std::vector<std::string> out;
    for (const GuiElement& g : frame)
        out.push_back(g.name);
    return out;
}

Entity& text(TestEngine& t, const std::string& name, float z, const std::string& words) {
    Entity& e = t.entity(name);
    e.setLocalPosition({0.2f, 0.8f, z});
    auto& x = e.addComponent<GUIText>();
    x.text = words;
    x.fontSize = 30;
    x.alignment = platform::TextAlignment::Right;
    return e;
}

// A screen that changes from frame to frame, each frame's list gathered into the storage of
// the one before: it must equal a list gathered by a GUI system that never gathered before.
TEST(GuiFrame, AListGatheredOverLastFramesEqualsAFreshOne) {
    TestEngine t;
    Entity& words = text(t, "A long title that does not fit in a short string", 1,
                         "Words long enough to need their own storage on the heap");
    Entity& c = canvas(t, "Canvas", 0);
    Entity& label = t.entity("CanvasLabelWithALongName", &c);
    label.addComponent<CanvasRect>();
    auto& canvasText = label.addComponent<CanvasText>();
    canvasText.text = "A canvas text, long enough to live on the heap as well";
    canvasText.alignment = platform::TextAnchor::LowerRight;
    const std::vector<std::function<void()>> changes{
        [] {},
        // The texts go: textures take their places in the list.
        [&] {
            words.setActive(false);
            label.setActive(false);
            texture(t, "TextureWithAVeryLongNameIndeed", {0.5f, 0.5f}, 0)
                .getComponent<GUITexture>()
                ->color = {1, 0, 0, 0.5f};
            button(t, "ButtonWithAVeryLongNameIndeed", c, {10, 10}).interactable = false;
        },
        // Fewer elements than before, then more again.
        [&] { c.setActive(false); },
        [&] {
            words.setActive(true);
            c.setActive(true);
            label.setActive(true);
            canvasText.text = "x";
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        t.frames(1);
        platform::GuiSystem fresh;
        fresh.buildFrame(t.engine.world());
        EXPECT_EQ(everything(t.engine.gui().frame()), everything(fresh.frame()))
            << "after change " << i;
        EXPECT_EQ(t.engine.gui().dumpJson(), fresh.dumpJson()) << "after change " << i;
    }
}

// Screen textures and texts draw by z, those of equal z in tree order whichever their kind;
// canvases by sort order, equal ones in tree order, a canvas inside one as part of it.
TEST(GuiFrame, ElementsOfEqualOrderKeepTheirTreeOrder) {
    TestEngine t;
    texture(t, "T1", {0.5f, 0.5f}, 1);
    text(t, "X1", 1, "one");
    texture(t, "TopTexture", {0.5f, 0.5f}, 5);
    text(t, "X0", 0, "zero");
    texture(t, "T2", {0.5f, 0.5f}, 1);
    text(t, "X2", 1, "two");
    Entity& late = canvas(t, "Late", 3);
    button(t, "LateButton", late, {0, 0});
    Entity& first = canvas(t, "FirstOne", 1);
    button(t, "FirstButton", first, {0, 0});
    Entity& inner = canvas(t, "Inner", -5, &first);
    button(t, "InnerButton", inner, {0, 0});
    button(t, "AfterInner", first, {0, 0});
    Entity& second = canvas(t, "SecondOne", 1);
    button(t, "SecondButton", second, {0, 0});
    Entity& off = t.entity("Off", &second);
    button(t, "UnderInactive", off, {0, 0});
    off.setActive(false);
    t.frames(2);
    EXPECT_THAT(names(t.engine.gui().frame()),
                ::testing::ElementsAre("X0", "T1", "X1", "T2", "X2", "TopTexture", "FirstButton",
                                       "InnerButton", "AfterInner", "SecondButton", "LateButton"));
}

} // namespace
