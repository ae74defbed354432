/*
 * Names a line's fields for descriptions; a width of zero passes, a negative one does not.
 */
#include "platform/render/line_renderer.h"

namespace platform {

void LineRenderer::describe(Fields<LineRenderer>& f) {
    f.field("points", &LineRenderer::points)
        .field("color", &LineRenderer::color)
        .field("width", &LineRenderer::width)
        .atLeast(0);
}

} // namespace platform
