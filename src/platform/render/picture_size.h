#pragma once
// A picture's own size in pixels: its description's `size: [w, h]` when it gives one, else
// the size its kind paints at (read from the description, without painting). (0, 0) for no
// picture, an unknown one, or one that cannot be painted.

#include "platform/scene/value.h"

#include <string>

namespace platform {

class PictureSize {
  public:
    Vec2 of(const Picture& picture);

  private:
    std::string id_;
    Vec2 size_{0};
    bool known_ = false;
};

} // namespace platform
