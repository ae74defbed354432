// The pointer model on screen elements: press, release, release-over, enter and leave on GUI
// textures, which element is hit, and canvas button clicks.

#include "platform/engine.h"
#include "platform/gui/canvas.h"
#include "platform/gui/legacy.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "support/test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::CanvasButton;
using platform::CanvasRect;
using platform::Component;
using platform::Entity;
using platform::GUITexture;
using platform::InputEvent;
using platform::Vec2;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Pointer reports, in order: "Entity report".
std::vector<std::string> reports;

// Puts the entity's name in front of each report and appends it to the one shared list, so a test
// can check the order of reports across several elements as well as within one.
class PointerRecorder : public Component {
  public:
    void onPointerPress() override { note("press"); }
    void onPointerRelease() override { note("release"); }
    void onPointerReleaseOver() override { note("release over"); }
    void onPointerEnter() override { note("enter"); }
    void onPointerLeave() override { note("leave"); }

  private:
    void note(const char* what) { reports.push_back(entity().name() + " " + what); }
};

// The target of a canvas button's click binding.
class Clicker : public Component {
  public:
    int presses = 0;
    void Press() { ++presses; }
    // The name given here is the second half of the "Clicker.Press" string that the canvas test
    // binds to a button, so the two must change together.
    static void describe(platform::Fields<Clicker>& f) { f.operation("Press", &Clicker::Press); }
};

// Handed to the engine's constructor by the Pointer fixture. The name given for Clicker is the
// first half of the "Clicker.Press" binding.
void registerTestScripts(platform::ComponentRegistry& r) {
    r.add<PointerRecorder>("PointerRecorder");
    r.add<Clicker>("Clicker");
}

// Screen points, top-left origin, y down, on the 960x640 screen.
constexpr Vec2 kCentre{480, 320};
// Lies outside the rects tested against it: x = 40 is left of the GUI texture at 430 and of the
// canvas button at 380.
constexpr Vec2 kFarAway{40, 40};

// Each test builds its elements with button(), then drives the engine through frame(), and reads
// what the recorders wrote to reports. The engine is a member, so each test starts with a fresh
// world.
class Pointer : public ::testing::Test {
  protected:
    // The report list outlives a single test, so it is emptied here; without that, the exact
    // matches would see the reports of the test before. The engine is already built when this body
    // runs, so its construction is not covered by the quiet setting.
    Pointer() : engine(options(), registerTestScripts) {
        reports.clear();
        platform::log::setQuiet(true);
    }
    // Quiet logging is global state, so it is switched back for the tests that follow. The engine
    // member is destroyed after this body, with logging on again.
    ~Pointer() override { platform::log::setQuiet(false); }

    // A GUI texture whose screen rect is [430, 300, 100, 40] (top-left, y down), moved up
    // the screen by `raise` pixels, at depth `z`.
    Entity& button(const std::string& name, float z = 0, float raise = 0) {
        Entity& e = engine.world().createEntity(name);
        // The position is a fraction of the screen with y up, while the inset is in pixels. A
        // raise of 100 adds 100 / 640 = 0.15625 to y, which moves the rect to [430, 200, 100, 40]
        // in top-left terms.
        e.setLocalPosition({0.5f, 0.5f + raise / 640.0f, z});
        e.addComponent<GUITexture>().pixelInset = {-50, -20, 100, 40};
        e.addComponent<PointerRecorder>();
        return e;
    }
    // Only queues the event; nothing is reported until a frame runs.
    void send(InputEvent::Type type, Vec2 at) { engine.input().queue({type, 0, at, {}, false}); }
    // The events of one frame, then the frame.
    void frame(std::initializer_list<std::pair<InputEvent::Type, Vec2>> events) {
        // All events are queued in list order before the single frame runs, so a Move and a Down
        // given together are handled in the same frame.
        for (const auto& [type, at] : events)
            send(type, at);
        engine.runFrame(1.0 / 60);
    }
    static constexpr auto Move = InputEvent::Type::Move;
    static constexpr auto Down = InputEvent::Type::Down;
    static constexpr auto Up = InputEvent::Type::Up;

    platform::Engine engine;

  private:
    // Static because it is called from the constructor's initialiser list, before the fixture is
    // complete.
    static platform::EngineOptions options() {
        platform::EngineOptions o;
        o.contentDir = std::filesystem::path(SNIPER_TEST_FIXTURES) / "minimal";
        return o;
    }
};

// Move and Down share a frame, yet enter must come before press. On the way up, the plain release
// comes before the release over.
TEST_F(Pointer, PressAndReleaseOverTheElement) {
    button("B");
    frame({{Move, kCentre}, {Down, kCentre}});
    EXPECT_THAT(reports, ElementsAre("B enter", "B press"));
    frame({{Up, kCentre}});
    EXPECT_THAT(reports, ElementsAre("B enter", "B press", "B release", "B release over"));
}

