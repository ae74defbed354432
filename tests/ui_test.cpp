// Screen buttons, screen adaptation, prompts, spinners and the sound player, on an engine over
// the tiny test content (entities built in code) and, for the scene-data names, a small content
// folder written by the test.

#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/content_error.h"
#include "platform/engine.h"
#include "platform/gui/canvas.h"
#include "platform/gui/gui.h"
#include "platform/gui/legacy.h"
#include "platform/gui/picture_fit.h"
#include "platform/log.h"
#include "platform/scene/scenes.h"
#include "platform/trace.h"
#include "support/language_tables.h"
#include "support/named_cases.h"
#include "support/test_engine.h"
#include "support/trace_capture.h"
#include "ui/AdjustGUI.h"
#include "ui/AudioController.h"
#include "ui/ButtonPress.h"
#include "ui/ButtonTesting.h"
#include "ui/Button_Help_menu.h"
#include "ui/ConstantAudio.h"
#include "ui/EnablingGUITextsReason.h"
#include "ui/OvCanvasScaler.h"
#include "ui/RotaingLoadingCircle.h"
#include "ui/RotateCircle.h"
#include "ui/TapTutorialGUIText.h"
#include "ui/ZoomingGUIButtons.h"
#include "ui/makingComeTutorialHide.h"
#include "ui/ui_scripts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

namespace fs = std::filesystem;
using platform::Entity;
using platform::GUIText;
using platform::GUITexture;
using platform::Rect;
using platform::Vec2;
using platform::Vec3;

namespace {

// --- Support ---------------------------------------------------------------------------------

fs::path minimalContent() {
    return fs::path(SNIPER_TEST_FIXTURES) / "minimal";
}

// An engine with only the platform's components and this room's scripts.
class UiEngine {
  public:
    // The member engine is built from the options before this body runs, so messages logged while
    // it starts up are not quieted. The registration callback adds the UI scripts to the engine's
    // component registry, which is what lets scene data name them. The quiet switch is
    // process-wide, not per engine.
    explicit UiEngine(int width = 960, int height = 640, const fs::path& content = minimalContent())
        : engine(options(width, height, content),
                 [](platform::ComponentRegistry& r) { game::registerUiScripts(r); }) {
        platform::log::setQuiet(true);
    }
    // Runs before the engine member is destroyed, so messages from engine teardown are no longer
    // quieted. It sets the switch to false rather than putting back an earlier value. A test that
    // needs several engines should therefore let one go out of scope before it creates the next,
    // as the table loops below do.
    ~UiEngine() { platform::log::setQuiet(false); }
    // A copy would bring a second destructor that flips the shared quiet switch while the first
    // engine is still in use.
    UiEngine(const UiEngine&) = delete;
    UiEngine& operator=(const UiEngine&) = delete;

    // Steps the engine by a fixed dt, 1/60 s unless the caller gives another, so results depend on
    // the frame count and not on real time. A count of zero runs nothing.
    void frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i)
            engine.runFrame(dt);
    }
    // Not live yet: components can be given their fields before "created" runs, as the scene
    // loader does; bringToLife then starts the tree.
    Entity& unborn(const std::string& name, Entity* parent = nullptr) {
        // The last argument is what keeps the entity from starting. Children made this way under
        // an unborn parent start together with it when bringToLife is given the top of the tree.
        // The world owns the entity and the reference merely points into it.
        return engine.world().createEntity(name, parent, 0, false);
    }
    void bringToLife(Entity& top) { engine.world().bringToLife(top); }

    // One pointer event (top-left, y down), then one frame.
    void pointer(platform::InputEvent::Type type, Vec2 at) {
        // The event is only queued here and the frame that follows delivers it, so it has to be
        // queued first. Each call also moves the game on by one default frame, which matters to
        // tests that count frames: a move, a press and a release take three.
        engine.input().queue({type, 0, at, {}, false});
        frames(1);
    }

    platform::Engine engine;

  private:
    // Static because it runs inside the constructor's initialiser list, before the engine member
    // exists.
    static platform::EngineOptions options(int w, int h, const fs::path& content) {
        platform::EngineOptions o;
        o.contentDir = content;
        o.width = w;
        o.height = h;
        return o;
    }
};

using Pointer = platform::InputEvent::Type;

using testing_support::TraceCapture;

// One sound request as the device received it. The clip name is held in its own string, so a
// record stays readable after the clip or its player has gone.
struct Played {
    std::string clip;
    float volume;
};

class RecordingAudio final : public platform::AudioDevice {
  public:
    // Appends in the order of the calls, so tests can check sequence by index and the latest
    // request with back(). The unnamed third argument is not recorded.
    void playOneShot(const platform::SoundClip& clip, float volume, float) override {
        played.push_back({clip.id, volume});
    }
    // Answers false so that code asking the device whether it is silent gets the answer of a
    // sounding one, although nothing is output here.
    bool silent() const override { return false; }
    std::vector<Played> played;
};

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.width, expected.width, 1e-4f);
    EXPECT_NEAR(actual.height, expected.height, 1e-4f);
}

// --- ButtonPress -----------------------------------------------------------------------------

// A button's action script that shows its glow picture on press and never restores it.
class GlowOnPress : public platform::Component {
  public:
    // Needs a GUITexture on the same entity. Since nothing here puts the old picture back, a test
    // that finds "normal" again after a press knows that ButtonPress restored it.
    void onPointerPress() override { entity().getComponent<GUITexture>()->setTexture({"glow"}); }
};

// Plain pointers into the world of the UiEngine that was passed in. They are good only while that
// engine and the button live, so the engine must be declared before this struct is filled.
struct PressButton {
    Entity* entity;
    GUITexture* texture;
    game::ButtonPress* press;
};

// A 100 x 40 button at inset (10, 20), its rest picture "normal", past its first frame.
PressButton makePressButton(UiEngine& ui) {
    // The inset and picture are set before the entity starts, and the one frame at the end is
    // required: ButtonPress takes its rest values on its first frame, and a press before that
    // would have no rest inset or picture to work from.
    Entity& e = ui.unborn("Button");
    auto& texture = e.addComponent<GUITexture>();
    texture.picture = {"normal"};
    texture.pixelInset = {10, 20, 100, 40};
    e.addComponent<GlowOnPress>();
    auto& press = e.addComponent<game::ButtonPress>();
    ui.bringToLife(e);
    ui.frames(1);
    return {&e, &texture, &press};
}

TEST(UiButtonPress, TakesItsRestInsetAndPictureOnTheFirstFrame) {
    UiEngine ui;
    const PressButton b = makePressButton(ui);
    b.texture->setTexture({"glow"}); // later picture changes are not the rest picture
    EXPECT_EQ(b.press->normalTexture.id, "normal");
    EXPECT_FLOAT_EQ(b.press->ActualX, 10);
    EXPECT_FLOAT_EQ(b.press->ActualY, 20);
    EXPECT_FLOAT_EQ(b.press->ActualWidth, 100);
    EXPECT_FLOAT_EQ(b.press->ActualHeight, 40);
    // The shrink amounts are 5.5 % of the rest size: 100 x 0.055 = 5.5 and 40 x 0.055 = 2.2. No
    // percentage is set by the helper, so this also pins the component's default.
    EXPECT_FLOAT_EQ(b.press->width, 5.5f);
    EXPECT_FLOAT_EQ(b.press->height, 2.2f);
}

