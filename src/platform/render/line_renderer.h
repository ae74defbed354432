#pragma once
// A line through world points (a debug ray, a tracer), drawn by the cameras as a thin strip
// of `width` metres that turns to face them. Fewer than two points draw nothing.

#include "platform/scene/registry.h"

#include <vector>

namespace platform {

class LineRenderer : public Component {
  public:
    std::vector<Vec3> points;
    Color color{1, 1, 1, 1};
    float width = 0.02f; // metres

    static void describe(Fields<LineRenderer>& f);
};

} // namespace platform
