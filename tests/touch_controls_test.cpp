// The rifle rig's touch widgets: their layout on real screens, their scene data, their
// queries over touches in each phase, and the input controller that feeds the view and the
// rifle from them and draws them until the game is over.

#include "core/missionStatusCheck.h"
#include "localisation/ConstantStrings.h"
#include "localisation/LanguageTable.h"
#include "platform/animation/animation.h"
#include "platform/gui/canvas.h"
#include "platform/gui/gui.h"
#include "platform/gui/legacy.h"
#include "platform/gui/picture_fit.h"
#include "platform/gui/screen.h"
#include "platform/physics/character_controller.h"
#include "platform/scene/content.h"
#include "sniper/FPSController.h"
#include "sniper/FPSInputController.h"
#include "sniper/Gun.h"
#include "sniper/GunHanddle.h"
#include "sniper/ScopeControls.h"
#include "sniper/TouchScreenVal.h"
#include "support/language_tables.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;
using game::TouchPosition;
using game::TouchScreenVal;
using testing_support::TestEngine;

// --- Layout ------------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    int width, height;
    TouchPosition position;
    Rect area;     // design pixels
    Rect expected; // on the screen
};

class TouchLayout : public ::testing::TestWithParam<LayoutCase> {
  protected:
    // The screen size outlives a single test, so it is put back to 960 x 640 for the tests that
    // follow.
    void TearDown() override { screen::setSize(960, 640); }
};

// Each area is scaled first and then offset from its anchor. On 960 x 640, Middle puts x at 10 +
// 480 - 50 = 440 and y at 20 + 320 - 25 = 315; Right gives 10 + 960 - 100 = 870. On 1920 x 1080
// the same widget is 200 wide at x = 20, so Right gives 20 + 1920 - 200 = 1740.
TEST_P(TouchLayout, DesignRectangleIsScaledOnceThenAnchored) {
    const LayoutCase& c = GetParam();
    screen::setSize(c.width, c.height);
    TouchScreenVal widget(c.area, c.position);
    EXPECT_EQ(widget.AreaTouch, c.expected);
    EXPECT_EQ(widget.buttonPositionInitial, c.expected.centre());
    // The flag records that the scale has been applied. A widget without width keeps it at 0.
    EXPECT_EQ(widget.resizeFlag, c.area.width != 0 ? 1 : 0);
    // Laying out again only re-anchors: the scale is applied once.
    widget.Initial();
    // The cases at 1920 x 1080 are the ones that can catch a second scaling, since the width would
    // grow from 200 to 400; at 960 x 640 the factor is 1.
    widget.Initial();
    EXPECT_EQ(widget.AreaTouch, c.expected);
}

