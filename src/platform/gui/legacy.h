#pragma once
// GUI textures and GUI texts: screen elements placed at their entity's position taken as a
// normalised viewport point (0..1, origin bottom left), plus a pixel inset or pixel offset
// (y up). The entity's z orders them: higher z draws on top.

#include "platform/scene/registry.h"

namespace platform {

class GUITexture : public Component {
  public:
    Picture picture;
    Rect pixelInset; // x, y from the viewport point, y up
    Color color;

    const Picture& texture() const { return picture; }
    void setTexture(const Picture& p) { picture = p; }
    // On screen, top-left corner, y down.
    Rect screenRect() const;
    // Drawn and hit by the pointer: enabled, on an active entity.
    bool visible() const { return isActiveAndEnabled(); }

    static void describe(Fields<GUITexture>& f);
};

// Larger than any text a screen shows; the font's glyphs would fill the memory.
inline constexpr int kLargestFontSize = 1000;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
template <> struct EnumNames<TextAnchor> {
    static constexpr std::array<const char*, 9> names{
        "upper_left",   "upper_center", "upper_right",  "middle_left", "middle_center",
        "middle_right", "lower_left",   "lower_center", "lower_right"};
};
enum class TextAlignment { Left, Center, Right };
template <> struct EnumNames<TextAlignment> {
    static constexpr std::array<const char*, 3> names{"left", "center", "right"};
};

class GUIText : public Component {
  public:
    std::string text;
    Vec2 pixelOffset{0};
    Font font{"DejaVuSans"};
    int fontSize = 0; // 0: the font's default size
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    Color color;

    int effectiveFontSize() const;
    // The text's box on screen, top-left corner, y down.
    Rect screenRect() const;
    bool visible() const { return isActiveAndEnabled(); }

    static void describe(Fields<GUIText>& f);
};

// Anchor helpers shared with canvas texts: where a box of `size` sits for an anchor point.
Vec2 anchorFraction(TextAnchor anchor);

} // namespace platform