// The element that took the press still hears the release after the pointer has gone. Here the
// leave comes first, because the pointer moved off in an earlier frame.
TEST_F(Pointer, PressThenMoveOffAndReleaseElsewhereGivesReleaseWithoutReleaseOver) {
    button("B");
    frame({{Move, kCentre}, {Down, kCentre}});
    frame({{Move, kFarAway}});
    frame({{Up, kFarAway}});
    EXPECT_THAT(reports, ElementsAre("B enter", "B press", "B leave", "B release"));
}

TEST_F(Pointer, ReleaseOffTheElementInOneFrameReportsReleaseBeforeLeave) {
    // The release ends the press that began here; the pointer leaves after it.
    button("B");
    // The next frame holds no Move: the position carried by the Up event is what takes the pointer
    // off the element.
    frame({{Move, kCentre}, {Down, kCentre}});
    frame({{Up, kFarAway}});
    EXPECT_THAT(reports, ElementsAre("B enter", "B press", "B release", "B leave"));
}

TEST_F(Pointer, HoverGivesEnterAndLeaveOnly) {
    button("B");
    frame({{Move, kFarAway}});
    EXPECT_THAT(reports, IsEmpty());
    frame({{Move, kCentre}});
    // The point (490, 325) is still inside [430, 300, 100, 40].
    frame({{Move, kCentre + Vec2(10, 5)}}); // still over it: nothing new
    frame({{Move, kFarAway}});
    EXPECT_THAT(reports, ElementsAre("B enter", "B leave"));
}

TEST_F(Pointer, MovingFromOneElementToAnotherLeavesTheFirstAndEntersTheSecond) {
    button("Low");
    button("High", 0, 100);
    frame({{Move, kCentre}});
    EXPECT_THAT(reports, ElementsAre("Low enter"));
    reports.clear();
    // Screen y runs down, so subtracting 100 gives (480, 220), inside High's raised rect. The
    // match is unordered: leave and enter may come in either order.
    frame({{Move, kCentre - Vec2(0, 100)}});
    EXPECT_THAT(reports, ::testing::UnorderedElementsAre("Low leave", "High enter"));
}

// The press lands on no element, so there is nothing for the release to end. Having the pointer
// over B at that moment is not enough for a release or a release over.
TEST_F(Pointer, ReleaseOfAPressThatBeganElsewhereGivesNothingButEnter) {
    button("B");
    frame({{Move, kFarAway}, {Down, kFarAway}});
    frame({{Move, kCentre}});
    frame({{Up, kCentre}});
    EXPECT_THAT(reports, ElementsAre("B enter"));
}

// Depths of two elements with the same rect, in order of creation, and the name of the one
// expected to take the pointer.
struct Stack {
    float firstZ, secondZ;
    const char* winner;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Stack.
// The first case prints as "z 2 and 1: First".
void PrintTo(const Stack& s, std::ostream* os) {
    *os << "z " << s.firstZ << " and " << s.secondZ << ": " << s.winner;
}

class TopmostElement : public Pointer, public ::testing::WithParamInterface<Stack> {};

TEST_P(TopmostElement, TakesThePointer) {
    button("First", GetParam().firstZ);
    button("Second", GetParam().secondZ);
    frame({{Move, kCentre}, {Down, kCentre}});
    frame({{Up, kCentre}});
    const std::string w = GetParam().winner;
    // The match is exact, so it also fails if the covered element hears anything at all.
    EXPECT_THAT(reports,
                ElementsAre(w + " enter", w + " press", w + " release", w + " release over"));
}

// The larger z wins whichever element was created first, and negative depths follow the same rule:
// 0 beats -1. With equal depths the element created later wins.
INSTANTIATE_TEST_SUITE_P(Cases, TopmostElement,
                         ::testing::Values(Stack{2, 1, "First"}, Stack{1, 2, "Second"},
                                           Stack{-1, 0, "Second"},
                                           Stack{3, 3, "Second"})); // a tie: drawn last

// Covers three ways of being switched off: the texture component, the entity itself, and a parent.
// Child stays active in its own right and is off only through ParentOff. All three lie under the
// pointer, so any of them that still counted would leave a report.
TEST_F(Pointer, DisabledTextureOrInactiveEntityGetsNothing) {
    Entity& disabled = button("Disabled");
    disabled.getComponent<GUITexture>()->setEnabled(false);
    Entity& inactive = button("Inactive", 1);
    inactive.setActive(false);
    Entity& parentOff = engine.world().createEntity("ParentOff");
    button("Child", 2).setParent(&parentOff);
    parentOff.setActive(false);

    frame({{Move, kCentre}, {Down, kCentre}});
    frame({{Up, kCentre}});
    EXPECT_THAT(reports, IsEmpty());
}

TEST_F(Pointer, DisabledTextureLetsTheOneBelowTakeThePointer) {
    button("Below", 0);
    // Above has the larger z and would take the pointer if its texture were enabled.
    button("Above", 1).getComponent<GUITexture>()->setEnabled(false);
    frame({{Move, kCentre}, {Down, kCentre}});
    frame({{Up, kCentre}});
    EXPECT_THAT(reports,
                ElementsAre("Below enter", "Below press", "Below release", "Below release over"));
}

// --- Canvas buttons ---------------------------------------------------------------------------

struct ClickCase {
    // Serves as the printed description and, with its spaces removed, as the test's name, so it
    // must be unique among the cases.
    const char* what;
    Vec2 pressAt, releaseAt;
    bool interactable = true;
    bool buttonActive = true;
    bool buttonEnabled = true;
    // The number of clicks expected. The cases are filled in by position, so a new field belongs
    // at the end, where older cases can leave it to its default.
    int presses = 0;
    bool canvasEnabled = true; // a switched-off canvas is not drawn
};

void PrintTo(const ClickCase& c, std::ostream* os) {
    *os << c.what;
}

class CanvasClicks : public Pointer, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(CanvasClicks, RunTheBindingOnlyForAPressAndReleaseOverAnInteractableButton) {
    const ClickCase c = GetParam();
    // The target is a separate entity from the button, so a click can reach the counter only
    // through the binding.
    Entity& target = engine.world().createEntity("Target");
    Clicker& clicker = target.addComponent<Clicker>();