// Calls the pointer handlers directly, which allows sequences that are awkward to produce with a
// real pointer, such as two presses with no release between them. Every case gets a new engine and
// button, so no inset carries over from the case before.
TEST(UiButtonPress, MomentsChangeTheInsetAndRestoreThePicture) {
    enum Moment { Press, ReleaseOver, Leave };
    struct Case {
        const char* name;
        std::vector<Moment> moments;
        Rect inset;
        const char* picture;
    };
    // A press takes 5.5 x 2.2 off the size and moves the corner in by half of that: x 10 + 2.75 =
    // 12.75, y 20 + 1.1 = 21.1, leaving 94.5 x 37.8. A second press takes the same amounts off
    // again, not 5.5 % of the smaller size, giving 15.5, 22.2, 89 x 35.6. Release and leave go
    // straight back to the stored rest inset, however many presses came before.
    const Case cases[] = {
        {"pressed shrinks about the centre", {Press}, {12.75f, 21.1f, 94.5f, 37.8f}, "glow"},
        {"released over it", {Press, ReleaseOver}, {10, 20, 100, 40}, "normal"},
        {"left after a press", {Press, Leave}, {10, 20, 100, 40}, "normal"},
        {"pressed twice shrinks twice", {Press, Press}, {15.5f, 22.2f, 89, 35.6f}, "glow"},
        {"pressed twice, then released", {Press, Press, ReleaseOver}, {10, 20, 100, 40}, "normal"},
        {"left without a press", {Leave}, {10, 20, 100, 40}, "normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiEngine ui;
        const PressButton b = makePressButton(ui);
        for (const Moment m : c.moments) {
            if (m == Press) {
                // Only this one component's handler is called, so GlowOnPress does not run and the
                // picture has to be changed by hand on the next line.
                b.press->onPointerPress();
                b.texture->setTexture({"glow"}); // what the action script does
            } else if (m == ReleaseOver) {
                b.press->onPointerReleaseOver();
            } else {
                b.press->onPointerLeave();
            }
        }
        expectRect(b.texture->pixelInset, c.inset);
        EXPECT_EQ(b.texture->picture.id, c.picture);
    }
}

TEST(UiButtonPress, ThroughThePointerPressShrinksAndReleaseOverRestores) {
    UiEngine ui;
    const PressButton b = makePressButton(ui);
    // Measured before the press, while the button still has its rest inset. The same point then
    // serves as the pointer position and as the reference for the centre checks below.
    const Vec2 centre = b.texture->screenRect().centre();

    // Moves the pointer onto the button before pressing, in a frame of its own, as a mouse would.
    ui.pointer(Pointer::Move, centre);
    ui.pointer(Pointer::Down, centre);
    expectRect(b.texture->pixelInset, {12.75f, 21.1f, 94.5f, 37.8f});
    EXPECT_EQ(b.texture->picture.id, "glow");
    // Shrinking must not shift the button: 12.75 + 94.5 / 2 = 60, the same as 10 + 100 / 2, and
    // 21.1 + 37.8 / 2 = 40, the same as 20 + 40 / 2.
    EXPECT_NEAR(b.texture->screenRect().centre().x, centre.x, 1e-3f);
    EXPECT_NEAR(b.texture->screenRect().centre().y, centre.y, 1e-3f);

    ui.pointer(Pointer::Up, centre);
    expectRect(b.texture->pixelInset, {10, 20, 100, 40});
    EXPECT_EQ(b.texture->picture.id, "normal");
}

TEST(UiButtonPress, DraggingOffThePressedButtonRestoresTheRestPicture) {
    UiEngine ui;
    const PressButton b = makePressButton(ui);
    const Vec2 centre = b.texture->screenRect().centre();

    ui.pointer(Pointer::Move, centre);
    ui.pointer(Pointer::Down, centre);
    // The target point lies outside the button while the pointer is still down, so the restore has
    // to come from leaving and not from a release.
    ui.pointer(Pointer::Move, {700, 100});
    expectRect(b.texture->pixelInset, {10, 20, 100, 40});
    EXPECT_EQ(b.texture->picture.id, "normal");

    ui.pointer(Pointer::Up, {700, 100}); // no release over it: nothing changes
    expectRect(b.texture->pixelInset, {10, 20, 100, 40});
}

// --- ZoomingGUIButtons -----------------------------------------------------------------------

TEST(UiZoomingGUIButtons, HoverShrinksInWholePixelsTowardTheInsetCorner) {
    // The integer fields hold the rest size and the shrink amounts after truncation. The three
    // Vec2 fields are the sizes expected after hovering, leaving and hovering again. The inset's x
    // and y are missing because they must stay as they were.
    struct Case {
        Rect rest;
        float percentage;
        int actualWidth, actualHeight, width, height;
        Vec2 hovered; // width, height
        Vec2 left;
        Vec2 hoveredAgain;
    };
    // Hovering subtracts whole pixels from the current size, while leaving writes back the
    // truncated rest size. In the last row 10 % of 50.5 x 25.75 is 5.05 x 2.575, cut to 5 x 2, so
    // the first hover gives 45.5 x 23.75. Leaving gives 50 x 25 and the second hover 45 x 23.
    const Case cases[] = {
        // 3.96 and 1.996 truncate; the fractional rest height is lost after the first hover.
        {{10, 20, 99, 49.9f}, 4, 99, 49, 3, 1, {96, 48.9f}, {99, 49}, {96, 48}},
        {{10, 20, 100, 40}, 4, 100, 40, 4, 1, {96, 39}, {100, 40}, {96, 39}},
        {{30, 5, 50.5f, 25.75f}, 10, 50, 25, 5, 2, {45.5f, 23.75f}, {50, 25}, {45, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rest.width << " x " << c.rest.height);
        UiEngine ui;
        Entity& e = ui.unborn("Button");
        auto& texture = e.addComponent<GUITexture>();
        texture.pixelInset = c.rest;
        auto& zoom = e.addComponent<game::ZoomingGUIButtons>();
        zoom.ConstantPercentage = c.percentage;
        ui.bringToLife(e);
        ui.frames(1);

        // These fields are filled by the time the first frame has run, which is why the frame
        // above comes before the checks.
        EXPECT_EQ(zoom.ActualWidth, c.actualWidth);
        EXPECT_EQ(zoom.ActualHeight, c.actualHeight);
        EXPECT_EQ(zoom.width, c.width);
        EXPECT_EQ(zoom.height, c.height);

        // The centre is taken once, at rest. The button shrinks toward its fixed corner, so its
        // centre moves, but the old point stays inside: in the last row it is 25.25 from the
        // corner and the hovered width is still 45.5.
        const Vec2 over = texture.screenRect().centre();
        const Vec2 away{700, 100};
        ui.pointer(Pointer::Move, over);
        expectRect(texture.pixelInset, {c.rest.x, c.rest.y, c.hovered.x, c.hovered.y});
        ui.pointer(Pointer::Move, away);
        expectRect(texture.pixelInset, {c.rest.x, c.rest.y, c.left.x, c.left.y});
        ui.pointer(Pointer::Move, over);
        expectRect(texture.pixelInset, {c.rest.x, c.rest.y, c.hoveredAgain.x, c.hoveredAgain.y});
    }
}

// --- ButtonTesting ---------------------------------------------------------------------------

TEST(UiButtonTesting, TheBoundOperationPutsCubeBesideCube2) {
    // Calls the operation through the registry, by component name and operation name, the same way
    // a CanvasButton in scene data refers to ButtonTesting.ButtonPress. The entities are created
    // live because the script's references are not needed until the operation is called.
    UiEngine ui;
    Entity& cube = ui.engine.world().createEntity("Cube");
    Entity& cube2 = ui.engine.world().createEntity("Cube2");
    cube.setPosition({1, 2, 3});
    cube2.setPosition({10, 20, 30});
    auto& tester = ui.engine.world().createEntity("Tester").addComponent<game::ButtonTesting>();
    tester.Cube = &cube;
    tester.Cube2 = &cube2;

    const platform::OperationInfo* op =
        ui.engine.registry().find("ButtonTesting")->operation("ButtonPress");
    // Fatal, because the next line calls through the pointer.
    ASSERT_NE(op, nullptr);
    op->call(tester);
    // The new x is Cube2's x plus 5, so 10 + 5 = 15. The cube keeps its own y and z of 2 and 3
    // instead of taking 20 and 30, and Cube2 itself does not move.
    const Vec3 p = cube.position();
    EXPECT_FLOAT_EQ(p.x, 15);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    EXPECT_FLOAT_EQ(cube2.position().x, 10);
}

// --- AdjustGUI -------------------------------------------------------------------------------

struct Layout {
    // Pointers into the world of the engine given to makeLayout. The adapter removes itself once
    // it has done its work, so a test that reads it some frames later should hold a Ref, as the
    // removal test below does.
    Entity* top;
    game::AdjustGUI* adjust;
    GUITexture* texture;
    GUIText* text1;
    GUIText* text2;
};

// A texture and one text in each group, then the adapter (last in tree order), not yet live.
Layout makeLayout(UiEngine& ui, Rect inset, Vec2 offset, int fontSize) {
    // The whole tree stays unborn, so the caller decides when it starts. The texts get no font
    // here, which is why the checks expect the default font's id where no replacement takes place.
    Entity& top = ui.unborn("Screen");
    auto& texture = ui.unborn("Texture", &top).addComponent<GUITexture>();
    texture.pixelInset = inset;
    auto& text1 = ui.unborn("Text1", &top).addComponent<GUIText>();
    auto& text2 = ui.unborn("Text2", &top).addComponent<GUIText>();
    for (GUIText* t : {&text1, &text2}) {
        t->pixelOffset = offset;
        t->fontSize = fontSize;
    }
    auto& adjust = ui.unborn("Layout", &top).addComponent<game::AdjustGUI>();
    adjust.TextureArray = {&texture};
    adjust.TextArray1 = {&text1};
    adjust.TextArray2 = {&text2};
    adjust.BigFont1 = {"Big1"};
    adjust.BigFont2 = {"Big2"};
    return {&top, &adjust, &texture, &text1, &text2};
}

TEST(UiAdjustGUI, ScalesInsetsOffsetsAndFontsFromThe480By320Layout) {
    struct Case {
        int width, height;
        float wmult, hmult;
        Rect inset;
        Vec2 offset;
        int fontSize;
        bool bigFonts;
    };
    // The factors are width / 480 and height / 320. Horizontal values take the first and vertical
    // ones the second: at 960 x 640 both are 2, so the inset 10, 20, 50, 30 becomes 20, 40, 100,
    // 60 and the font size 15 becomes 30. At 1000 x 500 they differ, 2.0833 and 1.5625, so x 10
    // becomes 20.8333 while y 20 becomes 31.25.
    const Case cases[] = {
        {960, 640, 2, 2, {20, 40, 100, 60}, {10, 14}, 30, true},
        // 700 / 480 is about 1.458, below 1.5: the fonts stay, the offsets are still scaled.
        {700, 320, 700.0f / 480, 1, {14.583333f, 20, 72.916667f, 30}, {7.2916667f, 7}, 15, false},
        // Exactly 1.5 is large; 15 x 1.5 = 22.5 truncates.
        {720, 480, 1.5f, 1.5f, {15, 30, 75, 45}, {7.5f, 10.5f}, 22, true},
        // The font follows the height factor: 15 x 1.5625 = 23.4375.
        {1000,
         500,
         1000.0f / 480,
         1.5625f,
         {20.833333f, 31.25f, 104.16667f, 46.875f},
         {10.416667f, 10.9375f},
         23,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        UiEngine ui(c.width, c.height);
        const Layout l = makeLayout(ui, {10, 20, 50, 30}, {5, 7}, 15);
        // No frame is run before the checks. The adaptation must be finished when bringToLife
        // returns, because other scripts take their rest values in the first frame.
        ui.bringToLife(*l.top);

        EXPECT_NEAR(l.adjust->wmult, c.wmult, 1e-5f);
        EXPECT_NEAR(l.adjust->hmult, c.hmult, 1e-5f);
        expectRect(l.texture->pixelInset, c.inset);
        for (GUIText* t : {l.text1, l.text2}) {
            EXPECT_NEAR(t->pixelOffset.x, c.offset.x, 1e-4f);
            EXPECT_NEAR(t->pixelOffset.y, c.offset.y, 1e-4f);
            EXPECT_EQ(t->fontSize, c.fontSize);
        }
        EXPECT_EQ(l.text1->font.id, c.bigFonts ? "Big1" : "DejaVuSans");
        EXPECT_EQ(l.text2->font.id, c.bigFonts ? "Big2" : "DejaVuSans");
    }
}

// Zero times any factor is zero, so the scaling must not raise such a size to some minimum.
// Replacing the font does not depend on the size, and both text groups get their own large font at
// a factor of 2.
TEST(UiAdjustGUI, FontSizeZeroStaysZeroButTheFontIsReplaced) {
    UiEngine ui(960, 640);
    const Layout l = makeLayout(ui, {}, {}, 0);
    ui.bringToLife(*l.top);
    EXPECT_EQ(l.text1->fontSize, 0);
    EXPECT_EQ(l.text1->font.id, "Big1");
    EXPECT_EQ(l.text2->fontSize, 0);
    EXPECT_EQ(l.text2->font.id, "Big2");
}

TEST(UiAdjustGUI, RemovesItselfButKeepsItsFactorsReadable) {
    UiEngine ui(960, 480);
    const Layout l = makeLayout(ui, {10, 20, 50, 30}, {5, 7}, 15);
    // Taken before the tree starts, while the adapter is still attached. The handle lets the
    // factors be read after the component has removed itself, which is what the tap captions rely
    // on.
    platform::Ref<game::AdjustGUI> held(l.adjust);
    ui.bringToLife(*l.top);
    ui.frames(3);

    // Being removed means that the entity no longer finds the component and that its lists are
    // emptied, so it holds no more references to the pictures and texts. The object itself can
    // still be read.
    EXPECT_TRUE(l.adjust->removed());
    EXPECT_EQ(l.adjust->entity().getComponent<game::AdjustGUI>(), nullptr);
    EXPECT_TRUE(l.adjust->TextureArray.empty());
    EXPECT_TRUE(l.adjust->TextArray1.empty());
    EXPECT_TRUE(l.adjust->TextArray2.empty());
    // Fatal, because the next lines read through the handle.
    ASSERT_TRUE(held);
    // 960 / 480 = 2 and 480 / 320 = 1.5. Applied once to the inset 10, 20, 50, 30, these give the
    // 20, 30, 100, 45 checked below. A second pass would show at once, with x at 40.
    EXPECT_FLOAT_EQ(held->wmult, 2);
    EXPECT_FLOAT_EQ(held->hmult, 1.5f);
    // Adapted once only, however many frames run.
    expectRect(l.texture->pixelInset, {20, 30, 100, 45});
}

TEST(UiAdjustGUI, ButtonsTakeTheirRestInsetAfterTheAdaptation) {
    UiEngine ui(960, 640);
    Entity& top = ui.unborn("Screen");
    Entity& button = ui.unborn("Button", &top);
    auto& texture = button.addComponent<GUITexture>();
    texture.pixelInset = {10, 20, 50, 30};
    auto& press = button.addComponent<game::ButtonPress>();
    // After the button in tree order: it must still act before the button's first frame.
    ui.unborn("Layout", &top).addComponent<game::AdjustGUI>().TextureArray = {&texture};
    ui.bringToLife(top);
    ui.frames(1);

    // The rest inset is the scaled one, twice 10, 20, 50, 30. Had the button read its inset first,
    // it would rest at width 50 and shrink by 2.75 instead of 5.5, and a release would put it back
    // at its unscaled size.
    EXPECT_FLOAT_EQ(press.ActualX, 20);
    EXPECT_FLOAT_EQ(press.ActualY, 40);
    EXPECT_FLOAT_EQ(press.ActualWidth, 100);
    EXPECT_FLOAT_EQ(press.ActualHeight, 60);
    EXPECT_FLOAT_EQ(press.width, 5.5f);
}

// --- OvCanvasScaler --------------------------------------------------------------------------

struct CanvasChild {
    // One element as the scene would place it. The position counts from the centre of the canvas,
    // so its sign tells which side the element belongs to. The size is the one before scaling, and
    // the extent is the size times the scale.
    Vec2 position;
    Vec2 size;
    Vec3 scale;
    bool active;
};
// What is expected of the child with the same index. There is no size field because the element
// grows through its scale.
struct AdaptedChild {
    Vec2 position;
    Vec3 scale;
};

TEST(UiOvCanvasScaler, ScalesChildrenAndKeepsTheirGapsToTheScreenEdges) {
    using Mode = game::UiScaleMode;
    // The high side is the top when the width is matched and the right when the height is matched;
    // the low side is the bottom or the left. The percentages are the outermost edge as a share of
    // the half screen at the reference size. topVar and bottomVar are the pixel shifts that side's
    // elements get after scaling.
    struct Gaps {
        float highGapPercent, lowGapPercent, topVar, bottomVar;
    };
    struct Case {
        const char* name;
        Vec2 screen;
        Vec2 reference;
        Mode mode;
        std::vector<CanvasChild> children;
        std::vector<AdaptedChild> adapted;
        Gaps gaps;
    };
    const Vec3 one{1, 1, 1};
    // Traced for the match-height row: the factor is 960 / 480 = 2. The right edge, 350 + 50 =
    // 400, is the full half width of 400, so the share is 1. Scaled it sits at 800, but half the
    // screen is 640, so the shift is -160 and x becomes 700 - 160 = 540. The left edge at -350 is
    // 0.875 of 400 and belongs at -560; scaled it is at -700, so the shift is 140 and x becomes
    // -600 + 140 = -460.
    const Case cases[] = {
        // Top edge at 240 of 240: after scaling by 2 it sits at 480 and moves up by 120 to meet
        // the screen's top edge at 600.
        {"match width: the top element meets the top edge",
         {1600, 1200},
         {800, 480},
         Mode::MatchWidth,
         {{{30, 200}, {100, 80}, one, true}},
         {{{60, 520}, {2, 2, 1}}},
         {1, 0, 120, 0}},
        // The element's own scale is part of its extent; z scale is left alone.
        {"match width: the extent includes the scale",
         {1600, 1200},
         {800, 480},
         Mode::MatchWidth,
         {{{0, 220}, {100, 80}, {1, 0.5f, 3}, true}},
         {{{0, 560}, {2, 1, 3}}},
         {1, 0, 120, 0}},
        {"match height: right and left sides move apart",
         {1280, 960},
         {800, 480},
         Mode::MatchHeight,
         {{{350, 10}, {100, 40}, one, true}, {{-300, -10}, {100, 40}, one, true}},
         {{{540, 20}, {2, 2, 1}}, {{-460, -20}, {2, 2, 1}}},
         {1, 0.875f, -160, 140}},
        {"stretch: two factors, nothing else moves",
         {1600, 1200},
         {800, 480},
         Mode::Stretch,
         {{{30, 200}, {100, 80}, one, true}, {{-40, -100}, {100, 80}, one, true}},
         {{{60, 500}, {2, 2.5f, 1}}, {{-80, -250}, {2, 2.5f, 1}}},
         {0, 0, 0, 0}},
        // The second element, just above the centre, is carried below it by the high side's -40
        // and then gets the low side's +40 too; the fourth, on the centre line, stays.
        {"match width: carried below the centre line",
         {800, 400},
         {800, 480},
         Mode::MatchWidth,
         {{{0, 200}, {100, 80}, one, true},
          {{0, 5}, {100, 10}, one, true},
          {{0, -200}, {100, 80}, one, true},
          {{0, 0}, {100, 10}, one, true}},
         {{{0, 160}, one}, {{0, 5}, one}, {{0, -160}, one}, {{0, 0}, one}},
         {1, 1, -40, 40}},
        // The inactive child would reach 270 and change the gap; it is still scaled and shifted.
        {"match width: inactive children are adapted but not counted",
         {1600, 1200},
         {800, 480},
         Mode::MatchWidth,
         {{{30, 200}, {100, 80}, one, true}, {{10, 230}, {100, 80}, one, false}},
         {{{60, 520}, {2, 2, 1}}, {{20, 580}, {2, 2, 1}}},
         {1, 0, 120, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiEngine ui(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        Entity& canvas = ui.unborn("Canvas");
        canvas.addComponent<platform::Canvas>();
        // Filled in the order of c.children, so index i here, in the given list and in the adapted
        // list means the same element.
        std::vector<Entity*> children;
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            const CanvasChild& given = c.children[i];
            Entity& child = ui.unborn("Element" + std::to_string(i), &canvas);
            auto& rect = child.addComponent<platform::CanvasRect>();
            rect.anchoredPosition = given.position;
            rect.size = given.size;
            child.setLocalScale(given.scale);
            // Set before the canvas starts, because the scaler must already see which children are
            // inactive when it measures the gaps.
            child.setActive(given.active);
            children.push_back(&child);
        }
        auto& scaler = canvas.addComponent<game::OvCanvasScaler>();
        scaler.UI_SCALE_MODE = c.mode;
        scaler.referenceResolution = c.reference;
        // The scaler works while the tree is brought to life, so the children, their scales and
        // its own mode and reference size must be in place by now. The results are read straight
        // afterwards, without running a frame.
        ui.bringToLife(canvas);

        for (std::size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(children[i]->name());
            const Vec2 p = children[i]->getComponent<platform::CanvasRect>()->anchoredPosition;
            const Vec3 s = children[i]->localScale();
            EXPECT_NEAR(p.x, c.adapted[i].position.x, 1e-3f);
            EXPECT_NEAR(p.y, c.adapted[i].position.y, 1e-3f);
            EXPECT_NEAR(s.x, c.adapted[i].scale.x, 1e-5f);
            EXPECT_NEAR(s.y, c.adapted[i].scale.y, 1e-5f);
            EXPECT_NEAR(s.z, c.adapted[i].scale.z, 1e-5f);
        }
        // The shares are ratios and get a tighter tolerance than the shifts, which are in pixels.
        EXPECT_NEAR(scaler.highGapPercent, c.gaps.highGapPercent, 1e-5f);
        EXPECT_NEAR(scaler.lowGapPercent, c.gaps.lowGapPercent, 1e-5f);
        EXPECT_NEAR(scaler.topVar, c.gaps.topVar, 1e-3f);
        EXPECT_NEAR(scaler.bottomVar, c.gaps.bottomVar, 1e-3f);
    }
}

TEST(UiOvCanvasScaler, FactorsPerMode) {
    using Mode = game::UiScaleMode;
    // With one side matched, both wmult and hmult hold the factor of that side and usedmult
    // repeats it. Stretch has no single factor, so usedmult stays 0 there and a reader has to take
    // the other two.
    struct Case {
        Mode mode;
        float wmult, hmult, usedmult;
    };
    // 1600 x 1200 against 800 x 480: width factor 2, height factor 2.5.
    const Case cases[] = {
        {Mode::MatchWidth, 2, 2, 2},
        {Mode::MatchHeight, 2.5f, 2.5f, 2.5f},
        {Mode::Stretch, 2, 2.5f, 0},
    };
    for (const Case& c : cases) {
        // Traced as a number because a scoped enum has no stream output of its own.
        SCOPED_TRACE(static_cast<int>(c.mode));
        UiEngine ui(1600, 1200);
        Entity& canvas = ui.unborn("Canvas");
        auto& scaler = canvas.addComponent<game::OvCanvasScaler>();
        scaler.UI_SCALE_MODE = c.mode;
        scaler.referenceResolution = {800, 480};
        ui.bringToLife(canvas);
        EXPECT_FLOAT_EQ(scaler.wmult, c.wmult);
        EXPECT_FLOAT_EQ(scaler.hmult, c.hmult);
        EXPECT_FLOAT_EQ(scaler.usedmult, c.usedmult);
    }
}

// The late child is created live under a canvas that has already been adapted. It has the position
// of the first table's top element, which would have been scaled by 2 had it been there in time.
// It keeps 30, 200 and scale 1 over three frames, so code that adds elements at run time has to
// place them in screen units itself.
TEST(UiOvCanvasScaler, ElementsAddedLaterAreNotAdapted) {
    UiEngine ui(1600, 1200);
    Entity& canvas = ui.unborn("Canvas");
    auto& scaler = canvas.addComponent<game::OvCanvasScaler>();
    scaler.referenceResolution = {800, 480};
    ui.bringToLife(canvas);
    Entity& late = ui.engine.world().createEntity("Late", &canvas);
    auto& rect = late.addComponent<platform::CanvasRect>();
    rect.anchoredPosition = {30, 200};
    ui.frames(3);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 30);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 200);
    EXPECT_FLOAT_EQ(late.localScale().x, 1);
}

// --- Prompts and captions --------------------------------------------------------------------

class UiPrompts : public testing::Test {
  protected:
    // The active texts are static and outlive each test's engine. Resetting them here rather than
    // at the end of a test body also covers a test that stops early at a fatal check, so one
    // test's language cannot reach the next.
    void TearDown() override { game::ConstantStrings::resetForTests(); }
};

TEST_F(UiPrompts, GettingGUITextParameterShowsTheTextExactly) {
    // Chosen so that trimming, collapsing blanks, dropping an empty text or changing non-ASCII
    // bytes would each make a case fail.
    const std::string texts[] = {"Mission Failed", "", "  Target Missed...\n\xE2\x80\x8B "};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        UiEngine ui;
        Entity& e = ui.engine.world().createEntity("Reason");
        auto& caption = e.addComponent<GUIText>();
        caption.text = "old";
        // Starts hidden and with another text, so both checks below can pass only if the call
        // changed them.
        caption.setEnabled(false);
        auto& display = e.addComponent<game::EnablingGUITextsReason>();
        display.GettingGUITextParameter(text);
        EXPECT_EQ(caption.text, text);
        EXPECT_TRUE(caption.enabled());
    }
}

TEST_F(UiPrompts, GettingGUITextParameterWithoutAGUITextIsReported) {
    UiEngine ui;
    auto& display =
        ui.engine.world().createEntity("Reason").addComponent<game::EnablingGUITextsReason>();
    // The call is made directly and not from a frame, so the exception arrives here in the test.
    EXPECT_THROW(display.GettingGUITextParameter("x"), platform::MissingReference);
}

// Pointers into the engine's world. By the time makeCaption returns, the adapter has removed
// itself, and what remains of interest on it are its scale factors.
struct Caption {
    GUIText* text;
    game::TapTutorialGUIText* tutorial;
    game::AdjustGUI* adjust;
};

// A hidden caption at offset (3, 4) and the scene's layout adapter, live.
Caption makeCaption(UiEngine& ui) {
    Entity& top = ui.unborn("Screen");
    // The adapter gets no text list, so it does not scale the caption's offset. That is why 3, 4
    // is still the offset when a text is ignored, whatever the screen size.
    auto& adjust = ui.unborn("Layout", &top).addComponent<game::AdjustGUI>();
    Entity& e = ui.unborn("Caption", &top);
    auto& text = e.addComponent<GUIText>();
    text.text = "before";
    text.pixelOffset = {3, 4};
    text.setEnabled(false);
    auto& tutorial = e.addComponent<game::TapTutorialGUIText>();
    // Set before the tree starts, because afterwards the adapter can no longer be found on its
    // entity.
    tutorial.AdjustGUI = &adjust;
    ui.bringToLife(top);
    ui.frames(1);
    return {&text, &tutorial, &adjust};
}

TEST_F(UiPrompts, TapCaptionsLandAtTheirSpotsScaledToTheScreen) {
    using game::ConstantStrings;
    struct Case {
        int width, height;
        const std::string* text;
        Vec2 offset;
    };
    // The captions sit at 12, 92 for coming out, 55, 65 for the next target and 350, 88 for
    // shooting in the 480 x 320 layout, times the two factors. At 960 x 640 the last gives 700,
    // 176; at 700 x 320 x becomes 350 x 700 / 480, about 510.4, and y stays 88. The texts are held
    // by pointer because the active ones can change.
    const Case cases[] = {
        {960, 640, &ConstantStrings::Tap_to_ComeOut, {24, 184}},
        {960, 640, &ConstantStrings::Tap_to_Next, {110, 130}},
        {960, 640, &ConstantStrings::Tap_to_Shoot, {700, 176}},
        {700, 320, &ConstantStrings::Tap_to_Shoot, {350 * 700.0f / 480, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.text);
        UiEngine ui(c.width, c.height);
        const Caption cap = makeCaption(ui);
        ASSERT_TRUE(cap.adjust->removed()); // its factors are read after it has gone
        cap.tutorial->GUITextTapTutorial(*c.text);
        EXPECT_NEAR(cap.text->pixelOffset.x, c.offset.x, 1e-3f);
        EXPECT_NEAR(cap.text->pixelOffset.y, c.offset.y, 1e-3f);
        EXPECT_EQ(cap.text->text, *c.text);
        EXPECT_TRUE(cap.text->enabled());
    }
}

TEST_F(UiPrompts, TextsOtherThanTheActiveTapCaptionsAreIgnored) {
    // The active set in another language: the English caption no longer matches.
    game::ConstantStrings::Tap_to_Shoot = "Appuyez pour tirer";
    // A caption of the language no longer active, one in the wrong case, one with a blank at its
    // end and an empty one. The match is on the exact active text, and anything else leaves
    // position, text and visibility as they were.
    const std::string texts[] = {"Tap to Shoot", "tap to come out", "Tap to Next Target ", ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        UiEngine ui;
        const Caption cap = makeCaption(ui);
        cap.tutorial->GUITextTapTutorial(text);
        EXPECT_FLOAT_EQ(cap.text->pixelOffset.x, 3);
        EXPECT_FLOAT_EQ(cap.text->pixelOffset.y, 4);
        EXPECT_EQ(cap.text->text, "before");
        EXPECT_FALSE(cap.text->enabled());
    }
    // The counterpart to the loop: the active French text is accepted and lands at the shooting
    // spot, 350 x 2 = 700. Without it, a script that ignored everything would pass.
    UiEngine ui;
    const Caption cap = makeCaption(ui);
    cap.tutorial->GUITextTapTutorial("Appuyez pour tirer");
    EXPECT_FLOAT_EQ(cap.text->pixelOffset.x, 700);
    EXPECT_EQ(cap.text->text, "Appuyez pour tirer");
}

TEST_F(UiPrompts, WhenTwoActiveTapTextsAreEqualTheEarlierSpotWins) {
    using game::ConstantStrings;
    // The text that duplicated points to is overwritten with the one source points to, which makes
    // two captions equal. The offset is the spot that must win. Together the rows fix the order of
    // the comparisons: come out, then next, then shoot.
    struct Case {
        const char* name;
        std::string* duplicated;
        const std::string* source;
        Vec2 offset;
    };
    const Case cases[] = {
        {"come out before shoot",
         &ConstantStrings::Tap_to_Shoot,
         &ConstantStrings::Tap_to_ComeOut,
         {24, 184}},
        {"next before shoot",
         &ConstantStrings::Tap_to_Shoot,
         &ConstantStrings::Tap_to_Next,
         {110, 130}},
        {"come out before next",
         &ConstantStrings::Tap_to_Next,
         &ConstantStrings::Tap_to_ComeOut,
         {24, 184}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous row's overwrite, so that just the one pair under test is equal. It
        // must come before the copy below, since source points at the same active texts.
        ConstantStrings::resetForTests();
        *c.duplicated = *c.source;
        UiEngine ui(960, 640);
        const Caption cap = makeCaption(ui);
        cap.tutorial->GUITextTapTutorial(*c.source);
        EXPECT_FLOAT_EQ(cap.text->pixelOffset.x, c.offset.x);
        EXPECT_FLOAT_EQ(cap.text->pixelOffset.y, c.offset.y);
    }
}

TEST_F(UiPrompts, HelpPageCaptionsComeFromTheActiveTextsOnTheFirstFrame) {
    using game::ConstantStrings;
    UiEngine ui;
    Entity& page = ui.unborn("Help");
    // Filled in the order of the names in the loop below; the index used for each menu field
    // further down depends on that order.
    std::vector<GUIText*> texts;
    for (const char* name : {"Title", "Comeout", "Shoot", "Next", "Previous"})
        texts.push_back(&ui.unborn(name, &page).addComponent<GUIText>());
    auto& menu = page.addComponent<game::Button_Help_menu>();
    menu.GUIText_Help = texts[0];
    menu.GUIText_Comeout = texts[1];
    menu.GUIText_Shoot = texts[2];
    menu.GUIText_NextTarget = texts[3];
    menu.GUIText_PreviousTarget = texts[4];
    // The page starts here but has not had a frame yet. The texts changed next must still reach
    // it, so the script may not copy them while it is being created.
    ui.bringToLife(page);
    // A language applied after the page was created but before its first frame is the one shown.
    ConstantStrings::ComeOut = "Sortez de la voiture";
    ConstantStrings::Shoot = "Tirez sur la cible";
    ConstantStrings::NextTarget = "Cible suivante";
    ConstantStrings::PreviousTarget = "Cible précédente";
    ui.frames(1);

    // The test does not change the title's text, so this is the one in use by default. The other
    // four show the texts set after the page was created.
    EXPECT_EQ(texts[0]->text, "H  e  l  p");
    EXPECT_EQ(texts[1]->text, "Sortez de la voiture");
    EXPECT_EQ(texts[2]->text, "Tirez sur la cible");
    EXPECT_EQ(texts[3]->text, "Cible suivante");
    EXPECT_EQ(texts[4]->text, "Cible précédente");
}

// --- Spinners --------------------------------------------------------------------------------

// The turn of `now` relative to `start` about start's own z axis, in degrees; the turn must
// have no other component.
float turnAboutOwnZ(const platform::Quat& start, const platform::Quat& now) {
    // Satisfies now = start * rel, so rel is the turn as seen in the start's own axes. A pure turn
    // by an angle a about z has z = sin(a / 2) and w = cos(a / 2), hence twice the atan2. A turn
    // about the world's z from a tilted start would leave something in x or y and fail the two
    // checks.
    const platform::Quat rel = glm::inverse(start) * now;
    EXPECT_NEAR(rel.x, 0, 1e-5f);
    EXPECT_NEAR(rel.y, 0, 1e-5f);
    return glm::degrees(2 * std::atan2(rel.z, rel.w));
}

void expectAngle(float actual, double expected, double tolerance) {
    // Angles are compared modulo full turns, because a quaternion cannot tell -240 degrees from
    // 120. The remainder takes the distance to the nearest multiple of 360, so 120 against -240
    // gives 0, and -1 against 359 also gives 0.
    EXPECT_NEAR(std::remainder(actual - expected, 360.0), 0.0, tolerance)
        << "turned " << actual << ", expected " << expected;
}

TEST(UiSpinners, RotateCircleFollowsGameTimeWhileTheLoadingCircleTurnsPerFrame) {
    struct Case {
        float timeScale;
        int frames;
        double dt;
        double circle; // RotateCircle, degrees
        double tolerance;
    };
    // RotateCircle turns -60 degrees per second of scaled time: 30 frames of 1/60 s give -30, and
    // a time scale of 0.0001 leaves -0.006 after a full second. In the last row each 0.5 s frame
    // counts as 1/3 s, so ten frames make 3.33 s and -200 degrees. The tolerance of the pause row
    // is below 0.006, so a circle that stood still would fail.
    const Case cases[] = {
        {1, 30, 1.0 / 60, -30, 1e-3},
        {0.0001f, 60, 1.0 / 60, -0.006, 2e-3}, // the pause: nearly stopped
        {0, 10, 1.0 / 60, 0, 1e-4},
        {1, 10, 0.5, -200, 1e-2}, // long frames count at most 1/3 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", dt " << c.dt);
        UiEngine ui;
        // Tilted, so that turning about world z instead of the own axis shows.
        const platform::Quat tilt = platform::fromEuler({90, 30, 0});
        Entity& circle = ui.unborn("Circle");
        circle.addComponent<platform::CanvasRect>();
        circle.addComponent<game::RotateCircle>();
        circle.setLocalRotation(tilt);
        Entity& loading = ui.unborn("Loading");
        loading.addComponent<game::RotaingLoadingCircle>();
        loading.setLocalRotation(tilt);
        ui.bringToLife(circle);
        ui.bringToLife(loading);
        // Set before the frames are run, since the scale is the difference between the two
        // spinners under test.
        ui.engine.clock().setTimeScale(c.timeScale);
        ui.frames(c.frames, c.dt);

        expectAngle(turnAboutOwnZ(tilt, circle.localRotation()), c.circle, c.tolerance);
        // The loading circle turns -8 degrees per frame whatever the time scale or frame length,
        // so it keeps turning while game time is stopped: ten frames at scale 0 still give -80.
        expectAngle(turnAboutOwnZ(tilt, loading.localRotation()), -8.0 * c.frames, 1e-2);
    }
}

TEST(UiSpinners, RotateCircleWithoutARectIsReportedOnce) {
    UiEngine ui;
    TraceCapture trace;
    ui.engine.world().createEntity("Circle").addComponent<game::RotateCircle>();
    ui.frames(5);
    // Five frames run with the rect missing, yet there is a single error, so the script must not
    // repeat its report frame after frame.
    EXPECT_EQ(trace.errors().size(), 1u);
}

// --- Sound player ----------------------------------------------------------------------------

game::AudioController& addPlayer(Entity& e, const std::string& suffix = "") {
    // Gives each of the nine sounds a clip name of its own, so a wrong key to clip mapping shows
    // in the recorder. The suffix tells two players in one test apart. The clips are set after the
    // component is added, so on a live entity no sound should be asked for until this returns.
    auto& player = e.addComponent<game::AudioController>();
    player.bulletSound = {"shot" + suffix};
    player.Man_Die_Sound = {"die" + suffix};
    player.come_out = {"comeout" + suffix};
    player.Button_press = {"press" + suffix};
    player.Mission_Button = {"mission" + suffix};
    player.Mission_Acconplished = {"accomplished" + suffix};
    player.car_blast = {"blast" + suffix};
    player.wodden_logs = {"logs" + suffix};
    player.glass_break = {"glass" + suffix};
    return player;
}

class UiSoundPlayer : public testing::Test {
  protected:
    // The engine keeps a pointer to the recorder, so the members are declared with the recorder
    // first. They are destroyed in reverse order, which ends the engine while its device still
    // exists.
    UiSoundPlayer() { ui.engine.setAudio(&recorder); }

    // A live player with an AudioSource, registered when created.
    game::AudioController& makePlayer(const std::string& name, const std::string& suffix = "") {
        // The AudioSource and the clips are in place before the entity starts. Starting it is also
        // what makes this player the one that the static play call uses.
        Entity& e = ui.unborn(name);
        e.addComponent<platform::AudioSource>();
        game::AudioController& player = addPlayer(e, suffix);
        ui.bringToLife(e);
        return player;
    }

    RecordingAudio recorder; // outlives the engine
    UiEngine ui;
    // Declared last, so it is created after the engine is up and goes before the engine does.
    TraceCapture trace;
};

TEST_F(UiSoundPlayer, EachKeyPlaysItsClipOnceAtItsVolume) {
    struct Case {
        int key;
        const char* clip;
        float volume;
    };
    // The rows are in key order, and the loop checks that each key equals its row index, 0 to 8.
    // Coming out is the one sound played at half volume.
    const Case cases[] = {
        {game::ConstantAudio::BULLET, "shot", 1},
        {game::ConstantAudio::MAN_DIE, "die", 1},
        {game::ConstantAudio::COME_OUT, "comeout", 0.5f},
        {game::ConstantAudio::BUTTON_PRESS, "press", 1},
        {game::ConstantAudio::MISSION_BUTTON, "mission", 1},
        {game::ConstantAudio::MISSION_ACCOMPLISHED, "accomplished", 1},
        {game::ConstantAudio::CAR_BLAST, "blast", 1},
        {game::ConstantAudio::WODDEN_LOGS, "logs", 1},
        {game::ConstantAudio::GLASS_BREAK, "glass", 1},
    };
    // One player serves the whole loop and the recorder is never cleared. A count of i + 1 after
    // each request therefore proves that the key played exactly one clip, with none late or
    // doubled.
    makePlayer("SoundPlayer");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.key, static_cast<int>(i));
        game::AudioController::play(c.key);
        // Fatal, because back() on an empty list is undefined.
        ASSERT_EQ(recorder.played.size(), i + 1);
        EXPECT_EQ(recorder.played.back().clip, c.clip);
        EXPECT_FLOAT_EQ(recorder.played.back().volume, c.volume);
        // The request is also written to the trace as a key, separately from what reaches the
        // audio device. The test of a player without an AudioSource shows the two apart.
        ASSERT_EQ(trace.soundKeys().size(), i + 1);
        EXPECT_EQ(trace.soundKeys().back(), c.key);
    }
    EXPECT_TRUE(trace.errors().empty());
}

TEST_F(UiSoundPlayer, KeysOutsideTheTablePlayAndReportNothing) {
    makePlayer("SoundPlayer");
    // -1 and 9 are the neighbours of the valid range 0 to 8, and the two extreme integers would
    // expose arithmetic or a narrowing cast done before the range check. Such keys leave no trace
    // entry either, unlike a valid key that cannot be played.
    for (const int key : {-1, 9, 100, INT_MIN, INT_MAX})
        game::AudioController::play(key);
    EXPECT_TRUE(recorder.played.empty());
    EXPECT_TRUE(trace.soundKeys().empty());
    EXPECT_TRUE(trace.errors().empty());
}

// Asks for two explosions within one frame.
class DoubleBlast : public platform::Component {
  public:
    void onFrame() override {
        if (fired_)
            return;
        // Makes the pair of requests a single event, so further frames add nothing and the test
        // can expect exactly two sounds.
        fired_ = true;
        game::AudioController::play(game::ConstantAudio::CAR_BLAST);
        game::AudioController::play(game::ConstantAudio::CAR_BLAST);
    }

  private:
    bool fired_ = false;
};

TEST_F(UiSoundPlayer, TwoRequestsInOneFrameBothPlay) {
    makePlayer("SoundPlayer");
    ui.engine.world().createEntity("Drums").addComponent<DoubleBlast>();
    // The second frame is there to show that the sounds are neither merged nor repeated later.
    ui.frames(2);
    ASSERT_EQ(recorder.played.size(), 2u);
    EXPECT_EQ(recorder.played[0].clip, "blast");
    EXPECT_EQ(recorder.played[1].clip, "blast");
    EXPECT_EQ(trace.soundKeys(), (std::vector<int>{6, 6}));
}

TEST_F(UiSoundPlayer, TheMostRecentlyCreatedPlayerWins) {
    makePlayer("First");
    game::AudioController& second = makePlayer("Second", ".2");
    // Both players are alive, so this is about which one is registered: the later one replaces the
    // earlier. The ".2" at the end of the clip name below confirms that its clips are the ones
    // used.
    EXPECT_EQ(game::AudioController::audioControlling.get(), &second);
    game::AudioController::play(game::ConstantAudio::BUTTON_PRESS);
    ASSERT_EQ(recorder.played.size(), 1u);
    EXPECT_EQ(recorder.played[0].clip, "press.2");
}

TEST_F(UiSoundPlayer, APlayerWithoutAnAudioSourceReportsOnceAndPlaysNothing) {
    Entity& e = ui.unborn("SoundPlayer");
    addPlayer(e);
    ui.bringToLife(e);
    game::AudioController::play(3);
    game::AudioController::play(5);
    EXPECT_TRUE(recorder.played.empty());
    // The keys are traced before the source is needed, so both requests appear although neither is
    // heard.
    EXPECT_EQ(trace.soundKeys(), (std::vector<int>{3, 5})); // the requests were made
    const auto errors = trace.errors();
    // Two failed requests make one error. It must name the entity's path and the missing
    // component, so that whoever reads the log can find the entity in the scene data.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/SoundPlayer"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("AudioSource"), std::string::npos) << errors[0];
}

TEST_F(UiSoundPlayer, AfterItsSceneIsUnloadedRequestsAreReportedOnceNotFatal) {
    makePlayer("SoundPlayer");
    // The load is only requested here; the change of scene happens in the frame that follows, and
    // it takes the player's entity with it.
    ui.engine.scenes().requestLoad("Other");
    ui.frames(1);
    // The static reference turns empty by itself when the player goes, so a later play finds no
    // player instead of a dead pointer. Fatal, because the rest of the test depends on it.
    ASSERT_FALSE(game::AudioController::audioControlling);

    // Two requests with no player give one error, not two, and no trace entry, since there is
    // nobody to take them.
    game::AudioController::play(3);
    game::AudioController::play(4);
    EXPECT_TRUE(recorder.played.empty());
    EXPECT_TRUE(trace.soundKeys().empty());
    EXPECT_EQ(trace.errors(), (std::vector<std::string>{"no sound player in this scene"}));

    // A new player takes over; once it is gone too, the absence is reported again.
    Entity& e = ui.engine.world().createEntity("Again");
    e.addComponent<platform::AudioSource>();
    addPlayer(e);
    game::AudioController::play(3);
    EXPECT_EQ(recorder.played.size(), 1u);
    // The frame after this lets the destruction take effect before the next request. The working
    // player in between has made the absence reportable again, so the total below is the one error
    // from before plus one new.
    ui.engine.world().destroy(e);
    ui.frames(1);
    game::AudioController::play(3);
    EXPECT_EQ(trace.errors().size(), 2u);
}

// --- Scene data ------------------------------------------------------------------------------

TEST(UiScripts, EveryScriptIsRegisteredUnderItsName) {
    struct Case {
        const char* name;
        std::type_index type;
    };
    // The names are what scene files use for these components, odd spellings included, so renaming
    // a registration breaks content. The table ties each name to its C++ type, which would catch
    // two scripts registered under each other's names.
    const Case cases[] = {
        {"ButtonPress", typeid(game::ButtonPress)},
        {"ZoomingGUIButtons", typeid(game::ZoomingGUIButtons)},
        {"ButtonTesting", typeid(game::ButtonTesting)},
        {"AdjustGUI", typeid(game::AdjustGUI)},
        {"OvCanvasScaler", typeid(game::OvCanvasScaler)},
        {"RotateCircle", typeid(game::RotateCircle)},
        {"RotaingLoadingCircle", typeid(game::RotaingLoadingCircle)},
        {"AudioController", typeid(game::AudioController)},
        {"EnablingGUITextsReason", typeid(game::EnablingGUITextsReason)},
        {"TapTutorialGUIText", typeid(game::TapTutorialGUIText)},
        {"Button_Help_menu", typeid(game::Button_Help_menu)},
        {"makingComeTutorialHide", typeid(game::makingComeTutorialHide)},
    };
    // A registry of its own, without an engine, so that nothing but registerUiScripts can have
    // supplied the entries.
    platform::ComponentRegistry registry;
    game::registerUiScripts(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ComponentType* type = registry.find(c.name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->cppType, c.type);
    }
}

// A content folder with one scene that sets the scripts' fields by name, as scene data does.
class UiSceneData : public testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the name of the running test, so tests of this fixture that run at
        // the same time do not write into each other's files. It is cleared first in case an
        // earlier run stopped before its TearDown.
        root_ = fs::path(testing::TempDir()) /
                ("ui_scene_" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        // Must come before the writes: a file stream does not create missing folders.
        fs::create_directories(root_ / "scenes");
        write("build.yaml", "scenes:\n  - {index: 0, name: UiScene, file: scenes/UiScene.yaml}\n");
        write("pictures.yaml", "normal: {kind: test}\n");
        // Nine sounds named s0 to s8. The scene assigns them to the player's fields in key order,
        // so the clip for key n is simply "s" followed by n.
        write("sounds.yaml", "s0: {kind: test}\ns1: {kind: test}\ns2: {kind: test}\n"
                             "s3: {kind: test}\ns4: {kind: test}\ns5: {kind: test}\n"
                             "s6: {kind: test}\ns7: {kind: test}\ns8: {kind: test}\n");
        // The font files are given by absolute path and belong to the system, not to this content
        // folder.
        write("fonts.yaml", "Big1: {file: /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}\n"
                            "Big2: {file: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}\n");
        // Sets script fields by their registered names, with references by path: a leading slash
        // starts at the top of the scene and ./ at the entity itself. Layout stands last on
        // purpose, so the caption's reference to it points forward and the adapter comes after
        // everything it adapts. The panel is at x 100 with width 50, which the layout check in the
        // first test builds on.
        write("scenes/UiScene.yaml", R"(entities:
  - name: SoundPlayer
    components:
      - AudioSource: {}
      - AudioController: {bulletSound: s0, Man_Die_Sound: s1, come_out: s2, Button_press: s3,
          Mission_Button: s4, Mission_Acconplished: s5, car_blast: s6, wodden_logs: s7,
          glass_break: s8}
  - name: HelpButton
    position: [0.5, 0.5, 0]
    components:
      - GUITexture: {picture: normal, pixel_inset: [-50, -20, 100, 40]}
      - ButtonPress: {ConstantPercentage: 10}
      - ZoomingGUIButtons: {ConstantPercentage: 10}
  - name: Caption
    components:
      - GUIText: {text: "", pixel_offset: [5, 7], font_size: 15}
      - TapTutorialGUIText: {AdjustGUI: /Layout}
      - EnablingGUITextsReason: {}
      - makingComeTutorialHide: {}
  - name: Help
    components:
      - Button_Help_menu: {GUIText_Help: ./Title, GUIText_Comeout: ./Comeout,
          GUIText_Shoot: ./Shoot, GUIText_NextTarget: ./Next, GUIText_PreviousTarget: ./Previous}
    children:
      - {name: Title, components: [{GUIText: {font_size: 20}}]}
      - {name: Comeout, components: [{GUIText: {}}]}
      - {name: Shoot, components: [{GUIText: {}}]}
      - {name: Next, components: [{GUIText: {}}]}
      - {name: Previous, components: [{GUIText: {}}]}
  - name: Canvas
    components:
      - Canvas: {}
      - OvCanvasScaler: {UI_SCALE_MODE: MatchHeight, referenceResolution: [800, 480]}
    children:
      - name: Panel
        components:
          - CanvasRect: {anchored_position: [100, 10], size: [50, 50]}
  - name: Controls
    components:
      - Canvas: {}
    children:
      - name: MoveCube
        components:
          - CanvasRect: {anchored_position: [300, -250], size: [60, 60]}
          - CanvasButton: {on_click: [{target: /Tester, call: ButtonTesting.ButtonPress}]}
      - name: Spinner
        components:
          - CanvasRect: {}
          - RotateCircle: {}
  - {name: Loading, components: [{RotaingLoadingCircle: {}}]}
  - {name: CubeA, position: [1, 2, 3]}
  - {name: CubeB, position: [10, 20, 30]}
  - name: Tester
    components:
      - ButtonTesting: {Cube: /CubeA, Cube2: /CubeB}
  - name: Layout
    components:
      - AdjustGUI: {TextureArray: [/HelpButton], TextArray1: [/Caption], TextArray2: [/Help/Title],
          BigFont1: Big1, BigFont2: Big2}
)");
    }
    void TearDown() override {
        game::ConstantStrings::resetForTests();
        fs::remove_all(root_);
    }

    void write(const std::string& relative, const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before an engine reads it. Writing to an existing name replaces its content,
        // which the test of the wrong mode name uses.
        std::ofstream(root_ / relative) << text;
    }

    fs::path root_;
};

TEST_F(UiSceneData, ScriptsReadTheirFieldsFromSceneData) {
    UiEngine ui(960, 640, root_);
    RecordingAudio recorder;
    ui.engine.setAudio(&recorder);
    ui.engine.scenes().requestLoad("UiScene");
    // One frame is enough for the scene to load and for its scripts to have their first frame,
    // which the rest sizes and help captions checked below depend on.
    ui.frames(1);
    platform::World& world = ui.engine.world();

    // The adapter, listed last, acted before the button took its rest inset.
    auto* button = world.find("/HelpButton");
    ASSERT_NE(button, nullptr);
    // The screen is twice the 480 x 320 layout in both directions, so -50, -20, 100, 40 doubles.
    // The shrink amounts below are 10 % of the doubled width, 20, which shows that the percentage
    // came from the scene and not from a default.
    expectRect(button->getComponent<GUITexture>()->pixelInset, {-100, -40, 200, 80});
    EXPECT_FLOAT_EQ(button->getComponent<game::ButtonPress>()->ActualWidth, 200);
    EXPECT_FLOAT_EQ(button->getComponent<game::ButtonPress>()->width, 20);
    EXPECT_EQ(button->getComponent<game::ZoomingGUIButtons>()->width, 20);
    auto* caption = world.find("/Caption")->getComponent<GUIText>();
    EXPECT_EQ(caption->font.id, "Big1");
    EXPECT_EQ(caption->fontSize, 30);
    EXPECT_EQ(world.find("/Help/Title")->getComponent<GUIText>()->font.id, "Big2");
    EXPECT_EQ(world.find("/Layout")->getComponent<game::AdjustGUI>(), nullptr);

    // The reference to the adapter was resolved before it removed itself.
    auto* tutorial = world.find("/Caption")->getComponent<game::TapTutorialGUIText>();
    // The spot 350, 88 times the two factors gives 700, 176. The reference has to work although
    // the line above the tutorial lookup shows that the adapter is gone from its entity.
    tutorial->GUITextTapTutorial(game::ConstantStrings::Tap_to_Shoot);
    EXPECT_FLOAT_EQ(caption->pixelOffset.x, 700);
    EXPECT_FLOAT_EQ(caption->pixelOffset.y, 176);

    EXPECT_EQ(world.find("/Help/Comeout")->getComponent<GUIText>()->text, "Come out of the Car");
    EXPECT_EQ(world.find("/Help/Previous")->getComponent<GUIText>()->text,
              "Target Previous Person");

    // Matching the height (640 / 480): the panel's right edge keeps its 31.25 % of the way out.
    auto* panel = world.find("/Canvas/Panel");
    const auto* rect = panel->getComponent<platform::CanvasRect>();
    // The right edge is at 100 + 25 = 125 of a half width of 400, which is 0.3125. With the factor
    // 640 / 480 it would scale to 166.67, but 0.3125 of the screen's half width of 480 is 150, so
    // the panel moves in by 16.67. The y position is scaled and not shifted, because matching the
    // height adjusts the horizontal gaps alone.
    EXPECT_NEAR(rect->anchoredPosition.x + 25 * panel->localScale().x, 0.3125f * 480, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition.y, 10 * 640.0f / 480, 1e-3f);

    for (int key = 0; key < 9; ++key)
        game::AudioController::play(key);
    // Fatal, so that the loop below never indexes past the recorded sounds.
    ASSERT_EQ(recorder.played.size(), 9u);
    for (int key = 0; key < 9; ++key)
        EXPECT_EQ(recorder.played[static_cast<std::size_t>(key)].clip, "s" + std::to_string(key));

    // The test binding of the control moves the cube.
    const Vec2 at = world.find("/Controls/MoveCube")
                        ->getComponent<platform::CanvasRect>()
                        ->screenRect()
                        .centre();
    // A full click on the canvas button. Its on_click entry calls ButtonTesting.ButtonPress on the
    // tester, which puts CubeA at CubeB's x plus 5, so 15.
    ui.pointer(Pointer::Move, at);
    ui.pointer(Pointer::Down, at);
    ui.pointer(Pointer::Up, at);
    EXPECT_FLOAT_EQ(world.find("/CubeA")->position().x, 15);

    // Both spinners run from scene data.
    EXPECT_NE(world.find("/Controls/Spinner")->localRotation(), platform::Quat(1, 0, 0, 0));
    // The quaternion takes w first, so 1, 0, 0, 0 is no rotation, which is what an entity without
    // a rotation in the scene starts with. The frames run so far are enough to turn both.
    EXPECT_NE(world.find("/Loading")->localRotation(), platform::Quat(1, 0, 0, 0));
}

TEST_F(UiSceneData, AnUnknownScaleModeNameIsAContentError) {
    std::ifstream in(root_ / "scenes/UiScene.yaml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replaces the eleven characters of the valid name with a near miss, leaving the rest of the
    // scene as it was, so the mode is the one thing that can fail.
    text.replace(text.find("MatchHeight"), 11, "Match_Height");
    write("scenes/UiScene.yaml", text);
    UiEngine ui(960, 640, root_);
    ui.engine.scenes().requestLoad("UiScene");
    try {
        // The error is thrown out of the frame that performs the load and not by requestLoad.
        // Another kind of exception is not caught here and fails the test.
        ui.frames(1);
        FAIL() << "the scene loaded";
    } catch (const platform::ContentError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("UI_SCALE_MODE"), std::string::npos) << what;
        // The message must name the field and list the accepted names, so an author can correct
        // the scene file from it alone.
        EXPECT_NE(what.find("MatchWidth, MatchHeight, Stretch"), std::string::npos) << what;
    }
}

// --- Pictures kept in proportion -------------------------------------------------------------

struct FitCase {
    const char* name;
    Rect area;
    Vec2 natural;
    platform::PictureFit fit;
    Rect expected;
    // The share of the spare room that goes before the picture: 0.5 centres it, and 1, 1 pushes it
    // to the right and bottom. It comes last with a default so that most cases can leave it out.
    Vec2 align{0.5f};
};

class UiPictureFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(UiPictureFit, KeepsItsOwnProportionsCentredOrFillsTheRectangle) {
    const FitCase& c = GetParam();
    // The comparison is exact, without a tolerance, so new cases should be chosen to give results
    // that floats hold exactly.
    EXPECT_EQ(platform::fitPicture(c.area, c.natural, c.fit, c.align), c.expected);
}

// Contain and Mask use the largest size that fits. The 192 x 128 flag in a 150 square becomes 150
// x 100, and half of the 50 left over puts it at y 25. The aligned icon is 100 square with 200 to
// spare across, all of it on the left, so x is 100 + 200 = 300. A natural size of 0 x 0 has no
// proportions to keep, so the picture fills the rectangle.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiPictureFit,
    ::testing::Values(
        // A round icon in a rectangle stretched to 21:9 stays round, in the middle.
        FitCase{"SquareInWide",
                {100, 50, 300, 100},
                {96, 96},
                platform::PictureFit::Contain,
                {200, 50, 100, 100}},
        // A 3:2 flag in a square: full width, centred up and down.
        FitCase{"WideInTall",
                {0, 0, 150, 150},
                {192, 128},
                platform::PictureFit::Contain,
                {0, 25, 150, 100}},
        // A button laid out from the bottom-right corner stays in it.
        FitCase{"AlignedToItsCorner",
                {100, 50, 300, 100},
                {96, 96},
                platform::PictureFit::Contain,
                {300, 50, 100, 100},
                {1, 1}},
        FitCase{"MaskContainsToo",
                {-10, 0, 200, 100},
                {1024, 1024},
                platform::PictureFit::Mask,
                {40, 0, 100, 100}},
        FitCase{"StretchFills",
                {100, 50, 300, 100},
                {1024, 576},
                platform::PictureFit::Stretch,
                {100, 50, 300, 100}},
        FitCase{"UnknownSizeFills",
                {100, 50, 300, 100},
                {0, 0},
                platform::PictureFit::Contain,
                {100, 50, 300, 100}}));