// The design widget (10, 20, 100, 50); at 1920 x 1080 it becomes (20, 33.75, 200, 100): the
// height follows the horizontal factor.
INSTANTIATE_TEST_SUITE_P(
    Anchors, TouchLayout,
    ::testing::Values(
        LayoutCase{"Top_960", 960, 640, TouchPosition::Top, {10, 20, 100, 50}, {440, 20, 100, 50}},
        LayoutCase{
            "Middle_960", 960, 640, TouchPosition::Middle, {10, 20, 100, 50}, {440, 315, 100, 50}},
        LayoutCase{
            "Bottom_960", 960, 640, TouchPosition::Bottom, {10, 20, 100, 50}, {440, 610, 100, 50}},
        LayoutCase{
            "TopLeft_960", 960, 640, TouchPosition::TopLeft, {10, 20, 100, 50}, {10, 20, 100, 50}},
        LayoutCase{"TopRight_960",
                   960,
                   640,
                   TouchPosition::TopRight,
                   {10, 20, 100, 50},
                   {870, 20, 100, 50}},
        LayoutCase{"MiddleLeft_960",
                   960,
                   640,
                   TouchPosition::MiddleLeft,
                   {10, 20, 100, 50},
                   {10, 315, 100, 50}},
        LayoutCase{"MiddleRight_960",
                   960,
                   640,
                   TouchPosition::MiddleRight,
                   {10, 20, 100, 50},
                   {870, 315, 100, 50}},
        LayoutCase{"BottomLeft_960",
                   960,
                   640,
                   TouchPosition::BottomLeft,
                   {10, 20, 100, 50},
                   {10, 610, 100, 50}},
        LayoutCase{"BottomRight_960",
                   960,
                   640,
                   TouchPosition::BottomRight,
                   {10, 20, 100, 50},
                   {870, 610, 100, 50}},
        LayoutCase{
            "Top_1920", 1920, 1080, TouchPosition::Top, {10, 20, 100, 50}, {880, 33.75f, 200, 100}},
        LayoutCase{"Middle_1920",
                   1920,
                   1080,
                   TouchPosition::Middle,
                   {10, 20, 100, 50},
                   {880, 523.75f, 200, 100}},
        LayoutCase{"Bottom_1920",
                   1920,
                   1080,
                   TouchPosition::Bottom,
                   {10, 20, 100, 50},
                   {880, 1013.75f, 200, 100}},
        LayoutCase{"TopLeft_1920",
                   1920,
                   1080,
                   TouchPosition::TopLeft,
                   {10, 20, 100, 50},
                   {20, 33.75f, 200, 100}},
        LayoutCase{"TopRight_1920",
                   1920,
                   1080,
                   TouchPosition::TopRight,
                   {10, 20, 100, 50},
                   {1740, 33.75f, 200, 100}},
        LayoutCase{"MiddleLeft_1920",
                   1920,
                   1080,
                   TouchPosition::MiddleLeft,
                   {10, 20, 100, 50},
                   {20, 523.75f, 200, 100}},
        LayoutCase{"MiddleRight_1920",
                   1920,
                   1080,
                   TouchPosition::MiddleRight,
                   {10, 20, 100, 50},
                   {1740, 523.75f, 200, 100}},
        LayoutCase{"BottomLeft_1920",
                   1920,
                   1080,
                   TouchPosition::BottomLeft,
                   {10, 20, 100, 50},
                   {20, 1013.75f, 200, 100}},
        LayoutCase{"BottomRight_1920",
                   1920,
                   1080,
                   TouchPosition::BottomRight,
                   {10, 20, 100, 50},
                   {1740, 1013.75f, 200, 100}},
        // Halves of an odd screen are whole pixels; a widget of no width is never scaled.
        LayoutCase{"Middle_odd_screen_no_width",
                   1001,
                   701,
                   TouchPosition::Middle,
                   {0, 0, 0, 30},
                   {500, 335, 0, 30}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- Scene data --------------------------------------------------------------------------------

// Pictures named "touch.*" exist; references are not used by widgets.
struct PictureContext final : FieldContext {
    // Throws with the line of the value, so a widget that asked for an entity would fail the test
    // visibly.
    Entity& resolveEntity(const Value& path) override {
        throw FieldError("no entities here", path.line);
    }
    void checkAsset(std::string_view kind, const Value& id) override {
        // rfind with position 0 matches only at the very start, which makes it a prefix test. The
        // id goes into the message because the bad-data test looks for "flag.0" there.
        if (kind != "picture" || id.scalar.rfind("touch.", 0) != 0)
            throw FieldError("no " + std::string(kind) + " \"" + id.scalar + "\"", id.line);
    }
    void checkTemplate(const Value&) override {}
};

// Decodes into a default widget, so fields missing from the text keep their defaults. The context
// is only needed during the call, and the widget is returned by value.
TouchScreenVal decoded(const std::string& yaml) {
    const Value doc = parseYaml(yaml, "test.yaml");
    const Value* widget = doc.find("touchAim");
    // A mistake in the test's own text is a logic_error, which the FieldError handler of the
    // bad-data test does not swallow.
    if (!widget)
        throw std::logic_error("no touchAim in the test text");
    PictureContext ctx;
    TouchScreenVal out;
    game::decode(*widget, out, ctx);
    return out;
}

TEST(TouchSceneData, AMapSetsTheWidgetAndLaysItOut) {
    // Decoding also lays the widget out, so the screen size has to be set first.
    screen::setSize(960, 640);
    const TouchScreenVal w = decoded("touchAim: {Position: BottomLeft, ButtonArea: [580, -40, "
                                     "340, 340], ImgBG: touch.pad, ImgButton: touch.knob}\n");
    EXPECT_EQ(w.Position, TouchPosition::BottomLeft);
    // The bottom anchor adds the screen height less the widget's: -40 + 640 - 340 = 260.
    EXPECT_EQ(w.AreaTouch, (Rect{580, 260, 340, 340}));
    EXPECT_EQ(w.resizeFlag, 1);
    EXPECT_EQ(w.ImgBG.id, "touch.pad");
    EXPECT_EQ(w.ImgButton.id, "touch.knob");
    // Left out: the default anchor, no pictures.
    const TouchScreenVal bare = decoded("touchAim: {ButtonArea: [0, 0, 100, 100]}\n");
    EXPECT_EQ(bare.Position, TouchPosition::Middle);
    // Centred on both axes: 480 - 50 = 430 and 320 - 50 = 270.
    EXPECT_EQ(bare.AreaTouch, (Rect{430, 270, 100, 100}));
    EXPECT_TRUE(bare.ImgBG.empty());
}

TEST(TouchSceneData, BadDataIsReportedWithTheFieldAndLine) {
    struct Case {
        const char* yaml;
        // Words the message has to contain. For a wrong anchor or an unknown field that includes a
        // valid name, so the author of the data sees what is accepted.
        std::vector<std::string> mentions;
    };
    for (const Case& c : {
             Case{"touchAim: {Position: Left}\n", {"Position", "BottomLeft"}},
             Case{"touchAim: {ButtonArea: [1, 2]}\n", {"ButtonArea", "rectangle"}},
             Case{"touchAim: {ImgBG: flag.0}\n", {"ImgBG", "flag.0"}},
             Case{"touchAim: {Size: [1, 2]}\n", {"Size", "ButtonArea"}},
             Case{"touchAim: 3\n", {"touch widget"}},
         }) {
        // Only a FieldError counts as a proper report. Text that decodes without one reaches the
        // failure line, and any other exception leaves the test.
        try {
            decoded(c.yaml);
            ADD_FAILURE() << "accepted: " << c.yaml;
        } catch (const FieldError& e) {
            EXPECT_EQ(e.line(), 1) << c.yaml;
            for (const std::string& word : c.mentions)
                EXPECT_NE(std::string(e.what()).find(word), std::string::npos)
                    << c.yaml << " gave: " << e.what();
        }
    }
}

// --- Queries -----------------------------------------------------------------------------------

class TouchQueries : public ::testing::Test {
  protected:
    TouchQueries() : t(960, 640, testing_support::fixture("rifle")) {}

    // One frame with these pointer events, at points from the top left, y down.
    void frame(std::vector<InputEvent> events = {}) {
        // The events are this function's own copies, so moving them out leaves a caller's step
        // table intact. All of them are queued before the one frame that takes them in, and the
        // queries made afterwards see that frame's phases.
        for (InputEvent& e : events)
            t.engine.input().queue(std::move(e));
        t.frames(1);
    }
    static InputEvent down(Vec2 at, int id = 0) { return {InputEvent::Type::Down, id, at}; }
    static InputEvent move(Vec2 at, int id = 0) { return {InputEvent::Type::Move, id, at}; }
    static InputEvent up(Vec2 at, int id = 0) { return {InputEvent::Type::Up, id, at}; }

    // Declared before the widget, so the engine is built before the widget lays itself out and
    // outlives it.
    TestEngine t;
    TouchScreenVal widget{{100, 100, 200, 200}, TouchPosition::TopLeft};
};

// A press is reported while a finger inside has just come down or rests, not while it moves; a
// release only in the frame it lifts inside. The area runs from 100 to 300 with its edges
// included, so a touch at 300 counts and one at 300.5 does not.
TEST_F(TouchQueries, PressHoldsWhileTheFingerIsStillAndReleaseReportsTheEnd) {
    struct Step {
        const char* what;
        std::vector<InputEvent> events;
        bool press, release;
    };
    const std::vector<Step> steps{
        {"finger down inside", {down({150, 150})}, true, false},
        {"held still", {}, true, false},
        {"moving", {move({160, 150})}, false, false},
        {"still again", {}, true, false},
        {"lifted inside", {up({160, 150})}, false, true},
        {"gone", {}, false, false},
        {"down on the far edge", {down({300, 300})}, true, false},
        {"lifted", {up({300, 300})}, false, true},
        {"down just outside", {down({300.5f, 150})}, false, false},
        {"lifted outside", {up({300.5f, 150})}, false, false},
    };
    for (const Step& s : steps) {
        frame(s.events);
        EXPECT_EQ(widget.OnTouchPress(), s.press) << s.what;
        EXPECT_EQ(widget.OnTouchRelease(), s.release) << s.what;
    }
}

TEST_F(TouchQueries, MovingFingerClearsThePressedLook) {
    frame({down({150, 150})});
    ASSERT_TRUE(widget.OnTouchPress());
    EXPECT_TRUE(widget.IsPressed);
    frame({move({170, 150})});
    // Called only for its effect on IsPressed. The flag is updated by the query and not by the
    // frame, so without this call it would keep its old value.
    widget.OnTouchPress();
    EXPECT_FALSE(widget.IsPressed);
}

// With fixdrag the reference moves half the way to the finger after each query. From (150, 150)
// with the finger at (190, 130) it goes to (170, 140), then (180, 135), so the delta halves each
// frame: (40, -20), (20, -10), (10, -5). Without fixdrag it stays where the touch began and the
// delta stays the same.
TEST_F(TouchQueries, DragReportsTheDeltaFromAReferenceThatFollowsHalfway) {
    struct Case {
        bool fixdrag;
        std::vector<Vec2> deltas; // began, moved by (40, -20), then held still three frames
    };
    for (const Case& c : {Case{true, {{0, 0}, {40, -20}, {20, -10}, {10, -5}, {5, -2.5f}}},
                          Case{false, {{0, 0}, {40, -20}, {40, -20}, {40, -20}, {40, -20}}}}) {
        // A new widget for each case, because the reference point and the knob position are kept
        // between queries.
        TouchScreenVal pad({100, 100, 200, 200}, TouchPosition::TopLeft);
        const std::vector<std::vector<InputEvent>> frames{
            {down({150, 150})}, {move({190, 130})}, {}, {}, {}};
        for (std::size_t i = 0; i < frames.size(); ++i) {
            frame(frames[i]);
            EXPECT_EQ(pad.OnDragDirection(c.fixdrag), c.deltas[i])
                << "fixdrag " << c.fixdrag << ", frame " << i;
            EXPECT_TRUE(pad.IsPressed);
        }
        EXPECT_EQ(pad.buttonPosition, Vec2(190, 130)) << "the knob follows the finger";
        frame({up({190, 130})});
        // The lifted finger is still present as an ended touch in the frame before. This empty
        // frame removes it, and the query then finds no touch and sends the knob back to rest.
        frame();
        EXPECT_EQ(pad.OnDragDirection(c.fixdrag), Vec2(0));
        EXPECT_EQ(pad.buttonPosition, pad.buttonPositionInitial) << "back to rest";
    }
}

TEST_F(TouchQueries, DragThatEntersFromOutsideIsMeasuredFromTheLastReference) {
    frame({down({200, 200})});
    // The query is what stores the reference; a touch that nobody asks about leaves no trace in
    // the widget.
    widget.OnDragDirection(true); // the reference is now (200, 200)
    frame({up({200, 200})});
    frame();
    frame({down({50, 150})});
    EXPECT_EQ(widget.OnDragDirection(true), Vec2(0)) << "outside";
    frame({move({150, 150})});
    // The finger entered while moving, so no new reference was set and the old one still applies:
    // (150, 150) - (200, 200) = (-50, -50).
    EXPECT_EQ(widget.OnDragDirection(true), Vec2(-50, -50)) << "no began phase inside";
}

// The widget has one reference point, which every finger is measured from.
TEST_F(TouchQueries, DirectionSumsEveryFingerFromTheReferenceYUpAndNormalised) {
    struct Step {
        const char* what;
        std::vector<InputEvent> events;
        Vec2 direction;
    };
    // The offsets are summed, y is turned upwards and the result is brought to length 1: (30, 40)
    // has length 50 and gives (0.6, -0.8). In the third step the first finger is still measured
    // from the old reference, because the second one replaces it only when its turn comes. A frame
    // later the first finger is at (-20, 40) from the new reference, with length 44.72.
    const std::vector<Step> steps{
        {"first finger begins: the reference", {down({150, 150}, 0)}, {0, 0}},
        {"it moves (30, 40) down-right", {move({180, 190}, 0)}, {0.6f, -0.8f}},
        {"a second finger begins: the new reference", {down({200, 150}, 1)}, {0.6f, -0.8f}},
        {"both held: (-20, 40) + (0, 0)", {}, {-0.447214f, -0.894427f}},
        {"both on the reference: no direction", {move({200, 150}, 0)}, {0, 0}},
    };
    for (const Step& s : steps) {
        frame(s.events);
        const Vec2 d = widget.OnTouchDirection(false);
        EXPECT_NEAR(d.x, s.direction.x, 1e-5f) << s.what;
        EXPECT_NEAR(d.y, s.direction.y, 1e-5f) << s.what;
    }
}

// --- The input controller on the rig -----------------------------------------------------------

class TouchRig : public ::testing::Test {
  protected:
    TouchRig() : t(960, 640, testing_support::fixture("rifle")) {}

    // Builds a small rifle rig in code: camera, rifle with its animation, motor, view and input
    // controller. The root stays inactive until every field is set, so that nothing on it starts
    // with half its data. The last frame lets the components run once before a test looks at them.
    void SetUp() override {
        // A static flag shared by all tests in the program, so it is reset before each test and
        // again in TearDown, whatever the test did with it.
        game::missionStatusCheck::gameOver = false;
        root = &t.entity("FPSRig");
        root->setActive(false);
        Entity& eye = t.entity("MainCamera", root);
        camera = &eye.addComponent<Camera>();
        Entity& rifle = t.entity("Rifle", root);
        t.entity("Model", &rifle);
        auto& anim = rifle.addComponent<Animation>();
        anim.clips = "clips/rifle.yaml";
        anim.clip = "Idle";
        gun = &rifle.addComponent<game::Gun>();
        gun->Bullets = {"prefabs/bullet.yaml"};
        // Bullets are counted as entities still in the world, so one that expired during a test
        // would hide a shot.
        gun->LifeTimeBullet = 60; // every shot stays countable
        motor = &root->addComponent<CharacterMotor>();
        view = &root->addComponent<game::FPSController>();
        root->addComponent<game::GunHanddle>().FPScamera = camera;
        input = &root->addComponent<game::FPSInputController>();
        // The rig's layout; the scene's anchor of aim, fire and zoom is overridden.
        input->touchAim = TouchScreenVal({580, -40, 340, 340}, TouchPosition::Middle);
        input->touchAim.ImgBG = {"touch.pad"};
        input->touchAim.ImgButton = {"touch.knob"};
        input->touchShoot = TouchScreenVal({40, -50, 170, 170}, TouchPosition::Top);
        input->touchShoot.ImgBG = {"touch.pad"};
        input->touchZoom = TouchScreenVal({230, -240, 130, 130}, TouchPosition::TopRight);
        input->touchZoom.ImgBG = {"touch.pad"};
        input->touchMove = TouchScreenVal({40, -40, 240, 240}, TouchPosition::BottomRight);
        input->touchMove.ImgBG = {"touch.pad"};
        input->touchJump = TouchScreenVal({-40, -220, 120, 120}, TouchPosition::BottomRight);
        input->touchJump.ImgBG = {"touch.pad"};
        root->setActive(true);
        t.frames(1);
    }
    void TearDown() override { game::missionStatusCheck::gameOver = false; }

    void send(InputEvent e) { t.engine.input().queue(std::move(e)); }
    int bullets() { return static_cast<int>(t.engine.world().findWithTag("TestBullet").size()); }
    // The pointers refer to elements of the GUI's current frame, so the tests ask again after
    // running frames instead of keeping them. A widget may draw several elements under one name,
    // and they come back in drawing order.
    std::vector<const GuiElement*> drawnNamed(const std::string& name) {
        std::vector<const GuiElement*> out;
        for (const GuiElement& g : t.engine.gui().frame())
            if (g.name == name)
                out.push_back(&g);
        return out;
    }

    // Centres of the rig's widgets once anchored BottomLeft at 960 x 640.
    static inline const Vec2 kShoot{125, 505};
    // The middle of the anchored area: y is -240 + 640 - 130 = 270, and half of 130 added to (230,
    // 270) gives (295, 335).
    static inline const Vec2 kZoom{295, 335};
    // The area begins at (580, 260) and is 340 on each side, so its middle lies 170 further along
    // both axes.
    static inline const Vec2 kAim{750, 430};

    TestEngine t;
    Entity* root = nullptr;
    Camera* camera = nullptr;
    CharacterMotor* motor = nullptr;
    game::FPSController* view = nullptr;
    game::Gun* gun = nullptr;
    game::FPSInputController* input = nullptr;
};

TEST_F(TouchRig, AimFireAndZoomAreAnchoredBottomLeftAndDrawnUnderTheirNames) {
    t.frames(1); // the knob's rest follows the new anchor from the next query on
    EXPECT_EQ(t.engine.clock().targetFrameRate(), 60) << "the rig asks for 60 frames a second";
    EXPECT_EQ(input->touchAim.AreaTouch, (Rect{580, 260, 340, 340}));
    EXPECT_EQ(input->touchShoot.AreaTouch, (Rect{40, 420, 170, 170}));
    EXPECT_EQ(input->touchZoom.AreaTouch, (Rect{230, 270, 130, 130}));
    EXPECT_EQ(input->touchMove.Position, TouchPosition::BottomRight) << "left as the scene says";

    const auto aim = drawnNamed("touchAim");
    ASSERT_EQ(aim.size(), 2u) << "pad and knob";
    EXPECT_EQ(aim[0]->rect, (Rect{580, 260, 340, 340}));
    // The resting knob is 170 wide, so it begins 85 before the pad's centre (750, 430) on both
    // axes.
    EXPECT_EQ(aim[1]->rect, (Rect{665, 345, 170, 170})); // half the pad, at its centre
    ASSERT_EQ(drawnNamed("touchShoot").size(), 1u);
    EXPECT_EQ(drawnNamed("touchShoot")[0]->rect, (Rect{40, 420, 170, 170}));
    ASSERT_EQ(drawnNamed("touchZoom").size(), 1u);
    // The move and jump widgets are never drawn.
    std::set<std::string> names;
    // Selects by picture and not by name, so a move or jump widget would be noticed under whatever
    // name it was drawn.
    for (const GuiElement& g : t.engine.gui().frame())
        if (g.picture == "touch.pad" || g.picture == "touch.knob")
            names.insert(g.name);
    EXPECT_EQ(names, (std::set<std::string>{"touchAim", "touchShoot", "touchZoom"}));
}

TEST_F(TouchRig, StillFingerOnFireShootsEachTimeTheRifleIsReadyAMovingOneDoesNot) {
    t.frames(15); // past the fire-rate gate
    send({InputEvent::Type::Down, 0, kShoot});
    std::vector<double> shots;
    for (int i = 0; i < 240; ++i) {
        // A shot is recognised by the bullet count rising during the frame, and its game time is
        // noted.
        const int before = bullets();
        t.frames(1);
        if (bullets() > before)
            shots.push_back(t.engine.clock().gameTime());
    }
    // 240 frames are about 4 s. With roughly 1.7 s from one shot to the next they fall near 0, 1.7
    // and 3.4 s, and a fourth would come too late.
    ASSERT_EQ(shots.size(), 3u) << "at once, then after each cooldown and bolt";
    for (std::size_t i = 1; i < shots.size(); ++i) {
        // The gap is the 0.8 s cooldown plus the 0.9 s bolt. Up to five frames on top are allowed,
        // since each stage can end only on a frame.
        EXPECT_GT(shots[i] - shots[i - 1], 0.8 + 0.9);
        EXPECT_LT(shots[i] - shots[i - 1], 0.8 + 0.9 + 5.0 / 60);
    }

    // Sliding the finger about keeps it from firing, though the rifle is ready.
    for (int i = 0; i < 150; ++i) {
        // Alternates between 3 pixels left and right of the centre, so the finger is moving in
        // every frame yet stays well inside the button.
        send({InputEvent::Type::Move, 0, kShoot + Vec2(i % 2 ? 3.0f : -3.0f, 0)});
        t.frames(1);
    }
    // The 150 frames of sliding last 2.5 s, longer than cooldown and bolt together. This check
    // proves that it was the movement, not an unready rifle, that held the fire.
    ASSERT_EQ(gun->gunState, game::Gun::kReady);
    EXPECT_EQ(bullets(), 3);
    // No events are sent, so the finger comes to rest and counts as a press again.
    t.frames(2);
    EXPECT_EQ(bullets(), 4) << "resting again fires";
}

// The change comes with the release, not with the press, and only if the finger lifts inside the
// area. The zoom widget spans x from 230 to 360, so (400, 325) is outside and the last release
// changes nothing.
TEST_F(TouchRig, ZoomTogglesWhenTheTouchEndsOnTheWidget) {
    struct Step {
        const char* what;
        InputEvent::Type type;
        Vec2 at;
        bool zoomingAfter;
    };
    for (const Step& s : {
             Step{"pressed", InputEvent::Type::Down, kZoom, false},
             Step{"lifted", InputEvent::Type::Up, kZoom, true},
             Step{"pressed again", InputEvent::Type::Down, kZoom, true},
             Step{"lifted again", InputEvent::Type::Up, kZoom, false},
             Step{"pressed once more", InputEvent::Type::Down, kZoom, false},
             Step{"slid off", InputEvent::Type::Move, {400, 325}, false},
             Step{"lifted off the widget", InputEvent::Type::Up, {400, 325}, false},
         }) {
        send({s.type, 0, s.at});
        t.frames(1);
        EXPECT_EQ(gun->Zooming, s.zoomingAfter) << s.what;
    }
}

TEST_F(TouchRig, AimDragTurnsTheViewAndDecaysWhenTheFingerStops) {
    // The first touch only sets the reference, so there is no movement to pass on yet.
    send({InputEvent::Type::Down, 0, kAim});
    t.frames(1);
    EXPECT_EQ(view->mouseDirection, Vec2(0));
    send({InputEvent::Type::Move, 0, kAim + Vec2(40, -20)}); // right and up the screen
    t.frames(1);
    // The drag (40, -20) becomes (40 x 0.05, 20 x 0.05). The sign of y is turned because the
    // screen counts downwards while looking up is positive.
    EXPECT_EQ(view->mouseDirection, Vec2(2, 1)); // (dx, -dy) x 0.05
    t.frames(1);
    // The finger rests, but the reference has moved half the way to it. The remaining drag is (20,
    // -10), which halves the view's input as well.
    EXPECT_EQ(view->mouseDirection, Vec2(1, 0.5f));
    const auto knob = drawnNamed("touchAim");
    ASSERT_EQ(knob.size(), 2u);
    // The finger is at (790, 410). The pressed knob is 170 x 1.5 = 255 wide and is centred there,
    // hence the 127.5 on each side.
    EXPECT_EQ(knob[1]->rect, (Rect{790 - 127.5f, 410 - 127.5f, 255, 255}))
        << "pressed: half again as big, under the finger";
    // Gives the view time to turn the shrinking input into rotation; only the signs are checked,
    // not the amounts.
    t.frames(20);
    EXPECT_GT(view->rotationXtemp, 0) << "turned right";
    EXPECT_GT(view->rotationYtemp, 0) << "looked up";
}

// The flag follows the state of the named "Jump" button in both directions: the key events carry
// the name and whether it is down, and their position is left empty.
TEST_F(TouchRig, JumpButtonHoldsTheMotorsJumpFlag) {
    send({InputEvent::Type::Key, 0, {}, "Jump", true});
    t.frames(1);
    EXPECT_TRUE(motor->inputJump);
    send({InputEvent::Type::Key, 0, {}, "Jump", false});
    t.frames(1);
    EXPECT_FALSE(motor->inputJump);
}

TEST_F(TouchRig, GameOverStopsDrawingButNotTheQueries) {
    ASSERT_FALSE(drawnNamed("touchShoot").empty());
    // Set in the middle of a running rig, as a mission would. One frame is enough for the three
    // drawn widgets to disappear.
    game::missionStatusCheck::gameOver = true;
    t.frames(1);
    EXPECT_TRUE(drawnNamed("touchAim").empty());
    EXPECT_TRUE(drawnNamed("touchShoot").empty());
    EXPECT_TRUE(drawnNamed("touchZoom").empty());
    // Lets the rifle get past its fire-rate gate, so the shot below cannot be missing for that
    // reason.
    t.frames(15);
    send({InputEvent::Type::Down, 0, kShoot});
    t.frames(1);
    EXPECT_EQ(bullets(), 1) << "the rifle is switched off by the mission logic, not here";
}

// --- The scope's own widgets -------------------------------------------------------------------

class ScopeRig : public TouchRig {
  protected:
    // Extends the rig with three zoom levels and the scope's own buttons. The base set-up has to
    // come first, since it creates the gun and the root used here. The extra frame lets the new
    // component run before the test begins.
    void SetUp() override {
        TouchRig::SetUp();
        gun->ZoomFOVLists = {12, 6, 3};
        scope = &root->addComponent<game::ScopeControls>();
        scope->touchZoomOut = TouchScreenVal({92, 20, 72, 72}, TouchPosition::TopLeft);
        scope->touchZoomOut.ImgBG = {"touch.pad"};
        scope->touchZoomIn = TouchScreenVal({170, 20, 72, 72}, TouchPosition::TopLeft);
        scope->touchZoomIn.ImgBG = {"touch.pad"};
        scope->touchHoldBreath = TouchScreenVal({248, 20, 72, 72}, TouchPosition::TopLeft);
        scope->touchHoldBreath.ImgBG = {"touch.pad"};
        t.frames(1);
    }
    // Press and release go into separate frames, so the widget sees the touch begin and then end.
    // Both in one frame would not show it the two phases one after the other.
    void tap(Vec2 at) {
        send({InputEvent::Type::Down, 0, at});
        t.frames(1);
        send({InputEvent::Type::Up, 0, at});
        t.frames(1);
    }
    void key(const char* name, bool down) {
        send({InputEvent::Type::Key, 0, {}, name, down});
        t.frames(1);
    }
    // True only if all three buttons are drawn. False means at least one is missing, not that all
    // are gone, so the game-over check looks a button up by name instead.
    bool scopeButtonsDrawn() {
        return !drawnNamed("touchZoomIn").empty() && !drawnNamed("touchZoomOut").empty() &&
               !drawnNamed("touchHoldBreath").empty();
    }

    // Centres of the 72-pixel buttons. Anchored TopLeft at 960 x 640 they keep their design
    // position, so this one is (92 + 36, 20 + 36).
    static inline const Vec2 kZoomOut{128, 56};
    static inline const Vec2 kZoomIn{206, 56};
    static inline const Vec2 kBreath{284, 56};
    game::ScopeControls* scope = nullptr;
};

TEST_F(ScopeRig, ZoomStepsThroughTheLevelsOnlyWhileTheScopeIsUp) {
    // Tries touch and key before the scope is raised; neither may change the level.
    tap(kZoomIn);
    key("ZoomIn", true);
    key("ZoomIn", false);
    EXPECT_EQ(gun->IndexZoom, 0) << "out of the scope its buttons are not there";
    EXPECT_FALSE(scopeButtonsDrawn());

    // Calls the gun's toggle directly, so this test does not depend on the zoom widget.
    gun->Zoom();
    t.frames(1);
    EXPECT_TRUE(scopeButtonsDrawn());
    struct Step {
        const char* what;
        std::function<void()> act;
        int indexAfter;
    };
    // The steps build on each other, each starting from the index the one before left. With three
    // levels the index stays within 0 to 2, so a third zoom in remains at 2. A held key acts once,
    // when it goes down.
    for (const Step& s : std::initializer_list<Step>{
             {"zoom in", [&] { tap(kZoomIn); }, 1},
             {"zoom in again", [&] { tap(kZoomIn); }, 2},
             {"past the last level", [&] { tap(kZoomIn); }, 2},
             {"zoom out", [&] { tap(kZoomOut); }, 1},
             {"the key for zoom out", [&] { key("ZoomOut", true); }, 0},
             {"held, it steps once", [&] { t.frames(5); }, 0},
             {"let go", [&] { key("ZoomOut", false); }, 0},
             {"the key for zoom in", [&] { key("ZoomIn", true); }, 1},
         }) {
        s.act();
        EXPECT_EQ(gun->IndexZoom, s.indexAfter) << s.what;
    }
    // The field of view moves towards its level over several frames. After the last step the index
    // is 1, which selects 6 from {12, 6, 3}.
    t.frames(60);
    EXPECT_NEAR(camera->fieldOfView, 6, 0.1) << "the view follows the level";

    game::missionStatusCheck::gameOver = true;
    t.frames(1);
    EXPECT_TRUE(drawnNamed("touchZoomIn").empty()) << "gone with the other widgets";
}

// The target is 0 while the breath is held and 1 otherwise, and breathHolderVal moves towards it
// over the following frames. The target can therefore be checked after one frame, the value itself
// only after some time.
TEST_F(ScopeRig, AFingerOnTheBreathButtonStillsTheSwayUntilItLetsGo) {
    gun->Zoom();
    t.frames(1);
    send({InputEvent::Type::Down, 1, kBreath});
    t.frames(1);
    EXPECT_EQ(view->breathHolderValtarget, 0);
    // The new point is still inside the button, which reaches 36 pixels from its centre. Unlike
    // the fire button, this one must accept a moving finger too.
    send({InputEvent::Type::Move, 1, kBreath + Vec2(6, 4)});
    t.frames(30);
    EXPECT_EQ(view->breathHolderValtarget, 0) << "a finger that shifts still holds it";
    EXPECT_LT(view->breathHolderVal, 0.05f) << "the sway fades to nothing";
    send({InputEvent::Type::Up, 1, kBreath + Vec2(6, 4)});
    t.frames(1);
    EXPECT_EQ(view->breathHolderValtarget, 1);

    key("HoldBreath", true);
    EXPECT_EQ(view->breathHolderValtarget, 0) << "the key does it too";
    // The second toggle lowers the scope while the key is still down, so the target returns to 1
    // because of the scope and not because of a release.
    gun->Zoom();
    t.frames(1);
    EXPECT_EQ(view->breathHolderValtarget, 1) << "leaving the scope lets the breath go";
    key("HoldBreath", false);
}

// --- The rig's widgets on real screens ---------------------------------------------------------

// Mission 5 with the rig as the prefab lays it out, at 3:2, 4:3, 16:9 and 21:9: aim, fire and
// zoom lie on the screen and never overlap, and the scope's mask reaches every edge.
struct ScreenCase {
    const char* name;
    int width, height;
};

// Runs against the real game content, not the fixture. The language tables are installed once for
// the whole suite, before its first test loads a level, and removed after the last one.
class TouchRigOnScreens : public ::testing::TestWithParam<ScreenCase> {
  protected:
    static void SetUpTestSuite() {
        tables_ = std::make_unique<testing_support::InstalledLanguageTables>();
    }
    static void TearDownTestSuite() { tables_.reset(); }
    void TearDown() override { game::missionStatusCheck::gameOver = false; }
    static inline std::unique_ptr<testing_support::InstalledLanguageTables> tables_;
};

// The comparisons are strict, so rectangles that merely share an edge do not count as overlapping:
// one ending at x = 100 and another beginning there are apart.
bool intersect(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST_P(TouchRigOnScreens, WidgetsStayApartAndTheScopeMaskReachesTheEdges) {
    const ScreenCase& c = GetParam();
    game::missionStatusCheck::gameOver = false;
    TestEngine t(c.width, c.height, SNIPER_CONTENT_DIR);
    t.engine.scenes().requestLoad(5);
    // requestLoad only asks for the level; these frames carry out the load and let its components
    // lay themselves out.
    t.frames(2);
    Entity* rig = t.engine.world().findByName("FPSRig");
    ASSERT_NE(rig, nullptr);
    const auto* input = rig->getComponent<game::FPSInputController>();
    ASSERT_NE(input, nullptr);
    const Rect screenRect{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
    const auto* scopeControls = rig->getComponent<game::ScopeControls>();
    ASSERT_NE(scopeControls, nullptr);
    // Holds copies of the laid-out areas next to the names the widgets are drawn under. The names
    // serve the failure messages and, further down, the search in the drawn frame.
    const std::vector<std::pair<const char*, Rect>> widgets{
        {"touchAim", input->touchAim.AreaTouch},
        {"touchShoot", input->touchShoot.AreaTouch},
        {"touchZoom", input->touchZoom.AreaTouch},
        {"touchZoomIn", scopeControls->touchZoomIn.AreaTouch},
        {"touchZoomOut", scopeControls->touchZoomOut.AreaTouch},
        {"touchHoldBreath", scopeControls->touchHoldBreath.AreaTouch}};
    // The level's pause button and clock at the top stay clear of them too.
    const Entity* pause = t.engine.world().findByName("PauseButton");
    ASSERT_NE(pause, nullptr);
    const Rect pauseRect = pause->getComponent<GUITexture>()->screenRect();
    const Entity* clock = t.engine.world().findByName("TimeText");
    ASSERT_NE(clock, nullptr);
    const Rect clockRect = clock->getComponent<CanvasRect>()->screenRect();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const auto& [name, r] = widgets[i];
        EXPECT_FALSE(intersect(r, pauseRect)) << name << " and the pause button";
        EXPECT_FALSE(intersect(r, clockRect)) << name << " and the clock";
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.width, screenRect.width) << name;
        EXPECT_LE(r.y + r.height, screenRect.height) << name;
        // Starts after i, so each pair is compared once and no widget with itself.
        for (std::size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(intersect(r, widgets[j].second)) << name << " and " << widgets[j].first;
    }

    // The gun sits below the rig's root, so the search has to include the children.
    game::Gun* gun = rig->getComponentInChildren<game::Gun>();
    ASSERT_NE(gun, nullptr);
    gun->Zoom();
    t.frames(1);
    const GuiElement* scope = t.engine.gui().findByName("Gun.CrosshairZoom");
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->fit, PictureFit::Mask) << "its black is carried out to every edge";
    // Equal sides show that the round view is not stretched, although none of the tested screens
    // is square.
    EXPECT_FLOAT_EQ(scope->drawn.width, scope->drawn.height) << "the view through it is round";
    EXPECT_NEAR(scope->drawn.centre().x, static_cast<float>(c.width) / 2.0f, 1e-3);
    EXPECT_NEAR(scope->drawn.centre().y, static_cast<float>(c.height) / 2.0f, 1e-3);
    // Its black lies under every widget and under the level's clock.
    const auto& frame = t.engine.gui().frame();
    // Gives the element's place in the drawing order, where a later one lies on top. A name that
    // is not found gives the size of the frame, which is greater than any real place.
    const auto at = [&](const std::string& name) {
        const auto it = std::find_if(frame.begin(), frame.end(),
                                     [&](const GuiElement& g) { return g.name == name; });
        return it - frame.begin();
    };
    const auto mask = at("Gun.CrosshairZoom");
    for (const auto& [name, r] : widgets) {
        // Must come before the comparison with the mask: the place given for a widget that is not
        // drawn would otherwise pass as lying above it.
        ASSERT_LT(at(name), static_cast<long>(frame.size())) << name << " not drawn";
        EXPECT_GT(at(name), mask) << name;
    }
    EXPECT_GT(at("TimeText"), mask);
    EXPECT_GT(at("PauseButton"), mask);
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchRigOnScreens,
                         ::testing::Values(ScreenCase{"Ref960x640", 960, 640},
                                           ScreenCase{"FourThree", 1024, 768},
                                           ScreenCase{"SixteenNine", 1920, 1080},
                                           ScreenCase{"TwentyOneNine", 2560, 1080}));

} // namespace
