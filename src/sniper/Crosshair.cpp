#include "sniper/Crosshair.h"

#include "platform/gui/imgui.h"
#include "platform/gui/screen.h"
#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <exception>

namespace game {

namespace {
// The description's own `size: [w, h]`, when it has a usable one.
bool declaredSize(const platform::Value& description, platform::Vec2& out) {
    const platform::Value* size = description.find("size");
    if (!size || size->kind != platform::Value::Kind::List || size->items.size() != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        try {
            out[i] = std::stof(size->items[static_cast<std::size_t>(i)].scalar);
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}
} // namespace

platform::Vec2 PictureSize::of(const platform::Picture& picture) {
    if (known_ && id_ == picture.id)
        return size_;
    id_ = picture.id;
    known_ = true;
    size_ = platform::Vec2(0);
    platform::ContentLibrary* library = platform::content::installed();
    if (picture.empty() || !library || !library->hasAsset("picture", picture.id))
        return size_;
    const platform::Value& description = library->asset("picture", picture.id);
    if (declaredSize(description, size_))
        return size_;
    // No size given: the kind's natural size, which only painting tells. Done once.
    try {
        const platform::Image image = platform::paintPicture(description, picture.id);
        size_ = {static_cast<float>(image.width), static_cast<float>(image.height)};
    } catch (const std::exception&) {
        size_ = platform::Vec2(0); // the renderer reports the bad picture
    }
    return size_;
}

void drawCentred(const platform::Picture& picture, platform::Vec2 size, std::string_view name) {
    const float w = static_cast<float>(platform::screen::width());
    const float h = static_cast<float>(platform::screen::height());
    platform::imgui::setColor({1, 1, 1, 0.8f});
    platform::imgui::drawTexture({(w - size.x) * 0.5f, (h - size.y) * 0.5f, size.x, size.y},
                                 picture, name);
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
