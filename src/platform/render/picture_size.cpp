#include "platform/render/picture_size.h"

#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <exception>

namespace platform {

namespace {
// The description's own `size: [w, h]`, when it has a usable one.
bool declaredSize(const Value& description, Vec2& out) {
    const Value* size = description.find("size");
    if (!size || size->kind != Value::Kind::List || size->items.size() != 2)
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

Vec2 PictureSize::of(const Picture& picture) {
    if (known_ && id_ == picture.id)
        return size_;
    id_ = picture.id;
    known_ = true;
    size_ = Vec2(0);
    ContentLibrary* library = content::installed();
    if (picture.empty() || !library || !library->hasAsset("picture", picture.id))
        return size_;
    const Value& description = library->asset("picture", picture.id);
    if (declaredSize(description, size_))
        return size_;
    // No size given: the kind's natural size, which only painting tells. Done once.
    try {
        const Image image = paintPicture(description, picture.id);
        size_ = {static_cast<float>(image.width), static_cast<float>(image.height)};
    } catch (const std::exception&) {
        size_ = Vec2(0); // the renderer reports the bad picture
    }
    return size_;
}

} // namespace platform