TEST(UiPictureMask, TheWholeScreenQuadShowsThePictureWhereItIsDrawn) {
    // The scope at 2560 x 1080: a square 1.8 screen heights high, centred.
    const Vec2 screen{2560, 1080};
    // 1.8 x 1080 = 1944, so the square starts at x = (2560 - 1944) / 2 = 308 and y = (1080 - 1944)
    // / 2 = -432. It is narrower than the screen but taller, which tests both the strips beside it
    // and the parts cut off above and below.
    const float side = 1.8f * 1080;
    const Rect drawn{(2560 - side) / 2, (1080 - side) / 2, side, side};
    const platform::Vec4 span = platform::maskTextureSpan(drawn, screen);
    // The span holds the texture coordinates at the screen's edges: x and z at the left and right,
    // y and w at the top and bottom. These helpers interpolate between them. At the left edge u is
    // -308 / 1944, about -0.158, and it reaches 0 exactly where the picture begins.
    const auto u = [&](float x) { return span.x + (span.z - span.x) * x / screen.x; };
    const auto v = [&](float y) { return span.y + (span.w - span.y) * y / screen.y; };
    EXPECT_NEAR(u(drawn.x), 0, 1e-5);
    EXPECT_NEAR(u(drawn.x + side), 1, 1e-5);
    EXPECT_NEAR(v(drawn.y), 0, 1e-5);
    EXPECT_NEAR(v(drawn.y + side), 1, 1e-5);
    EXPECT_LT(u(0), 0) << "the left strip takes the picture's border";
    EXPECT_GT(u(screen.x), 1) << "and so does the right one";
}

