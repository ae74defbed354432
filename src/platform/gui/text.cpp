/*
 * Loads fonts through FreeType, measures text and renders single glyphs. Text is decoded from
 * UTF-8 to code points, and their advances are summed in 1/64 pixel and turned into pixels only at
 * the end. Measuring and rendering share each face's current pixel size and glyph slot, so both
 * set the size before loading a glyph. Advances are remembered even in const calls, through a
 * mutable map.
 */
#include "platform/gui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {
// Zero-width spaces and joiners take no room and draw nothing.
bool zeroWidth(char32_t cp) {
    return cp == U'\u200B' || cp == U'\uFEFF' || cp == U'\u200C' || cp == U'\u200D';
}
} // namespace

struct FontLibrary::Impl {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face, std::less<>> faces;
    std::string firstId;
    // Advances in 1/64 pixel per (font, size, code point), measured once.
    mutable std::map<std::tuple<FT_Face, int, char32_t>, long> advances;

    // The face named `id`, else the first one added, else none.
    FT_Face face(std::string_view id) const {
        // Fonts are looked up by string_view without building a string, which the map's
        // std::less<> comparison allows. Before the first font is added, firstId is empty and the
        // second lookup also finds nothing.
        auto it = faces.find(id);
        if (it == faces.end())
            it = faces.find(firstId);
        return it == faces.end() ? nullptr : it->second;
    }

    long advance(FT_Face face, int size, char32_t cp) const {
        const auto key = std::make_tuple(face, size, cp);
        if (auto it = advances.find(key); it != advances.end())
            return it->second;
        long adv = 0;
        if (!zeroWidth(cp)) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
            if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0)
                adv = face->glyph->advance.x;
        }
        // A glyph that fails to load is stored with advance 0 as well, so it is not tried again at
        // this size.
        advances.emplace(key, adv);
        return adv;
    }
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw std::runtime_error("FreeType could not start");
}

FontLibrary::~FontLibrary() {
    // Faces go before the library, since FT_Done_FreeType would destroy those still open and leave
    // these pointers dangling.
    for (auto& [id, face] : impl_->faces)
        FT_Done_Face(face);
    FT_Done_FreeType(impl_->library);
}

void FontLibrary::add(const std::string& id, const std::filesystem::path& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, path.c_str(), 0, &face) != 0)
        throw std::runtime_error("font \"" + id + "\": cannot read " + path.string());
    // The new file is already open at this point, so a failed read throws with the previous face
    // still in place. A replaced face is released here because the map holds only a raw pointer.
    if (auto it = impl_->faces.find(id); it != impl_->faces.end())
        FT_Done_Face(it->second);
    impl_->faces[id] = face;
    if (impl_->firstId.empty())
        impl_->firstId = id;
}

bool FontLibrary::has(std::string_view id) const {
    return impl_->faces.count(id) > 0;
}

std::u32string FontLibrary::decodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length, and 0 marks a byte that cannot start a
        // sequence. For C3 A9, C3 >> 5 is 6, so the length is 2; the lead leaves 3, and (3 << 6) |
        // 29 hex gives U+00E9.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // The length check comes first so that a sequence cut off at the end of the text is not
        // read past it.
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c >> 6) == 2;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only one byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

FontLibrary::Glyph FontLibrary::renderGlyph(std::string_view id, int pixelSize, char32_t cp) const {
    Glyph g;
    FT_Face face = impl_->face(id);
    if (!face || zeroWidth(cp) || cp == U'\n')
        return g;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize > 0 ? pixelSize : kDefaultSize));
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0)
        return g;
    const FT_Bitmap& bm = face->glyph->bitmap;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    g.coverage.resize(static_cast<std::size_t>(g.width * g.height));
    // Rows in FreeType's bitmap are pitch bytes apart, which can exceed the width; the copy packs
    // them tightly, with width as the stride.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<std::size_t>(y * g.width + x)] = bm.buffer[y * bm.pitch + x];
    return g;
}

float FontLibrary::ascender(std::string_view id, int pixelSize) const {
    if (pixelSize <= 0)
        pixelSize = kDefaultSize;
    FT_Face face = impl_->face(id);
    if (!face)
        return static_cast<float>(pixelSize) * 0.93f;
    // Centre the font's own ascent and descent in our line height.
    const float units = static_cast<float>(face->units_per_EM);
    const float ascent = static_cast<float>(face->ascender) / units * static_cast<float>(pixelSize);
    const float descent =
        -static_cast<float>(face->descender) / units * static_cast<float>(pixelSize);
    // The descender is negative in the font, hence the sign change above. With ascent 90 and
    // descent 20 at size 100, the line height is 117, the spare 7 is halved, and the baseline lies
    // at 93.5.
    return ascent + (lineHeight(pixelSize) - ascent - descent) * 0.5f;
}

Vec2 FontLibrary::measure(std::string_view text, std::string_view id, int pixelSize) const {
    if (pixelSize <= 0)
        pixelSize = kDefaultSize;
    FT_Face face = impl_->face(id);
    const std::u32string cps = decodeUtf8(text);
    int lines = 1;
    long widest = 0, current = 0;
    for (const char32_t cp : cps) {
        if (cp == U'\n') {
            ++lines;
            widest = std::max(widest, current);
            current = 0;
            continue;
        }
        // With no face at all, each code point counts as 38/64 of the pixel size: 9.5 pixels at
        // size 16.
        current += face ? impl_->advance(face, pixelSize, cp) : pixelSize * 38;
    }
    // The last line has no newline to close it, so it is compared here. Empty text still measures
    // one line high.
    widest = std::max(widest, current);
    return {static_cast<float>(widest) / 64.0f, lineHeight(pixelSize) * static_cast<float>(lines)};
}

} // namespace platform
