// Touch gestures: the states each one reports for a sequence of touches, the pan's movement in
// its entity's coordinates, and touches routed by the engine to the gestures above the
// collider they begin on.

#include "platform/gestures.h"
#include "platform/gui/legacy.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/world.h"
#include "support/named_cases.h"
#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::GestureState;
using platform::Vec2;
using platform::Vec3;

enum class Kind { Tap, Press, Release, Pan };

// One step fed to a gesture: a touch begins, moves or ends (at a real time), an update, the
// next frame's settling, or a cancel.
struct Step {
    enum Op { Begin, Move, End, Update, Settle, Cancel } op;
    int id = 0;
    Vec2 at{0};
    double time = 0;
};
Step begin(int id, float x, double t = 0) {
    return {Step::Begin, id, {x, 0}, t};
}
Step move(int id, float x) {
    return {Step::Move, id, {x, 0}, 0};
}
Step end(int id, float x, double t = 0) {
    return {Step::End, id, {x, 0}, t};
}
const Step update{Step::Update};
const Step settle{Step::Settle};
const Step cancel{Step::Cancel};

struct GestureCase {
    const char* name;
    Kind kind;
    std::vector<Step> steps;
    std::vector<int> states; // reported, in order
};

std::unique_ptr<platform::Gesture> make(Kind kind) {
    switch (kind) {
    case Kind::Tap:
        return std::make_unique<platform::TapGesture>();
    case Kind::Press:
        return std::make_unique<platform::PressGesture>();
    case Kind::Release:
        return std::make_unique<platform::ReleaseGesture>();
    case Kind::Pan:
        return std::make_unique<platform::PanGesture>();
    }
    return nullptr;
}

// Screen pixels are local units here.
Vec3 flat(Vec2 p) {
    return {p.x, p.y, 0};
}

std::vector<int> play(platform::Gesture& g, const std::vector<Step>& steps) {
    std::vector<int> states;
    g.stateChanged.subscribe([&](GestureState s) { states.push_back(static_cast<int>(s)); });
    for (const Step& s : steps) {
        switch (s.op) {
        case Step::Begin:
            g.touchBegan(s.id, s.at, s.time);
            break;
        case Step::Move:
            g.touchMoved(s.id, s.at);
            break;
        case Step::End:
            g.touchEnded(s.id, s.at, s.time);
            break;
        case Step::Update:
            g.update(flat);
            break;
        case Step::Settle:
            g.settle();
            break;
        case Step::Cancel:
            g.cancel();
            break;
        }
    }
    return states;
}

class GestureStates : public ::testing::TestWithParam<GestureCase> {};

TEST_P(GestureStates, ReportsTheseStates) {
    const GestureCase& c = GetParam();
    const auto gesture = make(c.kind);
    EXPECT_EQ(play(*gesture, c.steps), c.states);
}

