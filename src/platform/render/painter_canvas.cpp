/*
 * Turns the painter's premultiplied float pixels into a straight 8-bit image, and holds the pen
 * and description helpers shared by the picture kinds. The conversion rounds alpha first, divides
 * the colour of the pixels still visible by their alpha, fills the others from their neighbours,
 * and dithers last. The drawing helpers reach the canvas through a Pen only.
 */
#include "platform/render/painter_canvas.h"

#include <utility>

namespace platform::painting {

namespace {

// Gives the fully transparent pixels the colour of their nearest painted neighbours, so that a
// texture filtered at its edges and in its smaller mipmaps does not darken.
void spreadColour(std::vector<C>& colour, std::vector<std::uint8_t> known, int w, int h) {
    // Each round grows the painted area by one pixel in four directions. A wholly transparent
    // image stops after the first round, its colours still zero.
    for (bool changed = true; changed;) {
        changed = false;
        // New marks go into a copy, so a pixel filled in this round is no source until the next.
        // That lets `colour` be written in place.
        std::vector<std::uint8_t> next = known;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                if (known[i])
                    continue;
                C sum(0.f);
                int count = 0;
                for (const auto& [nx, ny] :
                     {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t j = static_cast<std::size_t>(ny) * w + nx;
                    if (known[j]) {
                        sum += colour[j];
                        ++count;
                    }
                }
                if (count > 0) {
                    colour[i] = sum / static_cast<float>(count);
                    next[i] = 1;
                    changed = true;
                }
            }
        known.swap(next);
    }
}

} // namespace

// Straight colour in 8 bits, with an ordered dither so that gradients show no bands.
Image Canvas::image() const {
    const std::size_t n = px_.size();
    std::vector<C> colour(n, C(0.f));
    std::vector<std::uint8_t> alpha(n), known(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = saturate(px_[i].a);
        alpha[i] = static_cast<std::uint8_t>(std::lround(a * 255.f));
        // Follows the rounded alpha, so a pixel too faint for 8 bits takes its neighbours' colour,
        // and the division below never meets a zero alpha.
        known[i] = alpha[i] > 0;
        if (known[i])
            colour[i] = glm::clamp(C(px_[i]) / a, C(0.f), C(1.f));
    }
    spreadColour(colour, std::move(known), w_, h_);
    static constexpr std::array<int, 16> kBayer{0, 8,  2, 10, 12, 4, 14, 6,
                                                3, 11, 1, 9,  15, 7, 13, 5};
    Image out(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w_ + x;
            // Offsets run from -0.46875 to 0.46875, so whole values stay put. A value of 100.3
            // becomes 101 where the matrix holds 11 to 15, in 5 pixels of 16.
            const float dither =
                (static_cast<float>(kBayer[(y & 3) * 4 + (x & 3)]) + 0.5f) / 16.f - 0.5f;
            std::uint8_t* p = out.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(
                    std::clamp(std::lround(colour[i][c] * 255.f + dither), 0l, 255l));
            p[3] = alpha[i];
        }
    return out;
}

// A pen that fits a `design`-sized drawing into the canvas, centred, keeping its proportions.
Pen fitted(Canvas& canvas, V design) {
    const float scale = std::min(static_cast<float>(canvas.width()) / design.x,
                                 static_cast<float>(canvas.height()) / design.y);
    const V origin = (V(static_cast<float>(canvas.width()), static_cast<float>(canvas.height())) -
                      design * scale) *
                     0.5f;
    return Pen(canvas, origin, scale);
}

// Darkens the edges and corners a little.
void vignette(const Pen& pen, V size, float strength) {
    pen.flood([&](V p) {
        // `d` has length 1 at the middle of an edge and about 1.41 in a corner, giving about 0.42
        // and 0.97 of `strength`.
        const V d = (p - size * 0.5f) / (size * 0.5f);
        return rgba(C(0.f), strength * smooth(0.6f, 1.5f, glm::length(d)));
    });
}

glm::ivec2 Fields::size(glm::ivec2 natural) const {
    const Value* v = find("size");
    if (!v)
        return natural;
    const auto n = numbers(*v, "size", 2, Bounds{1, 4096}, true, "a size [width, height]");
    return {static_cast<int>(n[0]), static_cast<int>(n[1])};
}

std::string Fields::fontFile(std::string_view field, const std::string& fallback) const {
    const Value* v = find(field);
    const std::string font = v ? text(*v, field) : fallback;
    // The fallback is looked up too, and an empty `fonts_` makes any name fail. `fail` must not
    // return, as no value follows it.
    if (const auto file = fonts_ ? fonts_(font) : std::nullopt)
        return *file;
    fail(field, "unknown font \"" + font + "\" (the fonts are those of fonts.yaml)", v);
}

} // namespace platform::painting
