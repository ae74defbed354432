#pragma once
// Canvas UI: rectangle elements laid out inside their parent by anchors, pivot, anchored
// position and size, scaled by their entity's local scale, drawn over the scene.

#include "platform/gui/legacy.h"
#include "platform/scene/registry.h"

#include <functional>
#include <vector>

namespace platform {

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
