// The logo: the reticle and the game's name beside it, lettered with FreeType from a font of
// the font catalogue, with a dark outline and a soft drop shadow.

#include "platform/gui/text.h"
#include "platform/render/painter_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <stdexcept>

namespace platform::painting {

namespace {

struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Coverage of 0..1 per pixel.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> a;
    Mask(int w, int h) : width(w), height(h), a(static_cast<std::size_t>(w) * h, 0.f) {}
    // Reads outside the mask give 0, which `dilate`, `blur` and the shifted shadow rely on at the
    // borders. `ref` has no such check, so its callers must stay inside.
    float at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0.f;
        return a[static_cast<std::size_t>(y) * width + x];
    }
    float& ref(int x, int y) { return a[static_cast<std::size_t>(y) * width + x]; }
};

// Letters from a font file, rasterised by FreeType into a mask.
class Lettering {
  public:
    explicit Lettering(const std::string& path) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("FreeType could not start");
        // Owned before the font is opened, so a failure there still releases the library when the
        // constructor throws.
        library_.reset(library);
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
            throw std::runtime_error("cannot read the font " + path);
        face_.reset(face);
    }
    struct Ink {
        // Starts inside out, so the first glyph with ink sets all four sides. Text without ink
        // leaves it that way.
        float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f; // from the pen's start, y up
    };
    // Lays out `text` at `pixels` and hands each glyph's bitmap and position to `put`.
    template <class Put>
    Ink layout(const std::u32string& text, int pixels, float tracking, const Put& put) const {
        // Changes the shared face although the method is const, so every call sets its size anew.
        // A width of 0 means the same as the height.
        FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixels));
        Ink ink;
        float x = 0;
        FT_UInt previous = 0;
        for (const char32_t cp : text) {
            const FT_UInt index = FT_Get_Char_Index(face_.get(), cp);
            // Kerning needs a glyph before this one; index 0, the missing glyph, counts as none.
            // FreeType gives the distance in 64ths of a pixel.
            if (previous != 0 && FT_HAS_KERNING(face_.get())) {
                FT_Vector kern{};
                FT_Get_Kerning(face_.get(), previous, index, FT_KERNING_DEFAULT, &kern);
                x += static_cast<float>(kern.x) / 64.f;
            }
            // A glyph that fails to load is left out without moving the pen, and `previous` stays
            // at the last one loaded.
            if (FT_Load_Glyph(face_.get(), index, FT_LOAD_RENDER) != 0)
                continue;
            // The face has one slot, overwritten by the next load, so `put` must use the bitmap
            // before it returns.
            const FT_GlyphSlot g = face_->glyph;
            const float left = x + static_cast<float>(g->bitmap_left);
            // A space has no bitmap: it moves the pen but does not widen the ink.
            if (g->bitmap.width > 0) {
                ink.left = std::min(ink.left, left);
                ink.right = std::max(ink.right, left + static_cast<float>(g->bitmap.width));
                ink.top = std::max(ink.top, static_cast<float>(g->bitmap_top));
                ink.bottom = std::min(ink.bottom, static_cast<float>(g->bitmap_top) -
                                                      static_cast<float>(g->bitmap.rows));
            }
            put(g->bitmap, left, static_cast<float>(g->bitmap_top));
            // Tracking is a share of the letter size: 0.03 at 100 pixels adds 3 pixels after each
            // glyph.
            x += static_cast<float>(g->advance.x) / 64.f + tracking * static_cast<float>(pixels);
            previous = index;
        }
        return ink;
    }

  private:
    std::unique_ptr<FT_LibraryRec_, LibraryDone> library_;
    std::unique_ptr<FT_FaceRec_, FaceDone> face_; // after the library: released before it
};

// Thickens the mask by about `r` pixels: each pixel takes the strongest coverage around it,
// weighted by a soft-edged disc. The work per pixel grows with the square of `r`.
Mask dilate(const Mask& m, float r) {
    Mask out(m.width, m.height);
    const int n = static_cast<int>(std::ceil(r + 1.f));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -n; dy <= n; ++dy)
                for (int dx = -n; dx <= n; ++dx) {
                    // Full weight up to r - 0.5, none from r + 0.5 on. With r = 3, a neighbour 3
                    // pixels away counts half.
                    const float weight =
                        saturate(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    if (weight > 0)
                        best = std::max(best, m.at(x + dx, y + dy) * weight);
                }
            out.ref(x, y) = best;
        }
    return out;
}

// Averages along rows into `b`, then along columns back into `a`. Doing this twice gives a softer
// falloff than one box blur.
Mask blur(const Mask& m, int r) {
    Mask a = m, b(m.width, m.height);
    // The divisor stays the full window at the borders too, so what lies outside counts as empty
    // and the blur fades there.
    const float n = static_cast<float>(2 * r + 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                float sum = 0;
                for (int d = -r; d <= r; ++d)
                    sum += a.at(x + d, y);
                b.ref(x, y) = sum / n;
            }
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                float sum = 0;
                for (int d = -r; d <= r; ++d)
                    sum += b.at(x, y + d);
                a.ref(x, y) = sum / n;
            }
    }
    return a;
}

// In design units. The arms end at 70 and their round caps add 4, so the whole is 148 wide, the
// `reticleWidth` that `paintLogo` lays out with; change both together.
float reticle(V p, V c) {
    float d = ring(p, c, 57.f, 6.5f);
    d = unite(d, ring(p, c, 36.f, 1.8f));
    for (const V axis : {V(1.f, 0.f), V(-1.f, 0.f), V(0.f, 1.f), V(0.f, -1.f)})
        d = unite(d, segment(p, c + axis * 13.f, c + axis * 70.f, 4.f));
    return unite(d, circle(p, c, 4.5f));
}