    Entity& canvas = engine.world().createEntity("Canvas");
    canvas.addComponent<platform::Canvas>().setEnabled(c.canvasEnabled);
    Entity& b = engine.world().createEntity("Button", &canvas);
    CanvasRect& rect = b.addComponent<CanvasRect>();
    rect.size = {200, 80}; // centred: [380, 280, 200, 80]
    CanvasButton& button = b.addComponent<CanvasButton>();
    // The binding names the target entity and a "Type.Operation" string, which matches the names
    // given in registerTestScripts and Clicker::describe.
    button.onClick.push_back({platform::Ref<Entity>(target), "Clicker.Press"});
    button.interactable = c.interactable;
    button.setEnabled(c.buttonEnabled);
    b.setActive(c.buttonActive);

    frame({{Move, c.pressAt}, {Down, c.pressAt}});
    frame({{Move, c.releaseAt}, {Up, c.releaseAt}});
    // A frame without events before counting, so a click that ran late or was repeated would show
    // in the count.
    frame({});
    EXPECT_EQ(clicker.presses, c.presses) << c.what;
}

// The button's rect ends at x = 380 + 200 = 580 and y = 280 + 80 = 360, so (579, 359) is just
// inside its bottom right corner. The last number in most rows is the expected count; only the
// final row goes on to switch the canvas off.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasClicks,
    ::testing::Values(ClickCase{"press and release over it", kCentre, kCentre, true, true, true, 1},
                      ClickCase{"released near its edge", kCentre, {579, 359}, true, true, true, 1},
                      ClickCase{"released off it", kCentre, kFarAway, true, true, true, 0},
                      ClickCase{"pressed off it", kFarAway, kCentre, true, true, true, 0},
                      ClickCase{"not interactable", kCentre, kCentre, false, true, true, 0},
                      ClickCase{"entity inactive", kCentre, kCentre, true, false, true, 0},
                      ClickCase{"button disabled", kCentre, kCentre, true, true, false, 0},
                      ClickCase{"canvas disabled", kCentre, kCentre, true, true, true, 0, false}),
    [](const auto& caseInfo) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "released off
        // it" becomes "releasedoffit".
        std::string name = caseInfo.param.what;
        std::erase(name, ' ');
        return name;
    });

} // namespace

namespace {
// Colliders in the 3D world report like screen elements when the picker finds them under the
// pointer; a GUI texture in front of them takes the reports instead.
TEST(PointerOnColliders, PickedEntityGetsPressAndReleaseOverUnlessAScreenElementCovers) {
    using namespace platform;
    testing_support::TestEngine t;
    struct Counter : Component {
        int presses = 0, releasesOver = 0;
        void onPointerPress() override { ++presses; }
        void onPointerReleaseOver() override { ++releasesOver; }
    };
    Entity& crate = t.entity("Crate");
    auto& counter = crate.addComponent<Counter>();
    // Stands for a ray from the main camera: the crate covers the left half of the screen.
    t.engine.pointer().setWorldPicker([&](Vec2 p) { return p.x < 480 ? &crate : nullptr; });
    t.frames(1);
    t.tap({100, 300});
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.releasesOver, 1);
    // Here x = 700 is in the right half, where the picker returns null, so the count stays at 1.
    t.tap({700, 300});
    EXPECT_EQ(counter.presses, 1);