// The front-door scenes at 3:2 (the references' own shape), 4:3, 16:9 and 21:9: every picture
// that keeps its proportions is drawn at its own aspect, centred in its rectangle; the
// backdrops still cover the screen.
class UiScenePictures
    : public ::testing::TestWithParam<std::tuple<std::string, std::pair<int, int>>> {
  protected:
    // The language tables are installed once for the whole suite and shared by all its scene and
    // size combinations. They are released in TearDownTestSuite and not at process exit, so they
    // do not stay in place for the suites that follow.
    static void SetUpTestSuite() {
        tables_ = std::make_unique<testing_support::InstalledLanguageTables>();
    }
    static void TearDownTestSuite() { tables_.reset(); }
    static inline std::unique_ptr<testing_support::InstalledLanguageTables> tables_;
};

TEST_P(UiScenePictures, KeepTheirProportionsAtEveryScreenShape) {
    const auto& [scene, size] = GetParam();
    const auto [width, height] = size;
    testing_support::TestEngine t(width, height, SNIPER_CONTENT_DIR);
    t.engine.scenes().requestLoad(scene);
    t.frames(3);
    // Counts the pictures that were really checked for proportion. Without the lower bound after
    // the loop, a scene that drew nothing, or stretched everything, would pass.
    int kept = 0;
    for (const platform::GuiElement& g : t.engine.gui().frame()) {
        if (g.picture.empty())
            continue;
        const platform::PictureShape shape = platform::shapeOf({g.picture});
        if (g.fit == platform::PictureFit::Stretch) {
            // A stretched picture must fill its rectangle exactly, so its aspect is not compared
            // with the file's.
            EXPECT_EQ(g.drawn, g.rect) << g.name;
            continue;
        }
        // A natural size of 0 means that the size is unknown, and such a picture would just fill
        // its rectangle. Fatal, because the aspect ratio below divides by the natural height.
        ASSERT_GT(shape.natural.x, 0) << g.picture;
        EXPECT_NEAR(g.drawn.width / g.drawn.height, shape.natural.x / shape.natural.y, 1e-3)
            << g.name << " (" << g.picture << ")";
        if (shape.natural.x == shape.natural.y) {
            EXPECT_FLOAT_EQ(g.drawn.width, g.drawn.height) << g.name << ": a round picture";
        }
        // Inside its rectangle (canvas elements turn, but about the same centre).
        EXPECT_GE(g.drawn.x, g.rect.x - 1e-3) << g.name;
        EXPECT_GE(g.drawn.y, g.rect.y - 1e-3) << g.name;
        EXPECT_LE(g.drawn.x + g.drawn.width, g.rect.x + g.rect.width + 1e-3) << g.name;
        EXPECT_LE(g.drawn.y + g.drawn.height, g.rect.y + g.rect.height + 1e-3) << g.name;
        ++kept;
    }
    EXPECT_GE(kept, 3);
    const platform::GuiElement* back = t.engine.gui().findByName("Background");
    ASSERT_NE(back, nullptr);
    // The backdrop has to match the screen exactly. A backdrop that kept its proportions would
    // leave bars on some of the four shapes.
    EXPECT_EQ(back->drawn, (Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}))
        << "the backdrop covers the screen";
}

