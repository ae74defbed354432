/*
 * Lays out a touch widget on the screen, tests touches against its rectangle and draws it. Initial
 * turns ButtonArea and the anchor into AreaTouch, which inside and Draw then use. The touch
 * queries read the current touches when called and also set IsPressed and buttonPosition, so they
 * shape what the next Draw shows. Decoding fills a fresh widget and lays it out again.
 */
#include "sniper/TouchScreenVal.h"

#include "core/missionStatusCheck.h"
#include "platform/gui/imgui.h"
#include "platform/gui/screen.h"
#include "platform/input.h"
#include "platform/time.h"

#include <algorithm>

namespace game {

using platform::Vec2;

namespace {
// ButtonArea is given in units of this screen size and scaled to the real one.
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;

float screenH() {
    return static_cast<float>(platform::screen::height());
}
// A touch's position with y down, as the widget rectangles have it.
Vec2 yDown(const platform::Touch& touch) {
    return {touch.position.x, screenH() - touch.position.y};
}
Vec2 lerp(Vec2 from, Vec2 to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}
} // namespace

TouchScreenVal::TouchScreenVal() {
    Initial();
}

TouchScreenVal::TouchScreenVal(platform::Rect area, TouchPosition position)
    : Position(position), ButtonArea(area) {
    Initial();
}

void TouchScreenVal::Initial() {
    const int W = platform::screen::width();
    const int H = platform::screen::height();
    // ButtonArea is scaled in place, and Update calls this again for each draw, so the flag keeps
    // the factors from being applied twice. A zero width leaves the flag clear, so an area filled
    // in later is still scaled. On a 1920 by 960 screen the factors are 2 and 1.5: {-10, 20, 100,
    // 50} becomes {-20, 30, 200, 100}.
    if (resizeFlag == 0 && ButtonArea.width != 0) {
        const float sx = static_cast<float>(W) / kDesignWidth;
        const float sy = static_cast<float>(H) / kDesignHeight;
        // The height follows the horizontal factor, so the widget keeps its proportions.
        ButtonArea = {ButtonArea.x * sx, ButtonArea.y * sy, ButtonArea.width * sx,
                      ButtonArea.height * sx};
        resizeFlag = 1;
    }
    const auto [x, y, w, h] = ButtonArea;
    const float halfW = static_cast<float>(W / 2);
    const float halfH = static_cast<float>(H / 2);
    // x and y are offsets from the anchor and keep their sign, so a gap at the right or bottom
    // edge needs a negative one. With width 1920, w 200 and x -20, the left edge is 1700 and the
    // right edge 1900.
    const float right = static_cast<float>(W) - w + x;
    const float bottom = static_cast<float>(H) - h + y;
    const float centreX = x + halfW - w / 2;
    const float middleY = y + halfH - h / 2;
    switch (Position) {
    case TouchPosition::Top:
        AreaTouch = {centreX, y, w, h};
        break;
    case TouchPosition::Middle:
        AreaTouch = {centreX, middleY, w, h};
        break;
    case TouchPosition::Bottom:
        AreaTouch = {centreX, bottom, w, h};
        break;
    case TouchPosition::TopLeft:
        AreaTouch = {x, y, w, h};
        break;
    case TouchPosition::TopRight:
        AreaTouch = {right, y, w, h};
        break;
    case TouchPosition::MiddleLeft:
        AreaTouch = {x, middleY, w, h};
        break;
    case TouchPosition::MiddleRight:
        AreaTouch = {right, middleY, w, h};
        break;
    case TouchPosition::BottomLeft:
        AreaTouch = {x, bottom, w, h};
        break;
    case TouchPosition::BottomRight:
        AreaTouch = {right, bottom, w, h};
        break;
    }
    // The rest position, to which the touch queries return the button before they look at the
    // touches.
    buttonPositionInitial = AreaTouch.centre();
}

// Expects y counted downwards, as yDown gives it; points on the edges count as inside.
bool TouchScreenVal::inside(Vec2 p) const {
    return p.x >= AreaTouch.x && p.x <= AreaTouch.x + AreaTouch.width && p.y >= AreaTouch.y &&
           p.y <= AreaTouch.y + AreaTouch.height;
}

// A finger lifted anywhere on the screen clears the pressed look, not just one lifted on this
// widget.
void TouchScreenVal::Update() {
    for (const platform::Touch& touch : platform::input::state().touches())
        if (touch.phase == platform::TouchPhase::Ended ||
            touch.phase == platform::TouchPhase::Canceled)
            IsPressed = false;
    Initial();
}

// A finger resting on the widget counts as well as a new one, so this can be true for many frames
// in a row. The result is kept apart from IsPressed because a later touch in the list can clear
// IsPressed.
bool TouchScreenVal::OnTouchPress() {
    buttonPosition = buttonPositionInitial;
    bool pressed = false;
    for (const platform::Touch& touch : platform::input::state().touches()) {
        if (touch.phase == platform::TouchPhase::Began ||
            touch.phase == platform::TouchPhase::Stationary) {
            if (inside(yDown(touch))) {
                IsPressed = true;
                pressed = true;
            }
        } else {
            IsPressed = false;
        }
    }
    return pressed;
}

// Only the place where the finger is lifted matters; it may have come down outside the widget.
bool TouchScreenVal::OnTouchRelease() {
    buttonPosition = buttonPositionInitial;
    bool released = false;
    for (const platform::Touch& touch : platform::input::state().touches()) {
        if (touch.phase == platform::TouchPhase::Ended ||
            touch.phase == platform::TouchPhase::Canceled) {
            if (inside(yDown(touch))) {
                IsPressed = true;
                released = true;
            }
        } else {
            IsPressed = false;
        }
    }
    return released;
}

// Measures the drag from controllerPositionTemp, which a new touch sets to its own position. With
// fixdrag that origin moves halfway to the finger on each sample: from 0 with the finger at 10,
// delta is 10, then 5, then 2.5 while the finger rests. Without it, delta stays the full distance
// from the start. Returns false for a new touch and leaves delta alone.
bool TouchScreenVal::dragSample(Vec2 p, bool began, bool fixdrag, Vec2& delta) {
    IsPressed = true;
    if (began) {
        controllerPositionNext = controllerPositionTemp = buttonPosition = p;
        return false;
    }
    controllerPositionNext = p;
    delta = p - controllerPositionTemp;
    if (fixdrag)
        controllerPositionTemp = lerp(controllerPositionTemp, p, 0.5f);
    buttonPosition = p;
    return true;
}

// With several fingers inside, the last one that gives a sample decides. The result is in pixels
// with y down, unlike that of OnTouchDirection.
Vec2 TouchScreenVal::OnDragDirection(bool fixdrag) {
    buttonPosition = buttonPositionInitial;
    Vec2 result{0};
    for (const platform::Touch& touch : platform::input::state().touches()) {
        const Vec2 p = yDown(touch);
        if (!inside(p))
            continue;
        Vec2 delta{0};
        if (dragSample(p, touch.phase == platform::TouchPhase::Began, fixdrag, delta))
            result = delta;
    }
    return result;
}

Vec2 TouchScreenVal::OnTouchDirection(bool fixdrag) {
    buttonPosition = buttonPositionInitial;
    Vec2 sum{0};
    for (const platform::Touch& touch : platform::input::state().touches()) {
        const Vec2 p = yDown(touch);
        if (!inside(p))
            continue;
        Vec2 delta{0};
        if (dragSample(p, touch.phase == platform::TouchPhase::Began, fixdrag, delta))
            sum += delta;
    }
    // y is flipped to point up and the length becomes 1: a sum of (3, 4) gives (0.6, -0.8).
    const Vec2 direction{sum.x, -sum.y};
    const float length = glm::length(direction);
    // Tiny sums give zero, which avoids a division by zero when no finger has moved.
    return length < 0.00001f ? Vec2(0) : direction / length;
}

void TouchScreenVal::Draw(std::string_view name) {
    if (missionStatusCheck::gameOver)
        return;
    // Comes before the drawing, which needs the current AreaTouch and IsPressed.
    Update();
    buttonPositionInitial =
        lerp(buttonPositionInitial, AreaTouch.centre(), 3 * platform::time::deltaTime());
    if (!ImgBG.empty())
        platform::imgui::drawTexture(AreaTouch, ImgBG, name);
    if (!ImgButton.empty()) {
        // The button is a square around buttonPosition: for an area 200 wide its side is 100, or
        // 150 while pressed.
        const float side = AreaTouch.width / 2 * (IsPressed ? 1.5f : 1.0f);
        platform::imgui::drawTexture(
            {buttonPosition.x - side / 2, buttonPosition.y - side / 2, side, side}, ImgButton,
            name);
    }
}

namespace {
// False for a key the widget does not have.
bool decodeField(TouchScreenVal& widget, const std::string& key, const platform::Value& value,
                 platform::FieldContext& ctx) {
    if (key == "Position")
        platform::decode(value, widget.Position, ctx);
    else if (key == "ButtonArea")
        platform::decode(value, widget.ButtonArea, ctx);
    else if (key == "ImgBG")
        platform::decode(value, widget.ImgBG, ctx);
    else if (key == "ImgButton")
        platform::decode(value, widget.ImgButton, ctx);
    else
        return false;
    return true;
}
} // namespace

// Works on a local widget, so a throw leaves out unchanged; a null value gives a default widget.
void decode(const platform::Value& v, TouchScreenVal& out, platform::FieldContext& ctx) {
    TouchScreenVal widget;
    if (v.kind == platform::Value::Kind::Null) {
        out = widget;
        return;
    }
    if (v.kind != platform::Value::Kind::Map)
        throw platform::FieldError(
            std::string("expected a touch widget {Position, ButtonArea, ImgBG, ImgButton}, "
                        "found ") +
                platform::describeKind(v),
            v.line);
    for (const auto& [key, value] : v.entries) {
        bool known = false;
        try {
            known = decodeField(widget, key, value, ctx);
        } catch (const platform::FieldError& e) {
            // Puts the key in front of the message and keeps the line of the inner error.
            throw platform::FieldError(key + ": " + e.what(), e.line());
        }
        if (!known)
            throw platform::FieldError("a touch widget has no field \"" + key +
                                           "\" (it has Position, ButtonArea, ImgBG, ImgButton)",
                                       value.line ? value.line : v.line);
    }
    // Must follow the loop: the layout needs both Position and ButtonArea, and the keys may come
    // in any order.
    widget.Initial();
    out = widget;
}

} // namespace game
