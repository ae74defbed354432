/*
 * Draws a picture centred on the screen at 80 percent opacity, with the size supplied by the
 * caller; an empty crosshair picture is skipped.
 */
#include "sniper/Crosshair.h"

#include "platform/gui/imgui.h"
#include "platform/gui/screen.h"

namespace game {

void drawCentred(const platform::Picture& picture, platform::Vec2 size, std::string_view name) {
    const float w = static_cast<float>(platform::screen::width());
    const float h = static_cast<float>(platform::screen::height());
    platform::imgui::setColor({1, 1, 1, 0.8f});
    // Splits the spare space evenly: 64 wide on an 800 wide screen starts at 368.
    platform::imgui::drawTexture({(w - size.x) * 0.5f, (h - size.y) * 0.5f, size.x, size.y},
                                 picture, name);
    // The colour stays set between calls, so later drawing would be tinted without this.
    platform::imgui::setColor({1, 1, 1, 1});
}

void Crosshair::describe(platform::Fields<Crosshair>& f) {
    f.field("CrosshairImg", &Crosshair::CrosshairImg);
}

void Crosshair::onGui() {
    if (!CrosshairImg.empty())
        drawCentred(CrosshairImg, size_.of(CrosshairImg), "Crosshair.CrosshairImg");
}

} // namespace game