    Entity& cover = t.entity("Cover");
    // Covers the whole 960x640 screen. The entity has no component that listens for reports, yet
    // it still keeps the press from the crate, whose count stays at 1.
    cover.addComponent<GUITexture>().pixelInset = {0, 0, 960, 640};
    t.frames(1);
    t.tap({100, 300});
    EXPECT_EQ(counter.presses, 1) << "the screen element in front takes the press";
}
} // namespace

namespace {
// Through the real picker: the main camera looks straight at a box ten metres ahead, which
// fills the screen's centre and leaves its corners.
struct ColliderAhead : ::testing::Test {
    struct Counter : platform::Component {
        int presses = 0, enters = 0, leaves = 0;
        void onPointerPress() override { ++presses; }
        void onPointerEnter() override { ++enters; }
        void onPointerLeave() override { ++leaves; }
    };
    // The camera keeps its default pose, so a box at z = 10 lies straight ahead of it.
    ColliderAhead() {
        platform::Entity& eye = t.entity("Eye");
        eye.setTag("MainCamera");
        eye.addComponent<platform::Camera>();
        box.setLocalPosition({0, 0, 10});
        box.addComponent<platform::BoxCollider>();
    }
    // Queues the move only; the caller must run frames for it to take effect.
    void moveTo(platform::Vec2 at) {
        t.engine.input().queue({platform::InputEvent::Type::Move, 0, at, {}, false});
    }
    static constexpr platform::Vec2 kAhead{480, 320}; // the screen's centre
    static constexpr platform::Vec2 kCorner{20, 20};  // the ray misses the box

    // Must be declared before box, whose initialiser creates an entity in this engine; members are
    // initialised in order of declaration.
    testing_support::TestEngine t;
    platform::Entity& box = t.entity("Box");
};

TEST_F(ColliderAhead, TheMainCameraRayFindsTheColliderUnderThePointer) {
    auto& counter = box.addComponent<Counter>();
    t.frames(1);
    t.tap(kAhead);
    EXPECT_EQ(counter.presses, 1);
    t.tap(kCorner);
    EXPECT_EQ(counter.presses, 1);
}

// The pointer's ray is cast only while a collider's entity hears the pointer: a script that
// comes onto the box while the pointer lies over it is entered at once; one on an entity
// without a collider hears nothing of it.
TEST_F(ColliderAhead, AListenerThatComesOntoTheColliderUnderThePointerIsEntered) {
    // Has a listener but no collider, so the ray can never find it.
    auto& aside = t.entity("Aside").addComponent<Counter>();
    moveTo(kAhead);
    // The pointer comes to rest over the box while nothing on the box listens.
    t.frames(3);

    // No further Move is sent, so the enter has to come from the pointer already lying there.
    auto& counter = box.addComponent<Counter>();
    t.frames(2);
    EXPECT_EQ(counter.enters, 1);
    moveTo(kCorner);
    t.frames(1);
    EXPECT_EQ(counter.leaves, 1);
    // The counters only go up, so a sum of zero means that neither report arrived.
    EXPECT_EQ(aside.enters + aside.leaves, 0);
}

// Which registered script types hear the pointer reports: any one of the five makes one.
struct HearsNothing : platform::Component {
    // Overrides something other than a pointer report, which must not be enough to count as
    // hearing the pointer.
    void onFrame() override {}
};
struct HearsPress : platform::Component {
    void onPointerPress() override {}
};
struct HearsRelease : platform::Component {
    void onPointerRelease() override {}
};
struct HearsReleaseOver : platform::Component {
    void onPointerReleaseOver() override {}
};
struct HearsEnter : platform::Component {
    void onPointerEnter() override {}
};
struct HearsLeave : platform::Component {
    void onPointerLeave() override {}
};

// Needs no engine: the flag is read from the registry's entry straight after the type is added.
// Each listening type overrides exactly one report, so a report missed by the detection fails
// under its own name.
TEST(PointerOnColliders, ARegisteredTypeHearsThePointerWhenItOverridesAnyReport) {
    platform::ComponentRegistry r;
    r.add<HearsNothing>("HearsNothing");
    r.add<HearsPress>("HearsPress");
    r.add<HearsRelease>("HearsRelease");
    r.add<HearsReleaseOver>("HearsReleaseOver");
    r.add<HearsEnter>("HearsEnter");
    r.add<HearsLeave>("HearsLeave");
    EXPECT_FALSE(r.find("HearsNothing")->hearsPointer);
    for (const char* name :
         {"HearsPress", "HearsRelease", "HearsReleaseOver", "HearsEnter", "HearsLeave"})
        EXPECT_TRUE(r.find(name)->hearsPointer) << name;
}
} // namespace
