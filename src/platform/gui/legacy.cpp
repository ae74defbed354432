/*
 * Places GUI textures and GUI texts on screen. Both screenRect methods read the entity's position
 * as a viewport fraction, scale it by the current screen size, add the pixel offset with y up, and
 * then turn the result into a top-left, y-down box. Nothing is cached, so a moved entity or
 * resized screen shows in the next call.
 */
#include "platform/gui/legacy.h"

#include "platform/gui/gui.h"
#include "platform/gui/screen.h"
#include "platform/scene/entity.h"

namespace platform {

void GUITexture::describe(Fields<GUITexture>& f) {
    f.field("picture", &GUITexture::picture)
        .field("pixel_inset", &GUITexture::pixelInset)
        .field("color", &GUITexture::color);
}

Rect GUITexture::screenRect() const {
    const Vec3 p = entity().position();
    const float w = static_cast<float>(screen::width());
    const float h = static_cast<float>(screen::height());
    const float left = p.x * w + pixelInset.x;
    const float bottom = p.y * h + pixelInset.y;
    // The inset's height is added before the flip because the result needs the top edge. On a
    // 640-high screen, bottom 100 and height 64 give y = 640 - 164 = 476.
    return {left, h - (bottom + pixelInset.height), pixelInset.width, pixelInset.height};
}

void GUIText::describe(Fields<GUIText>& f) {
    f.field("text", &GUIText::text)
        .field("pixel_offset", &GUIText::pixelOffset)
        .field("font", &GUIText::font)
        .field("font_size", &GUIText::fontSize)
        .within(0, kLargestFontSize)
        .field("anchor", &GUIText::anchor)
        .field("alignment", &GUIText::alignment)
        .field("color", &GUIText::color);
}

int GUIText::effectiveFontSize() const {
    return fontSize > 0 ? fontSize : FontLibrary::kDefaultSize;
}

Vec2 anchorFraction(TextAnchor anchor) {
    // This relies on the enumerators running row by row, three to a row: LowerCenter is 7, so 7 %
    // 3 = 1 gives x 0.5 and 7 / 3 = 2 gives y 1.
    const int i = static_cast<int>(anchor);
    // x: 0 left, 0.5 centre, 1 right of the box; y: 0 top, 0.5 middle, 1 bottom.
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

Rect GUIText::screenRect() const {
    const Vec3 p = entity().position();
    const float w = static_cast<float>(screen::width());
    const float h = static_cast<float>(screen::height());
    const Vec2 size = gui::fonts().measure(text, font.id, effectiveFontSize());
    const Vec2 a = anchorFraction(anchor);
    const float x = p.x * w + pixelOffset.x;
    const float yDown = h - (p.y * h + pixelOffset.y);
    return {x - a.x * size.x, yDown - a.y * size.y, size.x, size.y};
}

} // namespace platform
