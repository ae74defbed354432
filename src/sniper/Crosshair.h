#pragma once
// A centre mark on the screen, drawn in every GUI pass; nothing else.

#include "platform/render/picture_size.h"
#include "platform/scene/registry.h"

#include <string>
#include <string_view>

namespace game {

// A picture at its own size, centred on the screen, in the crosshair's tint.
void drawCentred(const platform::Picture& picture, platform::Vec2 size, std::string_view name);

class Crosshair : public platform::Component {
  public:
    platform::Picture CrosshairImg;

    static void describe(platform::Fields<Crosshair>& f);
    void onGui() override;

  private:
    platform::PictureSize size_;
};

} // namespace game
