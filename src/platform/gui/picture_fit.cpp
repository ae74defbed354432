/*
 * Works out where a picture lands in its rectangle and which fit its kind asks for. shapeOf reads
 * the kind from the installed content and supplies the fit and natural size that fitPicture takes;
 * maskTextureSpan then turns a drawn rectangle into texture coordinates for a full-screen quad.
 */
#include "platform/gui/picture_fit.h"

#include "platform/render/picture_size.h"
#include "platform/scene/content.h"

#include <algorithm>
#include <array>

namespace platform {

Rect fitPicture(const Rect& area, Vec2 natural, PictureFit fit, Vec2 align) {
    if (fit == PictureFit::Stretch || natural.x <= 0 || natural.y <= 0)
        return area;
    // The smaller ratio keeps both sides inside the area. A 50 x 50 picture in 200 x 100 gets
    // scale 2, so it is 100 x 100 with 100 pixels of room across, and align 0.5 moves it right by
    // 50.
    const float scale = std::min(area.width / natural.x, area.height / natural.y);
    const Vec2 size = natural * scale;
    const Vec2 room = Vec2(area.width, area.height) - size;
    return {area.x + room.x * align.x, area.y + room.y * align.y, size.x, size.y};
}

Vec4 maskTextureSpan(const Rect& drawn, Vec2 screen) {
    if (drawn.width <= 0 || drawn.height <= 0)
        return {0, 0, 1, 1};
    // Screen edges are expressed in units of the drawn picture. Drawn at x 160 and 640 wide on a
    // 960 screen, u runs from -0.25 to 1.25.
    return {-drawn.x / drawn.width, -drawn.y / drawn.height, (screen.x - drawn.x) / drawn.width,
            (screen.y - drawn.y) / drawn.height};
}

PictureFit fitOfKind(std::string_view kind) {
    // Screens and panels behind other elements: they cover whatever rectangle they are given.
    static constexpr std::array<std::string_view, 4> kFilling{"backdrop", "panel", "loading",
                                                              "result_panel"};
    if (kind == "scope_overlay")
        return PictureFit::Mask;
    return std::find(kFilling.begin(), kFilling.end(), kind) != kFilling.end()
               ? PictureFit::Stretch
               : PictureFit::Contain;
}

PictureShape shapeOf(const Picture& picture) {
    PictureShape shape;
    const ContentLibrary* library = content::installed();
    // Without content or a known asset the default shape stands: Stretch with size 0, which fills
    // the area.
    if (picture.empty() || !library || !library->hasAsset("picture", picture.id))
        return shape;
    if (const Value* kind = library->asset("picture", picture.id).find("kind"))
        shape.fit = fitOfKind(kind->scalar);
    // A picture that fills its rectangle needs no size of its own.
    if (shape.fit != PictureFit::Stretch)
        shape.natural = PictureSize().of(picture);
    return shape;
}

} // namespace platform
