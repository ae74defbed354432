/*
 * Names the component's fields and works out its drawn colour.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

namespace platform {

void MeshRenderer::describe(Fields<MeshRenderer>& f) {
    f.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("picture", &MeshRenderer::picture);
}

// Works on a copy, so `color` keeps its overbright values; an alpha of 1.5 becomes 1.
Color MeshRenderer::drawnColor() const {
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {unit(color.r), unit(color.g), unit(color.b), unit(color.a)};
}

} // namespace platform
