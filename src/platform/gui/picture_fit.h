#pragma once
// How a picture fills the rectangle it is drawn into. Layouts stretch with the screen (the
// 480 x 320 and 960 x 640 references are scaled by width and height separately), but a round
// icon, a flag or a face must not turn oval: such pictures keep their own proportions inside
// their rectangle. Pictures meant to fill (backdrops, panels) stretch as laid out.
// The choice belongs to the picture's kind, so it is made once here for every element.

#include "platform/math.h"

#include <string_view>

namespace platform {

struct Picture;

enum class PictureFit {
    Contain, // its own proportions, as large as the rectangle holds, centred
    Stretch, // the whole rectangle, whatever its shape
    Mask,    // as Contain, and its border colour carried out to every screen edge
};

// Where a picture of its own size `natural` is drawn in `area` (top-left, y down). The room it
// leaves is shared out by `align` (0 all of it after the picture, 0.5 centred, 1 all before),
// so a picture laid out from a screen corner stays in that corner. A picture of unknown size
// (0 in either dimension) fills the area.
Rect fitPicture(const Rect& area, Vec2 natural, PictureFit fit, Vec2 align = Vec2(0.5f));

// A Mask is drawn as one quad over the whole screen: these texture coordinates (u, v at the
// top-left corner, then at the bottom-right) put the picture itself at `drawn`; outside it the
// texture's clamped border colour covers the rest.
Vec4 maskTextureSpan(const Rect& drawn, Vec2 screen);

// The fit of a picture kind (the `kind` of its description).
PictureFit fitOfKind(std::string_view kind);

// A picture's own size and fit, looked up in the installed content once per picture.
struct PictureShape {
    Vec2 natural{0};
    PictureFit fit = PictureFit::Stretch;
};
PictureShape shapeOf(const Picture& picture);

} // namespace platform
