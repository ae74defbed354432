#pragma once
// A picture in memory: 8-bit RGBA, rows from top to bottom, straight (not premultiplied) alpha.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    // The four bytes of pixel (x, y); no bounds check.
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    std::uint8_t* pixel(int x, int y) {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Writes `image` as a PNG file; false when it is empty or the file cannot be written.
bool writePng(const Image& image, const std::filesystem::path& path);

} // namespace platform