// States: 0 possible, 1 began, 2 changed, 3 ended (recognised), 4 cancelled, 5 failed.
INSTANTIATE_TEST_SUITE_P(
    Table, GestureStates,
    ::testing::Values(
        GestureCase{"TapRecognisedOnAQuickLift", Kind::Tap, {begin(0, 0), end(0, 0, 0.1)}, {3}},
        GestureCase{"TapPossibleAgainNextFrame",
                    Kind::Tap,
                    {begin(0, 0), end(0, 0, 0.1), settle, begin(0, 0, 1), end(0, 0, 1.2)},
                    {3, 0, 3}},
        GestureCase{
            "TapSurvivesASmallWobble", Kind::Tap, {begin(0, 0), move(0, 16), end(0, 10, 0.2)}, {3}},
        GestureCase{"TapFailsWhenTheFingerWandersOff",
                    Kind::Tap,
                    {begin(0, 0), move(0, 17), move(0, 0), end(0, 0, 0.2)},
                    {5}},
        GestureCase{"TapFailsWhenHeldTooLong", Kind::Tap, {begin(0, 0), end(0, 0, 1.01)}, {5}},
        GestureCase{"TapOfASecondFingerDoesNotCount",
                    Kind::Tap,
                    {begin(0, 0), begin(1, 50, 0.05), end(1, 50, 0.1), end(0, 0, 0.2)},
                    {3}},
        GestureCase{"PressAsTheFirstFingerLands",
                    Kind::Press,
                    {begin(0, 0), begin(1, 5), end(1, 5), end(0, 0), settle},
                    {3, 0}},
        GestureCase{"ReleaseAsTheLastFingerLifts",
                    Kind::Release,
                    {begin(0, 0), begin(1, 5), end(0, 0), move(1, 300), end(1, 300)},
                    {3}},
        GestureCase{"PanBeginsPastItsThresholdThenChangesOnEveryMove",
                    Kind::Pan,
                    {begin(0, 0), update, move(0, 8), update, move(0, 9), update, move(0, 30),
                     update, update, move(0, 40), update, end(0, 40)},
                    {1, 2, 2, 3}},
        GestureCase{"PanThatNeverMovedFails",
                    Kind::Pan,
                    {begin(0, 0), update, move(0, 4), update, end(0, 4), settle},
                    {5, 0}},
        GestureCase{"PanCancelledWhenItsEntityGoes",
                    Kind::Pan,
                    {begin(0, 0), update, move(0, 20), update, cancel, settle},
                    {1, 4, 0}},
        GestureCase{"PanEndsOnlyWithItsLastFinger",
                    Kind::Pan,
                    {begin(0, 0), update, move(0, 20), update, begin(1, 100), update, end(0, 20),
                     update, end(1, 100)},
                    {1, 3}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(PanGesture, MovesInItsEntitysUnitsAndKeepsTheLastUpdatesCentresAtTheEnd) {
    platform::PanGesture pan;
    const auto half = [](Vec2 p) { return Vec3(p.x * 0.5f, p.y * 0.5f, 0); };
    pan.touchBegan(0, {100, 0}, 0);
    pan.update(half);
    pan.touchMoved(0, {120, 0});
    pan.update(half); // began: the whole way since the press
    EXPECT_EQ(pan.state(), GestureState::Began);
    EXPECT_EQ(pan.localDeltaPosition(), Vec3(10, 0, 0));
    pan.touchMoved(0, {150, 0});
    pan.update(half);
    EXPECT_EQ(pan.localDeltaPosition(), Vec3(15, 0, 0));
    // Lifted where the last update saw it: the fling speed is that update's movement.
    pan.touchEnded(0, {150, 0}, 0.5);
    EXPECT_EQ(pan.state(), GestureState::Ended);
    EXPECT_EQ(pan.localCentre().x - pan.previousLocalCentre().x, 15);

    // A finger held still for a frame before it lifts flings nothing.
    pan.settle();
    pan.touchBegan(0, {0, 0}, 1);
    pan.update(half);
    pan.touchMoved(0, {40, 0});
    pan.update(half);
    pan.update(half);
    pan.touchEnded(0, {40, 0}, 1.5);
    EXPECT_EQ(pan.localCentre().x - pan.previousLocalCentre().x, 0);
}

// Through the engine: a touch on a child's collider reaches the child's gestures and its
// parent's, one that begins on a GUI texture reaches none.
TEST(GestureSystem, RoutesTouchesToTheGesturesAboveTheColliderHit) {
    testing_support::TestEngine t;
    auto& camera = t.entity("Camera");
    camera.setTag("MainCamera");
    camera.setLocalPosition({0, 0, -5});
    camera.addComponent<platform::Camera>();
    auto& row = t.entity("Row");
    auto& rowPan = row.addComponent<platform::PanGesture>();
    auto& card = t.entity("Card", &row);
    card.addComponent<platform::BoxCollider>();
    auto& cardTap = card.addComponent<platform::TapGesture>();
    auto& button = t.entity("Button");
    button.setLocalPosition({0, 0, 1});
    button.addComponent<platform::GUITexture>().pixelInset = {-480, 100, 960, 220};

    std::vector<std::string> heard;
    cardTap.stateChanged.subscribe(
        [&](GestureState s) { heard.push_back("tap " + std::to_string(static_cast<int>(s))); });
    rowPan.stateChanged.subscribe(
        [&](GestureState s) { heard.push_back("pan " + std::to_string(static_cast<int>(s))); });
    t.frames(1);
    t.tap({480, 320}); // the card, in the middle of the screen
    // The card's gestures hear it before its parent's.
    EXPECT_EQ(heard, (std::vector<std::string>{"tap 3", "pan 5"}));

    t.frames(1); // both settle
    heard.clear();
    using T = platform::InputEvent::Type;
    t.engine.input().queue({T::Down, 0, {480, 320}, {}, false});
    t.frames(1);
    for (float x : {470.0f, 440.0f, 400.0f}) {
        t.engine.input().queue({T::Move, 0, {x, 320}, {}, false});
        t.frames(1);
    }
    t.engine.input().queue({T::Up, 0, {400, 320}, {}, false});
    t.frames(2);
    // The pan begins past 8 px, the tap fails past 16 px.
    EXPECT_EQ(heard, (std::vector<std::string>{"pan 1", "tap 5", "pan 2", "tap 0", "pan 2", "pan 3",
                                               "pan 0"}));

    heard.clear();
    t.tap({480, 100}); // on the GUI texture above the card
    EXPECT_TRUE(heard.empty());
}

} // namespace
