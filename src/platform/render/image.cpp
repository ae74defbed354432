/*
 * Saves an in-memory picture as a PNG file through stb_image_write.
 */
#include "platform/render/image.h"

#include <stb/stb_image_write.h>

namespace platform {

bool writePng(const Image& image, const std::filesystem::path& path) {
    // A 2 x 2 picture must hold 16 bytes; stb would read past a shorter buffer.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                          image.width * 4) != 0;
}

} // namespace platform
