#pragma once
// Canvas UI: rectangle elements laid out inside their parent by anchors, pivot, anchored
// position and size, scaled by their entity's local scale, drawn over the scene.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <functional>
#include <vector>

namespace platform {

// Where an element's own frame sits on screen (y up): its pivot point, scale and turn.
struct CanvasFrame {
    Vec2 origin{0};
    Vec2 scale{1};
    float degrees = 0;
    Vec2 apply(Vec2 p) const;
};

// An element's place on screen, as CanvasRect::screenRect and screenRotation find it by
// climbing to its canvas. A walk down a canvas works out each element's from its parent's
// instead, once per element.
class CanvasPlacement {
  public:
    // The screen itself: a canvas's, and that of anything not laid out by a rectangle.
    static CanvasPlacement screen();
    // The place of `e`, a child of the element placed here (the screen's if `e` is a canvas
    // or has no rectangle).
    CanvasPlacement below(const Entity& e) const;
    // The rectangle, top-left corner, y down, scale applied; the turn, degrees counter-
    // clockwise in [0, 360).
    Rect rect() const;
    float rotation() const;

  private:
    CanvasFrame frame_;
    Vec2 size_{0};
    Vec2 pivot_{0};
};

// The top of a canvas: its rectangle is the whole screen.
class Canvas : public Component {
  public:
    int sortOrder = 0;
    static void describe(Fields<Canvas>& f);
};

class CanvasRect : public Component {
  public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 size{100, 100}; // added to the anchors' span of the parent

    // The element's rectangle on screen, top-left corner, y down, scale applied.
    Rect screenRect() const;
    // The element's turn about the screen normal, degrees counter-clockwise (its entity's z).
    float screenRotation() const;
    // The canvas it belongs to, or nullptr.
    Canvas* canvas() const;

    static void describe(Fields<CanvasRect>& f);
};

class CanvasImage : public Component {
  public:
    Picture picture;
    Color color;
    static void describe(Fields<CanvasImage>& f);
};

class CanvasText : public Component {
  public:
    std::string text;
    Font font{"DejaVuSans"};
    int fontSize = 14;
    Color color;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    static void describe(Fields<CanvasText>& f);
};

// A click binding: an operation of a script on another entity ("NewUIManager.Continue"),
// with the argument it takes, if it takes one ({..., call: GunHanddle.ZoomAdjust, argument: 1}).
struct ClickBinding {
    Ref<Entity> target;
    std::string call;
    std::function<void(Component&)> withArgument = {}; // the call with its argument, or empty
};
void decode(const Value& v, ClickBinding& out, FieldContext& ctx);

class CanvasButton : public Component {
  public:
    bool interactable = true;
    std::vector<ClickBinding> onClick;

    // Runs the bindings in order (a click of the player).
    void click();
    static void describe(Fields<CanvasButton>& f);
};

} // namespace platform