struct LogoLook {
    C colour;
    std::string text;
    glm::ivec2 size;
    std::string fontFile;
    bool reticle = true;
};

LogoLook readLogo(const Fields& f) {
    f.allow({"kind", "size", "color", "text", "font", "reticle"});
    LogoLook look;
    look.colour = f.colour("color");
    look.text = f.text("text", "SNIPER");
    // The natural size equals the design size in `paintLogo`, which makes the scale 1.
    look.size = f.size({512, 168});
    look.fontFile = f.fontFile("font", "DejaVuSans-Bold");
    look.reticle = f.boolean("reticle", true);
    return look;
}

Image paintLogo(const LogoLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const V design(512.f, 168.f);
    const Pen pen = fitted(canvas, design);
    const float scale = pen.scale();
    // The same origin as in `fitted`, worked out again because the pen does not expose it. The
    // letters are placed in canvas pixels and must line up with the reticle.
    const V origin =
        (V(static_cast<float>(size.x), static_cast<float>(size.y)) - design * scale) * 0.5f;

    // Fit the word beside the reticle, then centre the pair.
    const Lettering letters(look.fontFile);
    const std::u32string word = FontLibrary::decodeUtf8(look.text);
    const float tracking = 0.03f;
    const auto nothing = [](const FT_Bitmap&, float, float) {};
    // With the reticle, 148 + 24 + 300 = 472 of the 512 units are used at most, which leaves about
    // 20 on each side.
    const float room = (look.reticle ? 300.f : 440.f) * scale, capHeight = 92.f * scale;
    // Measures at a trial size, then scales by the tighter limit. At scale 1, ink 400 wide and 73
    // high gives min(300 / 400, 92 / 73) = 0.75, hence 75 pixels.
    const int trial = std::max(4, static_cast<int>(100.f * scale));
    Lettering::Ink ink = letters.layout(word, trial, tracking, nothing);
    const float fit = std::min(room / std::max(1.f, ink.right - ink.left),
                               capHeight / std::max(1.f, ink.top - ink.bottom));
    const int pixels = std::max(4, static_cast<int>(static_cast<float>(trial) * fit));
    // Measured again at the final size, because rasterised glyphs do not scale exactly in
    // proportion.
    ink = letters.layout(word, pixels, tracking, nothing);
    const float reticleWidth = look.reticle ? 148.f : 0.f, gap = look.reticle ? 24.f : 0.f;
    const float textWidth = (ink.right - ink.left) / scale;
    const float left = (design.x - (reticleWidth + gap + textWidth)) / 2.f;
    const V centre(left + reticleWidth / 2.f, design.y / 2.f);

    // The reticle goes through a canvas of its own into the mask, so that it shares outline,
    // shadow and gradient with the letters.
    Canvas shape(size.x, size.y);
    if (look.reticle)
        fitted(shape, design).fill([&](V p) { return reticle(p, centre); }, rgba(C(1.f)));
    Mask mask(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            mask.ref(x, y) = shape.at(x, y).a;
    // Taking off `ink.left` puts the first visible pixel, not the pen's start, at the end of the
    // gap.
    const float penX = origin.x + (left + reticleWidth + gap) * scale - ink.left;
    // Ink is measured upwards and the canvas downwards. A top of 70 and a bottom of -2 put the
    // baseline 34 below the middle, so the ink reaches 36 to either side.
    const float baseline = origin.y + design.y / 2.f * scale + (ink.top + ink.bottom) / 2.f;
    letters.layout(word, pixels, tracking, [&](const FT_Bitmap& bitmap, float gx, float gy) {
        const int x0 = static_cast<int>(std::lround(penX + gx)),
                  y0 = static_cast<int>(std::lround(baseline - gy));
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= size.x || y >= size.y)
                    continue;
                // Rows lie `pitch` bytes apart, which may be more than the bitmap's width.
                const float v =
                    static_cast<float>(
                        bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col]) /
                    255.f;
                // The larger value, not the sum, keeps coverage within 1 where glyphs overlap.
                mask.ref(x, y) = std::max(mask.ref(x, y), v);
            }
    });

    const Mask outline = dilate(mask, 3.f * scale);
    // The radius is at least 1, so that the shadow of a very small logo is still blurred.
    const Mask shadow = blur(dilate(mask, 2.f * scale), std::max(1, static_cast<int>(3.f * scale)));
    const int drop = static_cast<int>(std::lround(4.f * scale));
    const C edge = darken(colour, 0.8f);
    const float top = origin.y + 16.f * scale, bottom = origin.y + 152.f * scale;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // Shadow, outline and fill go on in this order, each over the last. Reading `drop`
            // rows higher moves the shadow down.
            canvas.over(x, y, C(0.f), 0.5f * shadow.at(x, y - drop));
            canvas.over(x, y, edge, 0.95f * outline.at(x, y));
            // The gradient runs from 16 to 152 in design units: 35% lighter at the top, the plain
            // colour at t = 0.5 (y = 84 at scale 1), 18% darker at the bottom.
            const float t = saturate((static_cast<float>(y) - top) / (bottom - top));
            const C fill = t < 0.5f ? mixc(lighten(colour, 0.35f), colour, t * 2.f)
                                    : mixc(colour, darken(colour, 0.18f), t * 2.f - 1.f);
            canvas.over(x, y, fill, mask.at(x, y));
        }
    return canvas.image();
}

} // namespace

const Kind kLogo = kindOf<readLogo, paintLogo>("logo");

} // namespace platform::painting
