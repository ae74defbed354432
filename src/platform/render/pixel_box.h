#pragma once
// A box of whole screen pixels, counted from the bottom-left corner as GL counts them:
// columns x0 to x1 and rows y0 to y1, the far ones left out.

#include <algorithm>
#include <vector>

namespace platform {

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool contains(const PixelBox& o) const {
        return o.empty() || (o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1);
    }
    PixelBox intersect(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool operator==(const PixelBox&) const = default;
};

// The part of the screen the cameras need to draw under a cover: within `box`, but not in
// the boxes of `hidden` (inside it, where the cover hides the scene too).
struct DrawnPart {
    PixelBox box;
    std::vector<PixelBox> hidden;
};

} // namespace platform
