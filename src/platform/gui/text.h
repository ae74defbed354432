#pragma once
// Text measurement with FreeType: the size of a text in a font at a pixel size, line breaks
// and significant blanks included. U+200B measures as nothing.

#include "platform/math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Makes `id` name the font file at `path`; throws std::runtime_error if it cannot be read.
    void add(const std::string& id, const std::filesystem::path& path);
    bool has(std::string_view id) const;

    // Width and height in pixels of `text` in font `id` at `pixelSize` (the default font when
    // `id` is unknown or empty). Lines are `lineHeight(pixelSize)` apart.
    Vec2 measure(std::string_view text, std::string_view id, int pixelSize) const;
    static float lineHeight(int pixelSize) { return static_cast<float>(pixelSize) * 1.17f; }
    static constexpr int kDefaultSize = 16;

    // One glyph as an 8-bit coverage bitmap (rows top to bottom), with its placement relative
    // to the pen on the baseline, all in pixels. U+200B and other zero-width marks are empty
    // with no advance.
    struct Glyph {
        int width = 0, height = 0;
        int left = 0, top = 0; // bitmap's offset from the pen: right, and up from the baseline
        float advance = 0;
        std::vector<std::uint8_t> coverage;
    };
    Glyph renderGlyph(std::string_view id, int pixelSize, char32_t codePoint) const;
    // Distance from the top of a line to its baseline.
    float ascender(std::string_view id, int pixelSize) const;

    // The decoded code points of UTF-8 text; invalid bytes become U+FFFD.
    static std::u32string decodeUtf8(std::string_view text);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
