#pragma once
// One on-screen touch widget of the rifle rig: a rectangle designed for a 960 x 640 screen,
// anchored to an edge, a corner or the centre of the real screen, with a background picture
// and a knob that follows the finger. A plain value, set from scene data as a map:
//
//     touchAim: {Position: BottomLeft, ButtonArea: [x, y, w, h], ImgBG: touch.aim.pad,
//                ImgButton: touch.aim.knob}
//
// Rectangles here are screen pixels with y down; touches come with y up and are turned
// around before every test.

#include "platform/scene/value.h"

#include <array>
#include <string_view>

namespace game {

enum class TouchPosition {
    Top,
    Middle,
    Bottom,
    TopLeft,
    TopRight,
    MiddleLeft,
    MiddleRight,
    BottomLeft,
    BottomRight
};

} // namespace game

template <> struct platform::EnumNames<game::TouchPosition> {
    static constexpr std::array<const char*, 9> names{"Top",         "Middle",     "Bottom",
                                                      "TopLeft",     "TopRight",   "MiddleLeft",
                                                      "MiddleRight", "BottomLeft", "BottomRight"};
};

namespace game {

class TouchScreenVal {
  public:
    TouchPosition Position = TouchPosition::Middle;
    platform::Rect ButtonArea; // design pixels of a 960 x 640 screen, from the anchor
    platform::Rect AreaTouch;  // screen pixels
    platform::Vec2 controllerPositionTemp{0}; // drag reference point
    platform::Vec2 controllerPositionNext{0}; // latest touch point
    platform::Picture ImgBG;
    platform::Picture ImgButton;
    int resizeFlag = 0; // 1 once ButtonArea is scaled to the screen
    bool IsPressed = false;
    platform::Vec2 buttonPosition{0};        // knob centre
    platform::Vec2 buttonPositionInitial{0}; // rest knob centre

    TouchScreenVal();
    TouchScreenVal(platform::Rect area, TouchPosition position);

    // Scales ButtonArea to the screen (once), anchors AreaTouch, re-centres the knob's rest.
    void Initial();
    // Lets go of ended touches, then Initial.
    void Update();
    // A still or new finger on the widget: true every frame it stays.
    bool OnTouchPress();
    // A finger leaving the screen on the widget.
    bool OnTouchRelease();
    // The summed drag of every finger on the widget, normalised, y up.
    platform::Vec2 OnTouchDirection(bool fixdrag);
    // The drag of the last finger on the widget since its reference point, y down. With
    // fixdrag the reference follows halfway each call, so a finger that stops reports
    // half as much each frame.
    platform::Vec2 OnDragDirection(bool fixdrag);
    // The GUI pass: refreshes and draws the widget under `name`; nothing once the game is over.
    void Draw(std::string_view name);

    // Whether a screen point (y down) is on the widget, edges included.
    bool inside(platform::Vec2 point) const;

  private:
    // One drag sample of an inside touch; false for a touch that just began.
    bool dragSample(platform::Vec2 point, bool began, bool fixdrag, platform::Vec2& delta);
};

// Scene data: a map of Position, ButtonArea, ImgBG and ImgButton; the widget is laid out at
// once, as its constructor does.
void decode(const platform::Value& v, TouchScreenVal& out, platform::FieldContext& ctx);

} // namespace game
