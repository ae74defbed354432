/*
 * Finds a picture's size in pixels and remembers the latest answer by id, so repeated calls for
 * one picture skip the library.
 */
#include "platform/render/picture_size.h"

#include "platform/render/painter.h"
#include "platform/scene/content.h"

#include <exception>

namespace platform {

Vec2 PictureSize::of(const Picture& picture) {
    if (known_ && id_ == picture.id)
        return size_;
    // Stored before the lookup, so a (0, 0) answer is remembered too and a bad picture is not
    // retried on each call.
    id_ = picture.id;
    known_ = true;
    size_ = Vec2(0);
    ContentLibrary* library = content::installed();
    if (picture.empty() || !library || !library->hasAsset("picture", picture.id))
        return size_;
    try {
        const glm::ivec2 size =
            pictureSize(library->asset("picture", picture.id), picture.id, fontFilesOf(*library));
        size_ = {static_cast<float>(size.x), static_cast<float>(size.y)};
    } catch (const std::exception&) {
        size_ = Vec2(0); // the renderer reports the bad picture
    }
    return size_;
}

} // namespace platform
