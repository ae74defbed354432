#pragma once
// A centre mark on the screen, drawn in every GUI pass; nothing else.

#include "platform/scene/registry.h"

#include <string>
#include <string_view>

namespace game {

// The pixel size a picture is drawn at when nothing stretches it: the `size` of its
// description, else the painter's natural size for its kind. Remembered per picture id.
class PictureSize {
  public:
    platform::Vec2 of(const platform::Picture& picture);

  private:
    std::string id_;
    platform::Vec2 size_{0};
    bool known_ = false;
};

// A picture at its own size, centred on the screen, in the crosshair's tint.
void drawCentred(const platform::Picture& picture, platform::Vec2 size, std::string_view name);

class Crosshair : public platform::Component {
  public:
    platform::Picture CrosshairImg;

    static void describe(platform::Fields<Crosshair>& f);
    void onGui() override;

  private:
    PictureSize size_;
};

} // namespace game