INSTANTIATE_TEST_SUITE_P(
    FrontDoor, UiScenePictures,
    ::testing::Combine(::testing::Values("FirstScreen", "Help", "Language", "Story_Target"),
                       ::testing::Values(std::pair{960, 640}, std::pair{1024, 768},
                                         std::pair{1920, 1080}, std::pair{2560, 1080})),
    [](const auto& caseInfo) {
        // Builds names such as Help_1024x768. GoogleTest accepts only letters, digits and
        // underscores in them, and each name must be unique, hence the size as part of it.
        return std::get<0>(caseInfo.param) + "_" +
               std::to_string(std::get<1>(caseInfo.param).first) + "x" +
               std::to_string(std::get<1>(caseInfo.param).second);
    });

// The round pictures of the home and help screens, by name: square on every screen.
TEST(UiRoundPictures, ButtonsAndIconsAreSquareAt4By3And21By9) {
    // Takes the narrowest and the widest of the shapes used above, since a stretched icon shows
    // most at the extremes. Each scene and size gets its own engine.
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{2560, 1080}}) {
        for (const auto& [scene, names] : {std::pair<std::string, std::vector<std::string>>{
                                               "FirstScreen", {"HelpButton", "Scope"}},
                                           std::pair<std::string, std::vector<std::string>>{
                                               "Help", {"BackButton", "ComeOutIcon"}}}) {
            testing_support::TestEngine t(width, height, SNIPER_CONTENT_DIR);
            t.engine.scenes().requestLoad(scene);
            t.frames(3);
            for (const std::string& name : names) {
                const platform::GuiElement* g = t.engine.gui().findByName(name);
                // Fatal, because the element is read on the next line. The names come from the
                // scene files, so renaming one of these elements there must be matched here.
                ASSERT_NE(g, nullptr) << scene << " " << name;
                EXPECT_FLOAT_EQ(g->drawn.width, g->drawn.height)
                    << name << " at " << width << " x " << height;
            }
            if (scene != "FirstScreen")
                continue;
            // The corner buttons keep their margins from their corners.
            const platform::GuiElement* help = t.engine.gui().findByName("HelpButton");
            // In a rectangle wider than the picture, centring would move the button away from the
            // screen's edge. The help button must touch the left and bottom sides of its
            // rectangle, and the language button below the right side.
            EXPECT_FLOAT_EQ(help->drawn.x, help->rect.x);
            EXPECT_FLOAT_EQ(help->drawn.y + help->drawn.height, help->rect.y + help->rect.height);
            const platform::GuiElement* flag = t.engine.gui().findByName("LanguageButton");
            ASSERT_NE(flag, nullptr);
            EXPECT_FLOAT_EQ(flag->drawn.x + flag->drawn.width, flag->rect.x + flag->rect.width);
        }
    }
}

} // namespace
