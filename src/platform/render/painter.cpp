#include "platform/render/painter.h"

#include "platform/content_error.h"
#include "platform/gui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace platform {
namespace {

using V = glm::vec2;
using C = glm::vec3; // a colour, each channel 0..1
using Rgba = glm::vec4;

constexpr float kPi = 3.14159265358979f;
constexpr const char* kFile = "pictures.yaml";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// --- Small maths --------------------------------------------------------------------------

float radians(float degrees) {
    return degrees * kPi / 180.f;
}
float saturate(float v) {
    return std::clamp(v, 0.f, 1.f);
}
float smooth(float from, float to, float v) {
    const float t = saturate((v - from) / (to - from));
    return t * t * (3.f - 2.f * t);
}
C mixc(C a, C b, float t) {
    return a + (b - a) * t;
}
C lighten(C c, float t) {
    return mixc(c, C(1.f), t);
}
C darken(C c, float t) {
    return c * (1.f - t);
}
Rgba rgba(C c, float a = 1.f) {
    return {c, a};
}
float luminance(C c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}
V direction(float degrees) {
    return {std::cos(radians(degrees)), std::sin(radians(degrees))};
}
// `p` turned by `degrees` about `centre` (screen angles: positive turns clockwise, y is down).
V turn(V p, V centre, float degrees) {
    const V d = p - centre;
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return centre + V(c * d.x - s * d.y, s * d.x + c * d.y);
}

// --- Signed distances (negative inside), in the units of the points given -----------------

float circle(V p, V centre, float r) {
    return glm::length(p - centre) - r;
}
float ring(V p, V centre, float r, float halfWidth) {
    return std::abs(glm::length(p - centre) - r) - halfWidth;
}
float box(V p, V centre, V half, float r = 0.f) {
    const V q = glm::abs(p - centre) - half + r;
    return glm::length(glm::max(q, V(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A box with its own radius per corner: top left, top right, bottom right, bottom left.
float box4(V p, V centre, V half, glm::vec4 radii) {
    const V d = p - centre;
    const float r = d.x < 0 ? (d.y < 0 ? radii.x : radii.w) : (d.y < 0 ? radii.y : radii.z);
    const V q = glm::abs(d) - half + r;
    return glm::length(glm::max(q, V(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A stroke from `a` to `b` with round caps.
float segment(V p, V a, V b, float halfWidth) {
    const V pa = p - a, ba = b - a;
    const float t = saturate(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * t) - halfWidth;
}
// Close to the true distance near the outline, which is all the smoothing needs.
float ellipse(V p, V centre, V radii) {
    const V q = p - centre;
    const float k0 = glm::length(q / radii);
    const float k1 = glm::length(q / (radii * radii));
    if (k1 < 1e-6f)
        return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1.f) / k1;
}
float polygon(V p, std::span<const V> v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const V e = v[j] - v[i], w = p - v[i];
        const V b = w - e * saturate(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}
float polygon(V p, std::initializer_list<V> v) {
    return polygon(p, std::span<const V>(v.begin(), v.size()));
}
// Part of a ring from angle `from` to `to` (degrees, clockwise on screen), round ends.
float arc(V p, V centre, float r, float halfWidth, float from, float to) {
    const V q = p - centre;
    float angle = std::atan2(q.y, q.x) * 180.f / kPi - from;
    angle = std::fmod(std::fmod(angle, 360.f) + 360.f, 360.f);
    if (angle <= to - from)
        return std::abs(glm::length(q) - r) - halfWidth;
    return std::min(glm::length(q - direction(from) * r), glm::length(q - direction(to) * r)) -
           halfWidth;
}
float unite(float a, float b) {
    return std::min(a, b);
}
float intersect(float a, float b) {
    return std::max(a, b);
}
float cut(float a, float b) {
    return std::max(a, -b);
}
// The band of width `width` just inside an outline.
float inner(float d, float width) {
    return std::max(d, -(d + width));
}

// --- Deterministic randomness from a picture's id ------------------------------------------

class Rng {
  public:
    explicit Rng(std::string_view seed) {
        std::uint64_t h = 1469598103934665603ull; // FNV-1a
        for (const unsigned char ch : seed) {
            h ^= ch;
            h *= 1099511628211ull;
        }
        state_ = h;
    }
    std::uint64_t next() { // splitmix64
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) / 16777216.f; }
    float range(float a, float b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(float p) { return unit() < p; }

  private:
    std::uint64_t state_;
};

// --- Canvas and pen ------------------------------------------------------------------------

// Premultiplied float pixels while painting; straight 8-bit RGBA at the end.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, Rgba(0.f)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    void over(int x, int y, C c, float a) {
        Rgba& d = at(x, y);
        d = Rgba(c * a, a) + d * (1.f - a);
    }
    Image image() const;

  private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Gives the fully transparent pixels the colour of their nearest painted neighbours, so that a
// texture filtered at its edges and in its smaller mipmaps does not darken.
void spreadColour(std::vector<C>& colour, std::vector<std::uint8_t> known, int w, int h) {
    for (bool changed = true; changed;) {
        changed = false;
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

// Straight colour in 8 bits, with an ordered dither so that gradients show no bands.
Image Canvas::image() const {
    const std::size_t n = px_.size();
    std::vector<C> colour(n, C(0.f));
    std::vector<std::uint8_t> alpha(n), known(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = saturate(px_[i].a);
        alpha[i] = static_cast<std::uint8_t>(std::lround(a * 255.f));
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

struct Box {
    V min, max;
};
Box around(V centre, V half) {
    return {centre - half, centre + half};
}

template <class Paint> Rgba colourAt(const Paint& paint, V p) {
    if constexpr (std::is_invocable_v<const Paint&, V>)
        return paint(p);
    else
        return paint;
}

// Draws shapes given as signed distances in design units: pixel = origin + design * scale.
class Pen {
  public:
    explicit Pen(Canvas& canvas, V origin = V(0.f), float scale = 1.f)
        : canvas_(canvas), origin_(origin), scale_(scale) {}
    float scale() const { return scale_; }
    // The same pen drawing only inside `limit` (design units): small details need not visit
    // the whole canvas.
    Pen within(Box limit) const {
        Pen out = *this;
        out.limit_ = limit;
        return out;
    }

    // Covers the shape with `paint` (a colour or a function of the point); `soft` widens the
    // edge beyond one pixel, in design units; `bounds` limits the pixels looked at.
    template <class Sdf, class Paint>
    void fill(const Sdf& sdf, const Paint& paint, float soft = 0.f,
              std::optional<Box> bounds = std::nullopt) const {
        const float edge = std::max(1.f, soft * scale_);
        visit(bounds.value_or(limit_), soft, [&](int x, int y, V p) {
            const float cover = saturate(0.5f - sdf(p) * scale_ / edge);
            if (cover <= 0.f)
                return;
            const Rgba c = colourAt(paint, p);
            canvas_.over(x, y, C(c), c.a * cover);
        });
    }
    template <class Paint> void flood(const Paint& paint) const {
        fill([](V) { return -1e6f; }, paint);
    }
    // Keeps only what lies inside the shape.
    template <class Sdf> void clip(const Sdf& sdf) const {
        visit(Box{V(0.f), V(0.f)}, 0.f,
              [&](int x, int y, V p) { canvas_.at(x, y) *= saturate(0.5f - sdf(p) * scale_); });
    }

  private:
    // Calls `f` for the pixels of `bounds` (design units; an empty box: all of them).
    template <class F> void visit(Box bounds, float soft, const F& f) const {
        int x0 = 0, y0 = 0, x1 = canvas_.width(), y1 = canvas_.height();
        if (bounds.max.x > bounds.min.x) {
            const float margin = soft + 2.f / scale_;
            const V lo = origin_ + (bounds.min - margin) * scale_;
            const V hi = origin_ + (bounds.max + margin) * scale_;
            x0 = std::max(x0, static_cast<int>(std::floor(lo.x)));
            y0 = std::max(y0, static_cast<int>(std::floor(lo.y)));
            x1 = std::min(x1, static_cast<int>(std::ceil(hi.x)));
            y1 = std::min(y1, static_cast<int>(std::ceil(hi.y)));
        }
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                f(x, y,
                  (V(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - origin_) /
                      scale_);
    }

    Canvas& canvas_;
    V origin_;
    float scale_;
    Box limit_{V(0.f), V(0.f)}; // empty: no limit
};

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
        const V d = (p - size * 0.5f) / (size * 0.5f);
        return rgba(C(0.f), strength * smooth(0.6f, 1.5f, glm::length(d)));
    });
}

// --- Reading a description -----------------------------------------------------------------

std::string joined(std::span<const std::string_view> names) {
    std::string out;
    for (const auto name : names) {
        if (!out.empty())
            out += ", ";
        out += name;
    }
    return out;
}

class Fields {
  public:
    Fields(const Value& d, const std::string& id) : d_(d), id_(id) {}
    const std::string& id() const { return id_; }

    [[noreturn]] void fail(std::string_view field, const std::string& message,
                           const Value* at = nullptr) const {
        throw ContentError(kFile, at && at->line > 0 ? at->line : d_.line,
                           id_ + "." + std::string(field), message);
    }
    void allow(std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : d_.entries)
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                fail(key,
                     "unknown field (expected " +
                         joined(std::span<const std::string_view>(keys.begin(), keys.size())) + ")",
                     &value);
    }
    const Value* get(std::string_view field) const { return d_.find(field); }
    const Value& need(std::string_view field) const {
        if (const Value* v = get(field))
            return *v;
        fail(field, "missing");
    }

    static std::optional<double> numberOf(const Value& v) {
        if (v.kind != Value::Kind::Scalar || v.quoted)
            return std::nullopt;
        const std::string& s = v.scalar;
        double out = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(out))
            return std::nullopt;
        return out;
    }
    float number(const Value& v, std::string_view field, float lo, float hi) const {
        const auto n = numberOf(v);
        if (!n || *n < lo || *n > hi)
            fail(field,
                 "expected a number from " + format(lo) + " to " + format(hi) + ", found " +
                     found(v),
                 &v);
        return static_cast<float>(*n);
    }
    float number(std::string_view field, float fallback, float lo, float hi) const {
        const Value* v = get(field);
        return v ? number(*v, field, lo, hi) : fallback;
    }
    C colour(const Value& v, std::string_view field) const {
        const auto bad = [&] {
            fail(field,
                 "expected a colour [r, g, b] of three numbers from 0 to 1, found " + found(v), &v);
        };
        if (v.kind != Value::Kind::List || v.items.size() != 3)
            bad();
        C c;
        for (int i = 0; i < 3; ++i) {
            const auto n = numberOf(v.items[i]);
            if (!n || *n < 0 || *n > 1)
                bad();
            c[i] = static_cast<float>(*n);
        }
        return c;
    }
    C colour(std::string_view field) const { return colour(need(field), field); }
    bool boolean(std::string_view field, bool fallback) const {
        const Value* v = get(field);
        if (!v)
            return fallback;
        if (v->kind == Value::Kind::Scalar && !v->quoted &&
            (v->scalar == "true" || v->scalar == "false"))
            return v->scalar == "true";
        fail(field, "expected true or false, found " + found(*v), v);
    }
    // The index of the field's name in `names`; `fallback` when absent (-1: required).
    int choice(std::string_view field, std::span<const std::string_view> names,
               int fallback = -1) const {
        const Value* v = get(field);
        if (!v && fallback >= 0)
            return fallback;
        const Value& value = v ? *v : need(field);
        if (value.kind == Value::Kind::Scalar)
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == value.scalar)
                    return static_cast<int>(i);
        fail(field,
             (value.kind == Value::Kind::Scalar
                  ? "unknown " + std::string(field) + " \"" + value.scalar + "\""
                  : "expected a name, found " + found(value)) +
                 " (expected one of " + joined(names) + ")",
             &value);
    }
    glm::ivec2 size(glm::ivec2 natural) const {
        const Value* v = get("size");
        if (!v)
            return natural;
        if (v->kind != Value::Kind::List || v->items.size() != 2)
            fail("size", "expected [width, height] in pixels, found " + found(*v), v);
        glm::ivec2 out;
        for (int i = 0; i < 2; ++i) {
            const auto n = numberOf(v->items[i]);
            if (!n || *n != std::floor(*n) || *n < 1 || *n > 4096)
                fail("size",
                     "expected [width, height], whole numbers from 1 to 4096, found " + found(*v),
                     v);
            out[i] = static_cast<int>(*n);
        }
        return out;
    }

  private:
    static std::string format(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }
    static std::string found(const Value& v) {
        switch (v.kind) {
        case Value::Kind::Scalar:
            return "\"" + v.scalar + "\"";
        case Value::Kind::List:
            return "a list of " + std::to_string(v.items.size());
        case Value::Kind::Map:
            return "a map";
        case Value::Kind::Null:
            break;
        }
        return "nothing";
    }

    const Value& d_;
    const std::string& id_;
};

// --- Icons, in units of their size (centred on the origin, about -0.5 to 0.5) ----------------

constexpr std::array<std::string_view, 8> kButtonIcons{
    "play", "grid", "question", "arrow_left", "arrow_right", "house", "crosshair", "retry"};

float crosshairIcon(V q) {
    const float t = 0.055f;
    float d = ring(q, V(0.f), 0.3f, t);
    d = unite(d, segment(q, V(0.f, -0.47f), V(0.f, -0.17f), t));
    d = unite(d, segment(q, V(0.f, 0.17f), V(0.f, 0.47f), t));
    d = unite(d, segment(q, V(-0.47f, 0.f), V(-0.17f, 0.f), t));
    d = unite(d, segment(q, V(0.17f, 0.f), V(0.47f, 0.f), t));
    return unite(d, circle(q, V(0.f), 0.065f));
}

float arrowIcon(V q, float towards, float halfWidth) {
    const V r(q.x * towards, q.y);
    const V tip(0.42f, 0.f);
    float d = segment(r, V(-0.42f, 0.f), tip, halfWidth);
    d = unite(d, segment(r, tip, V(0.06f, -0.35f), halfWidth));
    return unite(d, segment(r, tip, V(0.06f, 0.35f), halfWidth));
}

float buttonIcon(int icon, V q) {
    switch (icon) {
    case 0: { // play: a triangle pointing right, centred on its centroid
        const float side = 0.84f, height = side * 0.8660254f;
        return polygon(q, {V(-height / 3.f, -side / 2.f), V(2.f * height / 3.f, 0.f),
                           V(-height / 3.f, side / 2.f)}) -
               0.05f;
    }
    case 1: { // grid: 3 x 3 rounded squares
        const float pitch = 0.36f;
        const V cell(std::clamp(std::round(q.x / pitch), -1.f, 1.f),
                     std::clamp(std::round(q.y / pitch), -1.f, 1.f));
        return box(q, cell * pitch, V(0.13f), 0.05f);
    }
    case 2: { // question: a hook, a stem and a dot
        const V c(0.f, -0.17f);
        const float r = 0.215f, t = 0.085f;
        float d = arc(q, c, r, t, 165.f, 450.f);
        d = unite(d, segment(q, V(0.f, c.y + r), V(0.f, 0.12f), t));
        return unite(d, circle(q, V(0.f, 0.39f), 0.095f));
    }
    case 3:
    case 4:
        return arrowIcon(q, icon == 3 ? -1.f : 1.f, 0.085f);
    case 5: { // house: roof, chimney and body, with a door cut out
        const float roof =
            polygon(q, {V(0.f, -0.45f), V(0.48f, -0.03f), V(-0.48f, -0.03f)}) - 0.03f;
        const float body = box(q, V(0.f, 0.21f), V(0.33f, 0.25f), 0.04f);
        const float chimney = box(q, V(0.25f, -0.28f), V(0.055f, 0.12f), 0.015f);
        const float door = box(q, V(0.f, 0.34f), V(0.085f, 0.17f), 0.03f);
        return cut(unite(unite(roof, body), chimney), door);
    }
    case 6:
        return crosshairIcon(q);
    case 7: { // retry: a circular arrow turning clockwise
        const float r = 0.33f, t = 0.085f, from = -40.f, to = 240.f;
        const float body = arc(q, V(0.f), r, t, from, to);
        const V n = direction(to), tangent(-n.y, n.x), at = n * r;
        const float head = polygon(q, {at + tangent * 0.23f, at + n * 0.2f - tangent * 0.02f,
                                       at - n * 0.2f - tangent * 0.02f}) -
                           0.02f;
        return unite(body, head);
    }
    }
    return 1e6f;
}

// A pictogram of a person: head and shoulders.
float person(V q, V head, float size) {
    const float h = circle(q, head, 0.19f * size);
    const float body = box4(q, head + V(0.f, 0.52f * size), V(0.36f * size, 0.22f * size),
                            glm::vec4(0.24f * size, 0.24f * size, 0.05f * size, 0.05f * size));
    return unite(h, body);
}

constexpr std::array<std::string_view, 4> kHelpIcons{"comeout", "shoot", "next", "previous"};

float helpIcon(int icon, V q) {
    switch (icon) {
    case 0: { // comeout: a car with its door open and a person stepping out of it
        const float body =
            box4(q, V(-0.3f, 0.12f), V(0.21f, 0.1f), glm::vec4(0.04f, 0.08f, 0.03f, 0.03f));
        const float cabin =
            polygon(q, {V(-0.48f, 0.03f), V(-0.4f, -0.18f), V(-0.22f, -0.18f), V(-0.12f, 0.03f)}) -
            0.02f;
        float car = unite(body, cabin);
        car = cut(car, polygon(q, {V(-0.42f, -0.01f), V(-0.37f, -0.13f), V(-0.25f, -0.13f),
                                   V(-0.19f, -0.01f)}));
        car = cut(car, circle(q, V(-0.33f, 0.25f), 0.12f));
        car = unite(car, circle(q, V(-0.33f, 0.25f), 0.075f));
        float door =
            polygon(q, {V(-0.05f, -0.14f), V(0.05f, -0.22f), V(0.05f, 0.2f), V(-0.05f, 0.2f)}) -
            0.015f;
        door = cut(door, polygon(q, {V(-0.025f, -0.1f), V(0.025f, -0.15f), V(0.025f, -0.01f),
                                     V(-0.025f, -0.01f)}));
        const float w = 0.05f;
        float man = circle(q, V(0.29f, -0.33f), 0.08f);
        man = unite(man, segment(q, V(0.27f, -0.19f), V(0.24f, 0.04f), 0.07f));     // torso
        man = unite(man, segment(q, V(0.27f, -0.15f), V(0.41f, -0.03f), w * 0.8f)); // front arm
        man =
            unite(man, segment(q, V(0.26f, -0.15f), V(0.13f, -0.07f), w * 0.8f)); // arm on the door
        man = unite(man, segment(q, V(0.24f, 0.04f), V(0.38f, 0.16f), w));        // front thigh
        man = unite(man, segment(q, V(0.38f, 0.16f), V(0.4f, 0.36f), w));         // front shin
        man = unite(man, segment(q, V(0.24f, 0.04f), V(0.17f, 0.2f), w));         // back thigh
        man = unite(man, segment(q, V(0.17f, 0.2f), V(0.1f, 0.36f), w));          // back shin
        const float ground = segment(q, V(-0.48f, 0.42f), V(0.46f, 0.42f), 0.02f);
        return unite(unite(unite(car, door), man), ground);
    }
    case 1:
        return crosshairIcon(q);
    case 2:
    case 3: {
        const float arrow =
            arrowIcon((q - V(0.f, -0.34f)) / 0.42f, icon == 2 ? 1.f : -1.f, 0.11f) * 0.42f;
        return unite(arrow, person(q, V(0.f, 0.07f), 0.66f));
    }
    }
    return 1e6f;
}

// --- Kinds ---------------------------------------------------------------------------------

// A night sky: the gradient, a haze of city light above the horizon, stars when it is dark.
void drawSky(const Pen& pen, V size, C top, C bottom, Rng& rng) {
    const float h = size.y, k = h / 576.f;
    pen.flood([&](V p) { return rgba(mixc(top, bottom, smooth(-0.1f, 1.05f, p.y / h))); });
    const float horizon = h * 0.72f;
    pen.flood([&](V p) {
        const float t = (p.y - horizon) / (h * 0.16f);
        return rgba(lighten(bottom, 0.35f), 0.22f * std::exp(-t * t));
    });
    if (luminance(top) >= 0.2f)
        return;
    for (int i = 0; i < 70; ++i) {
        const V at(rng.range(0.f, size.x), rng.range(0.f, h * 0.5f) * rng.range(0.3f, 1.f));
        const float r = rng.range(0.5f, 1.3f) * k;
        const float a = rng.range(0.15f, 0.55f) * (1.f - at.y / (h * 0.55f));
        pen.fill([&](V p) { return circle(p, at, r); }, rgba(C(0.9f, 0.93f, 1.f), a), 0.f,
                 around(at, V(r)));
    }
}

// Two rows of buildings along the bottom third: a hazy far row and a dark near row with lit
// windows, stepped tops, antennas and one water tower. Details are designed at 576 pixels high.
class Skyline {
  public:
    Skyline(const Pen& pen, V size, C top, C bottom, Rng& rng)
        : pen_(pen), w_(size.x), h_(size.y), k_(size.y / 576.f), rng_(rng),
          far_(mixc(mixc(top, bottom, 0.55f), C(0.f), 0.25f)), near_(mixc(top, C(0.f), 0.5f)) {}

    void draw() {
        farRow();
        nearRow();
    }

  private:
    void block(float x, float width, float roof, C colour) const {
        const V c(x + width / 2.f, (roof + h_) / 2.f + 10.f * k_);
        const V half(width / 2.f, (h_ - roof) / 2.f + 10.f * k_);
        pen_.fill([&](V p) { return box(p, c, half); }, rgba(colour), 0.f, around(c, half));
    }

    void farRow() {
        for (float x = -20.f * k_; x < w_ + 20.f * k_;) {
            const float bw = rng_.range(0.035f, 0.075f) * w_;
            const float roof = h_ - rng_.range(0.14f, 0.30f) * h_;
            const float cx = x + bw / 2.f;
            block(x, bw, roof, far_);
            const float feature = rng_.unit();
            if (feature < 0.12f) { // a spire on a narrow tier
                const float tier = rng_.range(0.02f, 0.04f) * h_;
                const V base(cx, roof - tier), tip(cx, base.y - rng_.range(0.04f, 0.07f) * h_);
                pen_.fill(
                    [&](V p) {
                        return unite(
                            box(p, V(cx, roof - tier / 2.f + 1.f), V(bw * 0.2f, tier / 2.f + 1.f)),
                            polygon(p, {tip, V(cx + bw * 0.1f, base.y + 1.f),
                                        V(cx - bw * 0.1f, base.y + 1.f)}));
                    },
                    rgba(far_), 0.f, Box{V(cx - bw, tip.y), V(cx + bw, roof + 2.f)});
            } else if (feature < 0.4f) { // a stepped top
                const V sc(cx + rng_.range(-0.15f, 0.15f) * bw, roof);
                const V sh(bw * rng_.range(0.25f, 0.38f), rng_.range(0.015f, 0.04f) * h_);
                pen_.fill([&](V p) { return box(p, sc, sh); }, rgba(far_), 0.f, around(sc, sh));
            }
            windows(x, x + bw, roof, 0.05f, 0.45f);
            x += bw + rng_.range(-4.f, 6.f) * k_;
        }
    }

    void nearRow() {
        const float towerAt = rng_.range(0.15f, 0.85f) * w_;
        bool tower = false;
        for (float x = -10.f * k_; x < w_ + 10.f * k_;) {
            const float bw = rng_.range(0.05f, 0.11f) * w_, bh = rng_.range(0.09f, 0.31f) * h_;
            const float roof = h_ - bh;
            block(x, bw, roof, near_);
            float top = roof;
            if (rng_.chance(0.35f)) {
                const float sh = rng_.range(0.025f, 0.06f) * h_;
                const float sw = bw * rng_.range(0.45f, 0.75f);
                block(x + bw / 2.f - sw / 2.f + rng_.range(-0.1f, 0.1f) * bw, sw, roof - sh, near_);
                top = roof - sh;
            }
            if (!tower && x + bw > towerAt && bh < 0.26f * h_) {
                tower = true;
                waterTower(V(x + bw * 0.35f, top));
            } else if (rng_.chance(0.3f)) {
                antenna(V(x + bw * rng_.range(0.3f, 0.7f), top));
            }
            windows(x, x + bw, roof, rng_.range(0.08f, 0.24f), 1.f);
            x += bw + rng_.range(-2.f, 3.f) * k_;
        }
    }

    // A tank with a pointed roof on legs, standing on the roof at `foot`.
    void waterTower(V foot) const {
        const float tw = 16.f * k_, th = 20.f * k_, legs = 14.f * k_;
        const V tc(foot.x, foot.y - legs - th / 2.f);
        const float base = tc.y + th / 2.f;
        pen_.fill(
            [&](V p) {
                float d = box(p, tc, V(tw / 2.f, th / 2.f), 2.f * k_);
                d = unite(d, polygon(p, {V(tc.x, tc.y - th / 2.f - 9.f * k_),
                                         V(tc.x + tw / 2.f + 2.f * k_, tc.y - th / 2.f + 1.f),
                                         V(tc.x - tw / 2.f - 2.f * k_, tc.y - th / 2.f + 1.f)}));
                for (const float side : {-1.f, 1.f})
                    d = unite(d, segment(p, V(tc.x + side * tw * 0.4f, base),
                                         V(tc.x + side * tw * 0.55f, foot.y + 1.f), k_));
                return unite(d, segment(p, V(tc.x - tw * 0.5f, base + legs * 0.5f),
                                        V(tc.x + tw * 0.5f, base + legs * 0.5f), 0.7f * k_));
            },
            rgba(near_), 0.f, Box{tc - V(tw, th + 12.f * k_), V(tc.x + tw, foot.y + 2.f)});
    }

    // A mast with a red warning light.
    void antenna(V foot) const {
        const V tip(foot.x, foot.y - rng_.range(0.04f, 0.09f) * h_);
        pen_.fill([&](V p) { return segment(p, foot, tip, 1.1f * k_); }, rgba(near_), 0.f,
                  Box{V(tip.x - 3.f, tip.y - 3.f), V(foot.x + 3.f, foot.y + 1.f)});
        pen_.fill([&](V p) { return circle(p, tip, 5.f * k_); }, rgba(C(1.f, 0.2f, 0.15f), 0.18f),
                  4.f * k_, around(tip, V(10.f * k_)));
        pen_.fill([&](V p) { return circle(p, tip, 1.6f * k_); }, rgba(C(1.f, 0.3f, 0.2f), 0.9f),
                  0.f, around(tip, V(2.f * k_)));
    }

    // A grid of windows, a share `lit` of them lit in warm colours with a faint glow.
    void windows(float x0, float x1, float roof, float lit, float dim) const {
        static constexpr std::array<C, 3> kWarm{C(1.f, 0.82f, 0.45f), C(1.f, 0.7f, 0.36f),
                                                C(0.95f, 0.92f, 0.72f)};
        const float sx = rng_.range(9.f, 12.f) * k_, sy = rng_.range(12.f, 15.f) * k_;
        const V half(1.5f * k_, 2.f * k_);
        for (float y = roof + 9.f * k_; y < h_ - 6.f * k_; y += sy)
            for (float x = x0 + 6.f * k_; x < x1 - 5.f * k_; x += sx) {
                if (!rng_.chance(lit))
                    continue;
                const V at(x + half.x, y + half.y);
                const C c = kWarm[static_cast<std::size_t>(rng_.below(3))];
                const float a = rng_.range(0.6f, 0.95f) * dim;
                pen_.fill([&](V p) { return circle(p, at, 4.f * k_); }, rgba(c, 0.10f * a),
                          4.f * k_, around(at, V(8.f * k_)));
                pen_.fill([&](V p) { return box(p, at, half, 0.6f * k_); }, rgba(c, a), 0.f,
                          around(at, half));
            }
    }

    const Pen& pen_;
    float w_, h_, k_;
    Rng& rng_;
    C far_, near_;
};

Image paintBackdrop(const Fields& f) {
    f.allow({"kind", "size", "top", "bottom", "skyline"});
    const C top = f.colour("top"), bottom = f.colour("bottom");
    const bool skyline = f.boolean("skyline", false);
    const glm::ivec2 size = f.size({1024, 576});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V extent(static_cast<float>(size.x), static_cast<float>(size.y));
    Rng rng(f.id());
    drawSky(pen, extent, top, bottom, rng);
    if (skyline)
        Skyline(pen, extent, top, bottom, rng).draw();
    vignette(pen, extent, 0.35f);
    return canvas.image();
}

Image paintButton(const Fields& f) {
    f.allow({"kind", "size", "icon", "color", "accent"});
    const int icon = f.choice("icon", kButtonIcons);
    const C base = f.colour("color"), accent = f.colour("accent");
    const glm::ivec2 size = f.size({256, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const V centre(w / 2.f, h / 2.f);
    const float radius = 0.22f * std::min(w, h);
    const auto body = [&](V p) { return box(p, centre, centre - 1.f, radius); };

    pen.fill(body,
             [&](V p) { return rgba(mixc(lighten(base, 0.08f), darken(base, 0.16f), p.y / h)); });
    pen.fill([&](V p) { return intersect(body(p) + 4.f, p.y - h * 0.5f); },
             [&](V p) { return rgba(C(1.f), 0.11f * (1.f - saturate(p.y / (h * 0.5f)))); }, 2.f);
    pen.fill([&](V p) { return inner(body(p), 2.5f); },
             [&](V p) { return rgba(lighten(base, 0.45f), 0.85f - 0.6f * p.y / h); });

    const float s = 0.55f * std::min(w, h);
    const auto glyph = [&](V p) { return buttonIcon(icon, (p - centre) / s) * s; };
    pen.fill([&](V p) { return glyph(p - V(0.f, 0.025f * h)); }, rgba(C(0.f), 0.25f), 2.5f);
    pen.fill(glyph, rgba(accent));
    return canvas.image();
}

// Bands side by side (vertical: left to right) in proportion to their weights. Each is drawn
// to the far edge so that the next covers it exactly and no seam shows.
void bands(const Pen& pen, V size, const std::vector<std::pair<C, float>>& list, bool vertical) {
    float total = 0;
    for (const auto& [colour, weight] : list)
        total += weight;
    const float extent = vertical ? size.x : size.y;
    float from = 0;
    for (const auto& [colour, weight] : list) {
        const float start = from;
        pen.fill([&](V p) { return start - (vertical ? p.x : p.y); }, rgba(colour));
        from += weight / total * extent;
    }
}

std::vector<std::pair<C, float>> bandList(const Fields& f, std::string_view field, bool weighted) {
    const Value& v = f.need(field);
    const char* shape = weighted ? "a list of bands [r, g, b, weight]" : "three colours [r, g, b]";
    if (v.kind != Value::Kind::List || v.items.empty() || (!weighted && v.items.size() != 3))
        f.fail(field, std::string("expected ") + shape, &v);
    std::vector<std::pair<C, float>> out;
    for (const Value& item : v.items) {
        if (!weighted) {
            out.emplace_back(f.colour(item, field), 1.f);
            continue;
        }
        if (item.kind != Value::Kind::List || item.items.size() != 4)
            f.fail(field, "expected each band as [r, g, b, weight]", &item);
        Value rgb = item;
        rgb.items.pop_back();
        out.emplace_back(f.colour(rgb, field), f.number(item.items[3], field, 0.001f, 1000.f));
    }
    return out;
}

void unionJack(const Pen& pen, V size) {
    const C blue(0.004f, 0.129f, 0.412f), red(0.784f, 0.063f, 0.18f), white(1.f);
    const V c = size * 0.5f;
    const float u = size.y / 30.f; // the flag's construction unit: 1/30 of its height
    const V n1 = glm::normalize(V(size.y, -size.x)), n2 = glm::normalize(V(size.y, size.x));
    pen.flood(rgba(blue));
    pen.fill(
        [&](V p) {
            return std::min(std::abs(glm::dot(p - c, n1)), std::abs(glm::dot(p - c, n2))) - 3.f * u;
        },
        rgba(white));
    // St Patrick's red, offset in each quarter so that the broad white is uppermost at the hoist.
    pen.fill(
        [&](V p) {
            const V q = p - c;
            const V arm = glm::normalize(V(q.x < 0 ? -size.x : size.x, q.y < 0 ? -size.y : size.y));
            const float t = glm::dot(q, V(arm.y, -arm.x));
            return std::max(-t, t - 2.f * u);
        },
        rgba(red));
    pen.fill([&](V p) { return std::min(std::abs(p.x - c.x), std::abs(p.y - c.y)) - 5.f * u; },
             rgba(white));
    pen.fill([&](V p) { return std::min(std::abs(p.x - c.x), std::abs(p.y - c.y)) - 3.f * u; },
             rgba(red));
}

// Portugal's emblem: the yellow armillary sphere with the red and white shield.
void armillary(const Pen& pen, V centre, float height) {
    const C yellow(1.f, 0.85f, 0.05f), dark(0.35f, 0.25f, 0.f), red(0.85f, 0.05f, 0.05f);
    const C blue(0.05f, 0.2f, 0.6f);
    const float r = 0.24f * height, t = 0.022f * height;
    const auto rings = [&](V p, float grow) {
        float d = ring(p, centre, r, t + grow);
        const auto band = [&](V at, V radii, float degrees) {
            const V q = turn(p, at, -degrees);
            return std::abs(ellipse(q, at, radii)) - 0.6f * t - grow;
        };
        d = unite(d, band(centre, V(r, 0.3f * r), 0.f));
        d = unite(d, band(centre, V(0.42f * r, r), 0.f));
        d = unite(d, std::abs(ellipse(turn(p, centre, 30.f), centre, V(0.94f * r, 0.26f * r))) - t -
                         grow);
        return d;
    };
    pen.fill([&](V p) { return rings(p, 0.4f); }, rgba(dark, 0.5f));
    pen.fill([&](V p) { return rings(p, 0.f); }, rgba(yellow));
    const V half(0.12f * height, 0.145f * height);
    const glm::vec4 round(0.f, 0.f, 0.11f * height, 0.11f * height);
    pen.fill([&](V p) { return box4(p, centre, half + 0.012f * height, round); }, rgba(dark, 0.8f));
    pen.fill([&](V p) { return box4(p, centre, half, round); }, rgba(red));
    const V inside = half - 0.035f * height;
    pen.fill([&](V p) { return box4(p, centre, inside, round * 0.7f); }, rgba(C(1.f)));
    const float dot = 0.017f * height, step = 0.055f * height;
    for (const V at : {V(0.f, 0.f), V(0.f, -step), V(0.f, step), V(-step, 0.f), V(step, 0.f)})
        pen.fill([&](V p) { return circle(p, centre + at, dot); }, rgba(blue));
    const float edge = 0.1f * height;
    for (const V at :
         {V(-edge * 0.8f, -0.125f * height), V(0.f, -0.125f * height),
          V(edge * 0.8f, -0.125f * height), V(-edge, -0.03f * height), V(edge, -0.03f * height),
          V(-0.085f * height, 0.07f * height), V(0.085f * height, 0.07f * height)})
        pen.fill([&](V p) { return circle(p, centre + at, 0.012f * height); }, rgba(yellow));
}

Image paintFlag(const Fields& f) {
    f.allow({"kind", "size", "pattern", "tricolour_vertical", "tricolour_horizontal",
             "nordic_cross", "bands_horizontal", "bands_vertical", "emblem"});
    static constexpr std::array<std::string_view, 6> kLayouts{
        "pattern",      "tricolour_vertical", "tricolour_horizontal",
        "nordic_cross", "bands_horizontal",   "bands_vertical"};
    int layout = -1;
    for (std::size_t i = 0; i < kLayouts.size(); ++i)
        if (f.get(kLayouts[i])) {
            if (layout >= 0)
                f.fail(kLayouts[i], "a flag takes one of " + joined(kLayouts) + ", not two");
            layout = static_cast<int>(i);
        }
    if (layout < 0)
        f.fail("pattern", "missing: a flag takes one of " + joined(kLayouts));
    static constexpr std::array<std::string_view, 2> kEmblems{"none", "armillary"};
    const int emblem = f.choice("emblem", kEmblems, 0);
    const glm::ivec2 size = f.size({192, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V extent(static_cast<float>(size.x), static_cast<float>(size.y));

    switch (layout) {
    case 0: {
        static constexpr std::array<std::string_view, 1> kPatterns{"union_jack"};
        f.choice("pattern", kPatterns);
        unionJack(pen, extent);
        break;
    }
    case 1:
    case 2:
        bands(pen, extent, bandList(f, kLayouts[layout], false), layout == 1);
        break;
    case 3: { // Denmark's proportions: the hoist fields square, the cross 4/28 of the height
        const Value& v = f.need("nordic_cross");
        if (v.kind != Value::Kind::List || v.items.size() != 2)
            f.fail("nordic_cross", "expected [field colour, cross colour]", &v);
        const C field = f.colour(v.items[0], "nordic_cross"),
                cross = f.colour(v.items[1], "nordic_cross");
        const float unit = extent.y / 28.f;
        const V at(12.f * unit + 2.f * unit, extent.y / 2.f);
        pen.flood(rgba(field));
        pen.fill(
            [&](V p) { return std::min(std::abs(p.x - at.x), std::abs(p.y - at.y)) - 2.f * unit; },
            rgba(cross));
        break;
    }
    case 4:
    case 5:
        bands(pen, extent, bandList(f, kLayouts[layout], true), layout == 5);
        break;
    }
    if (emblem == 1) {
        float at = extent.x * 0.5f;
        if (layout == 5) { // on the boundary of the first two bands
            const auto list = bandList(f, "bands_vertical", true);
            float total = 0;
            for (const auto& band : list)
                total += band.second;
            at = list[0].second / total * extent.x;
        }
        armillary(pen, V(at, extent.y / 2.f), extent.y);
    }
    const V centre = extent * 0.5f;
    const float radius = 0.03f * extent.y;
    const auto outline = [&](V p) { return box(p, centre, centre - 0.25f, radius); };
    pen.clip(outline);
    pen.fill([&](V p) { return inner(outline(p), 1.2f); }, rgba(C(0.05f, 0.06f, 0.08f), 0.55f));
    return canvas.image();
}

// --- Portraits ------------------------------------------------------------------------------

constexpr std::array<std::string_view, 8> kStyles{"short", "bald",  "long",   "cap",
                                                  "hat",   "slick", "mohawk", "curly"};
constexpr std::array<std::string_view, 6> kExtras{"none",    "moustache", "beard",
                                                  "glasses", "scar",      "sunglasses"};

struct Face {
    C skin, hair, shirt;
    int style = 0, extra = 0;
    V centre{96.f, 94.f};
    V radii{40.f, 50.f};
    float eyeGap = 16.f;
    C iris;
    C backdrop;
    C headwear;
    float browTilt = 0.f;
    int mouth = 0;
    int collar = 0;
};

// The face outline: an oval narrowing towards the chin.
float faceShape(const Face& f, V p, float grow = 0.f) {
    V q = p - f.centre;
    if (q.y > 0.f)
        q.x *= 1.f + 0.2f * q.y / f.radii.y;
    return ellipse(q, V(0.f), f.radii + grow);
}
// The skull under the hair.
float crown(const Face& f, V p, float grow) {
    return ellipse(p, f.centre + V(0.f, -4.f), f.radii + V(3.f, 4.f) + grow);
}

// The hair styles over the face, one drawing each.
struct HairPainter {
    const Pen pen;
    const Face& f;
    Rng& rng;
    float cx = f.centre.x, fw = f.radii.x;
    C hair = f.hair, shade = darken(f.hair, 0.3f), shine = lighten(f.hair, 0.3f);

    void draw() const {
        switch (f.style) {
        case 0:
            return shortCrop();
        case 1:
            return bald();
        case 2:
            return longHair();
        case 3:
            return cap();
        case 4:
            return hat();
        case 5:
            return slick();
        case 6:
            return mohawk();
        case 7:
            return curly();
        }
    }

    // Hair in front of the ears, narrowing down to a rounded end at `bottom`.
    float sideburns(V p, float bottom) const {
        const float dx = std::abs(p.x - cx);
        const float inside = fw - 10.f + 6.f * saturate((p.y - 60.f) / (bottom - 60.f));
        const float end = glm::length(V(dx - (fw - 1.f), std::max(0.f, p.y - bottom + 3.f))) - 3.f;
        return intersect(crown(f, p, 0.5f),
                         intersect(inside - dx, p.y < bottom - 3.f ? -1e3f : end));
    }
    // Light strands across the top of `shape`.
    template <class Shape> void streaks(const Shape& shape, float alpha) const {
        for (int i = 0; i < 3; ++i) {
            const float r = 30.f + 6.f * static_cast<float>(i);
            const float from = 215.f + 12.f * static_cast<float>(i);
            pen.fill(
                [&](V p) {
                    return intersect(arc(p, f.centre + V(0.f, 6.f), r, 1.4f, from, from + 35.f),
                                     shape(p) + 3.f);
                },
                rgba(shine, alpha), 1.f);
        }
    }

    // Short: a crop with a tufted fringe
    void shortCrop() const {
        const auto shape = [&](V p) {
            const float dx = p.x - cx;
            // A fringe cut in short tufts.
            const float fringe = 60.f + 0.008f * dx * dx + 2.2f * std::abs(std::sin(dx * 0.28f));
            const float top = intersect(crown(f, p, 0.f), p.y - fringe);
            return unite(top, sideburns(p, 100.f));
        };
        pen.fill(shape, rgba(hair));
        pen.fill([&](V p) { return intersect(shape(p), -(shape(p) + 2.f)); }, rgba(shade, 0.5f),
                 1.5f);
        streaks(shape, 0.45f);
    }

    // Bald: a fringe round the sides and a shine on the scalp
    void bald() const {
        const auto shape = [&](V p) {
            const float dx = std::abs(p.x - cx);
            return intersect(crown(f, p, 1.5f),
                             ellipse(V(dx, p.y), V(fw + 2.f, 86.f), V(7.f, 14.f)));
        };
        pen.fill(shape, rgba(hair));
        pen.fill([&](V p) { return ellipse(p, V(cx - 12.f, 56.f), V(13.f, 7.f)); },
                 rgba(C(1.f), 0.22f), 5.f);
    }

    // Long: the fringe swept to one side and strands down both cheeks
    void longHair() const {
        const auto shape = [&](V p) {
            const float dx = p.x - cx;
            const float fringe = 54.f + 0.2f * dx + 0.006f * dx * dx;
            float d = intersect(crown(f, p, 1.f), p.y - fringe);
            // Strands down both cheeks, over the ears.
            const float frame = intersect(faceShape(f, p, 9.f), -faceShape(f, p, -4.f));
            d = unite(d, intersect(intersect(frame, p.y - 150.f), fw - 8.f - std::abs(dx)));
            return d;
        };
        pen.fill(shape, rgba(hair));
        streaks(shape, 0.4f);
        for (const float side : {-1.f, 1.f})
            pen.fill(
                [&](V p) {
                    return intersect(segment(p, V(cx + side * (fw + 2.f), 84.f),
                                             V(cx + side * (fw - 3.f), 146.f), 1.f),
                                     shape(p) + 2.f);
                },
                rgba(shade, 0.45f));
    }

    // Cap: crown, visor, seams and a badge
    void cap() const {
        pen.fill([&](V p) { return sideburns(p, 96.f); }, rgba(hair));
        const V dome(cx, 66.f);
        const auto crownShape = [&](V p) {
            return intersect(ellipse(p, dome, V(fw + 6.f, 33.f)), p.y - 66.f);
        };
        pen.fill(crownShape, [&](V p) {
            return rgba(
                mixc(lighten(f.headwear, 0.12f), darken(f.headwear, 0.1f), (p.y - 33.f) / 33.f));
        });
        for (const float side : {-1.f, 1.f})
            pen.fill(
                [&](V p) {
                    return intersect(segment(p, V(cx, 34.f), V(cx + side * 17.f, 66.f), 0.7f),
                                     crownShape(p) + 1.f);
                },
                rgba(darken(f.headwear, 0.4f), 0.6f));
        pen.fill([&](V p) { return circle(p, V(cx, 34.f), 3.f); }, rgba(darken(f.headwear, 0.2f)));
        pen.fill([&](V p) { return circle(p, V(cx, 52.f), 6.5f); },
                 rgba(lighten(f.headwear, 0.75f), 0.9f));
        pen.fill(
            [&](V p) {
                return intersect(faceShape(f, p), ellipse(p, V(cx, 73.f), V(fw + 4.f, 6.f)));
            },
            rgba(C(0.f), 0.22f), 4.f);
        pen.fill(
            [&](V p) { return intersect(ellipse(p, V(cx, 67.f), V(fw + 12.f, 8.f)), 63.f - p.y); },
            rgba(darken(f.headwear, 0.28f)));
    }

    // Hat: a brimmed hat with a band
    void hat() const {
        pen.fill([&](V p) { return sideburns(p, 96.f); }, rgba(hair));
        const V at(cx, 38.f), half(fw - 3.f, 22.f);
        pen.fill(
            [&](V p) {
                return intersect(faceShape(f, p), ellipse(p, V(cx, 67.f), V(fw + 4.f, 8.f)));
            },
            rgba(C(0.f), 0.3f), 5.f);
        pen.fill([&](V p) { return box4(p, at, half, glm::vec4(16.f, 16.f, 1.f, 1.f)); },
                 [&](V p) {
                     return rgba(mixc(lighten(f.headwear, 0.1f), darken(f.headwear, 0.15f),
                                      (p.x - cx + fw) / (2.f * fw)));
                 });
        pen.fill([&](V p) { return segment(p, V(cx, 19.f), V(cx, 30.f), 2.f); },
                 rgba(darken(f.headwear, 0.35f), 0.6f), 2.f);
        pen.fill([&](V p) { return box(p, V(cx, 52.f), V(half.x + 0.2f, 4.5f)); },
                 rgba(darken(f.headwear, 0.6f)));
        pen.fill([&](V p) { return ellipse(p, V(cx, 59.f), V(fw + 24.f, 8.5f)); },
                 rgba(darken(f.headwear, 0.12f)));
        pen.fill(
            [&](V p) { return intersect(ellipse(p, V(cx, 59.f), V(fw + 24.f, 8.5f)), 58.f - p.y); },
            rgba(lighten(f.headwear, 0.15f), 0.6f));
    }

    // Slick: combed back, shiny, a side parting
    void slick() const {
        const auto shape = [&](V p) {
            const float dx = p.x - cx;
            const float top =
                intersect(ellipse(p, f.centre + V(0.f, -3.f), f.radii + V(2.f, 3.f)),
                          p.y - (52.f + 0.011f * dx * dx - 4.f * std::exp(-dx * dx / 40.f)));
            return unite(top, sideburns(p, 84.f));
        };
        pen.fill(shape, rgba(hair));
        // A broad gloss along the top and fine comb lines running back.
        pen.fill(
            [&](V p) {
                return intersect(arc(p, f.centre + V(4.f, 14.f), 50.f, 3.5f, 228.f, 300.f),
                                 shape(p) + 2.f);
            },
            rgba(lighten(f.hair, 0.5f), 0.45f), 3.f);
        for (int i = 0; i < 5; ++i) {
            const float x = cx - 24.f + 12.f * static_cast<float>(i);
            pen.fill(
                [&](V p) {
                    return intersect(segment(p, V(x, 58.f), V(x * 0.7f + cx * 0.3f, 40.f), 0.7f),
                                     shape(p) + 3.f);
                },
                rgba(shine, 0.22f), 1.5f);
        }
        pen.fill(
            [&](V p) {
                return intersect(segment(p, V(cx - 14.f, 56.f), V(cx - 11.f, 40.f), 0.8f),
                                 shape(p) + 1.f);
            },
            rgba(darken(f.skin, 0.1f), 0.8f));
    }

    // Mohawk: shaved sides and a spiked crest
    void mohawk() const {
        pen.fill(
            [&](V p) { return unite(intersect(crown(f, p, 0.f), p.y - 64.f), sideburns(p, 96.f)); },
            rgba(hair, 0.28f));
        const auto crest = [&](V p) {
            return polygon(p, {V(cx - 9.f, 66.f), V(cx - 12.f, 46.f), V(cx - 17.f, 30.f),
                               V(cx - 8.f, 36.f), V(cx - 5.f, 14.f), V(cx, 30.f), V(cx + 6.f, 10.f),
                               V(cx + 8.f, 32.f), V(cx + 17.f, 26.f), V(cx + 12.f, 46.f),
                               V(cx + 9.f, 66.f)}) -
                   1.f;
        };
        pen.fill(crest, rgba(hair));
        pen.fill(
            [&](V p) {
                return intersect(segment(p, V(cx + 1.f, 62.f), V(cx + 3.f, 22.f), 1.5f),
                                 crest(p) + 2.f);
            },
            rgba(shine, 0.4f), 1.f);
    }

    // Curly: a mass of curls round the top of the head
    void curly() const {
        std::vector<std::pair<V, float>> curls;
        for (int i = 0; i <= 14; ++i) {
            const float a = 150.f + 240.f * static_cast<float>(i) / 14.f;
            const V at = f.centre + V(0.f, -8.f) + direction(a) * (f.radii + V(2.f, -4.f));
            curls.emplace_back(at, rng.range(9.f, 12.f));
        }
        const auto shape = [&](V p) {
            float d = intersect(crown(f, p, 2.f), p.y - 70.f);
            for (const auto& [at, r] : curls)
                if (at.y < 108.f)
                    d = unite(d, circle(p, at, r));
            return d;
        };
        pen.fill(shape, rgba(hair));
        for (const auto& [at, r] : curls)
            if (at.y < 108.f)
                pen.fill(
                    [&](V p) {
                        return intersect(arc(p, at, r * 0.55f, 1.2f, 200.f, 290.f), shape(p) + 1.f);
                    },
                    rgba(shine, 0.45f), 0.5f, around(at, V(r)));
    }
};

void drawExtra(const Pen& whole, const Face& f) {
    const float cx = f.centre.x, ey = 92.f, gap = f.eyeGap;
    const Pen pen =
        whole.within(Box{V(cx - f.radii.x - 8.f, 78.f), V(cx + f.radii.x + 8.f, 152.f)});
    const C beardColour = darken(f.hair, 0.12f);
    const auto moustache = [&](V p) {
        float d = 1e6f;
        for (const float side : {-1.f, 1.f}) {
            const V at(cx + side * 8.f, 115.5f);
            d = unite(d, ellipse(turn(p, at, side * 14.f), at, V(9.f, 3.6f)));
        }
        return d;
    };
    const auto temples = [&](V p) {
        return unite(
            segment(p, V(cx - gap - 11.f, ey - 2.f), V(cx - f.radii.x - 1.f, ey - 3.f), 1.f),
            segment(p, V(cx + gap + 11.f, ey - 2.f), V(cx + f.radii.x + 1.f, ey - 3.f), 1.f));
    };
    switch (f.extra) {
    case 1:
        pen.fill(moustache, rgba(beardColour));
        break;
    case 2: {
        const auto beard = [&](V p) {
            const float dx = (p.x - cx) / f.radii.x;
            const float line = 98.f + 12.f * std::max(0.f, 1.f - dx * dx);
            float d = intersect(faceShape(f, p, 3.f), line - p.y);
            return cut(d, ellipse(p, V(cx, 121.f), V(9.f, 3.5f)));
        };
        pen.fill(beard, rgba(beardColour));
        pen.fill(moustache, rgba(darken(beardColour, 0.1f)));
        pen.fill([&](V p) { return intersect(beard(p), 150.f - p.y); },
                 rgba(darken(beardColour, 0.25f), 0.4f), 6.f);
        break;
    }
    case 3: { // glasses
        const C frame(0.12f, 0.1f, 0.1f);
        for (const float side : {-1.f, 1.f}) {
            const V at(cx + side * gap, ey);
            pen.fill([&](V p) { return box(p, at, V(11.f, 8.f), 4.f); }, rgba(C(1.f), 0.15f));
            pen.fill([&](V p) { return std::abs(box(p, at, V(11.f, 8.f), 4.f)) - 1.f; },
                     rgba(frame));
        }
        pen.fill([&](V p) { return arc(p, V(cx, ey + 2.f), 5.5f, 1.f, 200.f, 340.f); },
                 rgba(frame));
        pen.fill(temples, rgba(frame));
        break;
    }
    case 4: { // a scar over the cheek, with stitches
        const C mark = mixc(darken(f.skin, 0.3f), C(0.6f, 0.2f, 0.2f), 0.45f);
        const V a(cx - gap - 7.f, 97.f), b(cx - gap + 4.f, 117.f);
        pen.fill([&](V p) { return segment(p, a, b, 1.3f); }, rgba(mark, 0.9f));
        const V along = glm::normalize(b - a), across(-along.y, along.x);
        for (int i = 1; i <= 3; ++i) {
            const V at = a + (b - a) * (static_cast<float>(i) / 4.f);
            pen.fill([&](V p) { return segment(p, at - across * 3.5f, at + across * 3.5f, 0.7f); },
                     rgba(mark, 0.8f));
        }
        break;
    }
    case 5: { // sunglasses
        const C lens(0.05f, 0.06f, 0.08f);
        for (const float side : {-1.f, 1.f}) {
            const V at(cx + side * gap, ey + 1.f);
            const auto shape = [&](V p) {
                return box4(p, at, V(12.f, 8.5f), glm::vec4(3.f, 3.f, 7.f, 7.f));
            };
            pen.fill(shape, rgba(lens, 0.97f));
            pen.fill(
                [&](V p) {
                    return intersect(segment(p, at + V(-8.f, 4.f), at + V(2.f, -9.f), 2.2f),
                                     shape(p) + 1.5f);
                },
                rgba(C(1.f), 0.3f), 1.f);
        }
        pen.fill(
            [&](V p) {
                return segment(p, V(cx - gap + 11.f, ey - 3.f), V(cx + gap - 11.f, ey - 3.f), 1.4f);
            },
            rgba(lens));
        pen.fill(temples, rgba(lens));
        break;
    }
    }
}

// The person's features: the description's colours and style, the rest varied by the id.
Face rollFace(const Fields& f, Rng& rng) {
    Face face;
    face.skin = f.colour("skin");
    face.hair = f.colour("hair");
    face.shirt = f.colour("shirt");
    face.style = f.choice("style", kStyles);
    face.extra = f.choice("extra", kExtras, 0);
    static constexpr std::array<C, 8> kBackdrops{C(0.55f, 0.62f, 0.70f), C(0.60f, 0.69f, 0.60f),
                                                 C(0.73f, 0.66f, 0.55f), C(0.64f, 0.58f, 0.71f),
                                                 C(0.53f, 0.68f, 0.70f), C(0.73f, 0.60f, 0.58f),
                                                 C(0.61f, 0.63f, 0.50f), C(0.64f, 0.65f, 0.67f)};
    static constexpr std::array<C, 6> kIrises{C(0.36f, 0.22f, 0.1f), C(0.18f, 0.11f, 0.06f),
                                              C(0.25f, 0.45f, 0.7f), C(0.3f, 0.5f, 0.3f),
                                              C(0.5f, 0.4f, 0.2f),   C(0.42f, 0.48f, 0.55f)};
    static constexpr std::array<C, 7> kHeadwear{C(0.75f, 0.12f, 0.12f), C(0.12f, 0.2f, 0.42f),
                                                C(0.12f, 0.12f, 0.13f), C(0.32f, 0.38f, 0.2f),
                                                C(0.38f, 0.27f, 0.17f), C(0.45f, 0.45f, 0.47f),
                                                C(0.85f, 0.5f, 0.12f)};
    face.backdrop = kBackdrops[static_cast<std::size_t>(rng.below(8))];
    face.iris = kIrises[static_cast<std::size_t>(rng.below(6))];
    face.headwear = kHeadwear[static_cast<std::size_t>(rng.below(7))];
    face.radii = V(rng.range(37.f, 42.f), rng.range(47.f, 52.f));
    face.eyeGap = rng.range(15.f, 17.f);
    face.browTilt = rng.range(-1.5f, 1.5f);
    face.mouth = rng.below(3);
    face.collar = rng.below(3);
    return face;
}

// A soft light behind the head; long hair falls behind the shoulders.
void drawBackground(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    pen.flood([&](V p) {
        const float t = glm::length((p - V(cx, 80.f)) / V(150.f, 160.f));
        return rgba(mixc(lighten(face.backdrop, 0.25f), darken(face.backdrop, 0.25f), saturate(t)));
    });
    if (kStyles[static_cast<std::size_t>(face.style)] == "long")
        pen.fill(
            [&](V p) {
                const float fw = face.radii.x;
                const float fall =
                    polygon(p, {V(cx - fw - 8.f, 80.f), V(cx + fw + 8.f, 80.f),
                                V(cx + fw + 17.f, 186.f), V(cx - fw - 17.f, 186.f)}) -
                    6.f;
                return unite(fall, crown(face, p, 6.f));
            },
            rgba(darken(face.hair, 0.15f)));
}

// Shoulders, neck and collar.
void drawTorso(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    const C skin = face.skin, shadow = darken(skin, 0.16f);
    const auto torso = [&](V p) {
        return box4(p, V(cx, 232.f), V(92.f, 66.f), glm::vec4(54.f, 54.f, 0.f, 0.f));
    };
    pen.fill(torso, [&](V p) {
        const float side = std::abs(p.x - cx) / 92.f;
        return rgba(mixc(lighten(face.shirt, 0.08f), darken(face.shirt, 0.22f),
                         saturate(side * side + (p.y - 168.f) / 120.f)));
    });
    const auto neck = [&](V p) { return box(p, V(cx, 152.f), V(16.f, 22.f), 8.f); };
    pen.fill(neck, rgba(shadow));
    switch (face.collar) {
    case 0: // round neck
        pen.fill([&](V p) { return intersect(ellipse(p, V(cx, 168.f), V(24.f, 10.f)), torso(p)); },
                 rgba(darken(face.shirt, 0.3f)));
        pen.fill([&](V p) { return ellipse(p, V(cx, 168.f), V(19.f, 7.f)); }, rgba(shadow));
        break;
    case 1: // open neck
        pen.fill(
            [&](V p) {
                return polygon(p, {V(cx - 17.f, 164.f), V(cx + 17.f, 164.f), V(cx, 192.f)}) - 1.f;
            },
            rgba(shadow));
        break;
    case 2: // shirt collar
        pen.fill(
            [&](V p) {
                return polygon(p, {V(cx - 16.f, 160.f), V(cx + 16.f, 160.f), V(cx, 184.f)});
            },
            rgba(shadow));
        for (const float side : {-1.f, 1.f})
            pen.fill(
                [&](V p) {
                    return polygon(p, {V(cx + side * 18.f, 158.f), V(cx + side * 1.f, 184.f),
                                       V(cx + side * 27.f, 178.f)}) -
                           1.f;
                },
                rgba(lighten(face.shirt, 0.3f)));
        break;
    }
    pen.fill([&](V p) { return intersect(neck(p), ellipse(p, V(cx, 140.f), V(26.f, 12.f))); },
             rgba(darken(skin, 0.3f), 0.6f), 4.f);
}

// Ears, then the face with a little colour on the cheeks.
void drawHead(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    const C skin = face.skin, shadow = darken(skin, 0.16f), light = lighten(skin, 0.1f);
    for (const float side : {-1.f, 1.f}) {
        const V at(cx + side * (face.radii.x + 1.f), 100.f);
        const Pen ear = pen.within(around(at, V(8.f, 12.5f)));
        ear.fill([&](V p) { return ellipse(p, at, V(7.5f, 12.f)); }, rgba(shadow));
        ear.fill([&](V p) { return ellipse(p, at + V(side * 0.5f, 0.f), V(3.5f, 7.f)); },
                 rgba(darken(skin, 0.3f), 0.6f), 1.5f);
    }
    pen.fill([&](V p) { return faceShape(face, p); },
             [&](V p) {
                 const V q = (p - face.centre) / face.radii;
                 return rgba(mixc(light, shadow, saturate(0.5f + 0.35f * q.x + 0.3f * q.y)));
             });
    for (const float side : {-1.f, 1.f}) {
        const V at(cx + side * 22.f, 110.f);
        pen.fill([&](V p) { return ellipse(p, at, V(9.f, 6.f)); },
                 rgba(C(0.9f, 0.35f, 0.35f), 0.12f), 6.f, around(at, V(9.f, 6.f)));
    }
}

// Eyes and brows.
void drawEyes(const Pen& whole, const Face& face) {
    const float cx = face.centre.x;
    const C skin = face.skin;
    const float ey = 92.f, gap = face.eyeGap;
    const C brow = mixc(face.hair, C(0.1f, 0.07f, 0.05f), 0.35f);
    for (const float side : {-1.f, 1.f}) {
        const V at(cx + side * gap, ey);
        const Pen pen = whole.within(Box{V(cx - 28.f, 76.f), V(cx + 28.f, 98.f)});
        const auto white = [&](V p) { return ellipse(p, at, V(7.5f, 4.6f)); };
        pen.fill(white, rgba(C(0.96f, 0.95f, 0.93f)));
        pen.fill([&](V p) { return intersect(circle(p, at, 3.7f), white(p)); }, rgba(face.iris));
        pen.fill([&](V p) { return circle(p, at, 1.7f); }, rgba(C(0.04f)));
        pen.fill([&](V p) { return circle(p, at + V(1.2f, -1.3f), 0.9f); }, rgba(C(1.f), 0.9f));
        pen.fill([&](V p) { return arc(p, at + V(0.f, 5.f), 9.3f, 0.9f, 232.f, 308.f); },
                 rgba(darken(skin, 0.65f)));
        const V inner(cx + side * 8.f, 82.5f + face.browTilt), mid(cx + side * 16.f, 80.f),
            outer(cx + side * 24.f, 82.5f);
        pen.fill(
            [&](V p) { return unite(segment(p, inner, mid, 2.1f), segment(p, mid, outer, 1.7f)); },
            rgba(brow));
    }
}

// Nose and mouth.
void drawNoseAndMouth(const Pen& whole, const Face& face) {
    const float cx = face.centre.x;
    const Pen pen = whole.within(Box{V(cx - 16.f, 92.f), V(cx + 16.f, 130.f)});
    const C skin = face.skin;
    pen.fill([&](V p) { return segment(p, V(cx - 2.f, 96.f), V(cx - 4.5f, 108.f), 1.4f); },
             rgba(darken(skin, 0.4f), 0.25f), 2.f);
    pen.fill([&](V p) { return ellipse(p, V(cx, 110.5f), V(6.5f, 3.f)); },
             rgba(darken(skin, 0.35f), 0.3f), 2.f);
    for (const float side : {-1.f, 1.f})
        pen.fill([&](V p) { return circle(p, V(cx + side * 3.5f, 111.f), 1.3f); },
                 rgba(darken(skin, 0.6f), 0.55f));
    const C lip = mixc(darken(skin, 0.4f), C(0.6f, 0.22f, 0.22f), 0.3f);
    const float my = 121.f;
    pen.fill([&](V p) { return ellipse(p, V(cx, my + 3.5f), V(6.f, 2.2f)); },
             rgba(darken(skin, 0.1f), 0.5f), 1.f);
    switch (face.mouth) {
    case 0:
        pen.fill([&](V p) { return arc(p, V(cx, my - 9.f), 10.f, 1.4f, 55.f, 125.f); }, rgba(lip));
        break;
    case 1:
        pen.fill([&](V p) { return segment(p, V(cx - 8.f, my), V(cx + 8.f, my), 1.4f); },
                 rgba(lip));
        break;
    default:
        pen.fill(
            [&](V p) { return segment(p, V(cx - 8.f, my + 0.5f), V(cx + 8.f, my - 1.5f), 1.4f); },
            rgba(lip));
        break;
    }
}

Image paintPortrait(const Fields& f) {
    f.allow({"kind", "size", "skin", "hair", "shirt", "style", "extra"});
    Rng rng(f.id());
    const Face face = rollFace(f, rng);
    const glm::ivec2 size = f.size({192, 216});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(192.f, 216.f));
    drawBackground(pen, face);
    drawTorso(pen, face);
    drawHead(pen, face);
    HairPainter{pen.within(Box{V(0.f), V(192.f, 160.f)}), face, rng}.draw();
    drawEyes(pen, face);
    drawNoseAndMouth(pen, face);
    drawExtra(pen, face);
    vignette(pen, V(192.f, 216.f), 0.3f);
    return canvas.image();
}

// --- Logo -----------------------------------------------------------------------------------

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
    explicit Lettering(const char* path) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            throw std::runtime_error("FreeType could not start");
        library_.reset(library);
        FT_Face face = nullptr;
        if (FT_New_Face(library, path, 0, &face) != 0)
            throw std::runtime_error(std::string("cannot read the font ") + path);
        face_.reset(face);
    }
    struct Ink {
        float left = 1e9f, right = -1e9f, top = -1e9f, bottom = 1e9f; // from the pen's start, y up
    };
    // Lays out `text` at `pixels` and hands each glyph's bitmap and position to `put`.
    template <class Put>
    Ink layout(const std::u32string& text, int pixels, float tracking, const Put& put) const {
        FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixels));
        Ink ink;
        float x = 0;
        FT_UInt previous = 0;
        for (const char32_t cp : text) {
            const FT_UInt index = FT_Get_Char_Index(face_.get(), cp);
            if (previous != 0 && FT_HAS_KERNING(face_.get())) {
                FT_Vector kern{};
                FT_Get_Kerning(face_.get(), previous, index, FT_KERNING_DEFAULT, &kern);
                x += static_cast<float>(kern.x) / 64.f;
            }
            if (FT_Load_Glyph(face_.get(), index, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot g = face_->glyph;
            const float left = x + static_cast<float>(g->bitmap_left);
            if (g->bitmap.width > 0) {
                ink.left = std::min(ink.left, left);
                ink.right = std::max(ink.right, left + static_cast<float>(g->bitmap.width));
                ink.top = std::max(ink.top, static_cast<float>(g->bitmap_top));
                ink.bottom = std::min(ink.bottom, static_cast<float>(g->bitmap_top) -
                                                      static_cast<float>(g->bitmap.rows));
            }
            put(g->bitmap, left, static_cast<float>(g->bitmap_top));
            x += static_cast<float>(g->advance.x) / 64.f + tracking * static_cast<float>(pixels);
            previous = index;
        }
        return ink;
    }

  private:
    std::unique_ptr<FT_LibraryRec_, LibraryDone> library_;
    std::unique_ptr<FT_FaceRec_, FaceDone> face_; // after the library: released before it
};

Mask dilate(const Mask& m, float r) {
    Mask out(m.width, m.height);
    const int n = static_cast<int>(std::ceil(r + 1.f));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -n; dy <= n; ++dy)
                for (int dx = -n; dx <= n; ++dx) {
                    const float weight =
                        saturate(r + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    if (weight > 0)
                        best = std::max(best, m.at(x + dx, y + dy) * weight);
                }
            out.ref(x, y) = best;
        }
    return out;
}

Mask blur(const Mask& m, int r) {
    Mask a = m, b(m.width, m.height);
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

float reticle(V p, V c) {
    float d = ring(p, c, 57.f, 6.5f);
    d = unite(d, ring(p, c, 36.f, 1.8f));
    for (const V axis : {V(1.f, 0.f), V(-1.f, 0.f), V(0.f, 1.f), V(0.f, -1.f)})
        d = unite(d, segment(p, c + axis * 13.f, c + axis * 70.f, 4.f));
    return unite(d, circle(p, c, 4.5f));
}

Image paintLogo(const Fields& f) {
    f.allow({"kind", "size", "color", "text"});
    const C colour = f.colour("color");
    std::string text = "SNIPER";
    if (const Value* v = f.get("text")) {
        if (v->kind != Value::Kind::Scalar || v->scalar.empty())
            f.fail("text", "expected a text", v);
        text = v->scalar;
    }
    const glm::ivec2 size = f.size({512, 168});
    Canvas canvas(size.x, size.y);
    const V design(512.f, 168.f);
    const Pen pen = fitted(canvas, design);
    const float scale = pen.scale();
    const V origin =
        (V(static_cast<float>(size.x), static_cast<float>(size.y)) - design * scale) * 0.5f;

    // Fit the word beside the reticle, then centre the pair.
    const Lettering letters(kBoldFont);
    const std::u32string word = FontLibrary::decodeUtf8(text);
    const float tracking = 0.03f;
    const auto nothing = [](const FT_Bitmap&, float, float) {};
    const float room = 300.f * scale, capHeight = 92.f * scale;
    const int trial = std::max(4, static_cast<int>(100.f * scale));
    Lettering::Ink ink = letters.layout(word, trial, tracking, nothing);
    const float fit = std::min(room / std::max(1.f, ink.right - ink.left),
                               capHeight / std::max(1.f, ink.top - ink.bottom));
    const int pixels = std::max(4, static_cast<int>(static_cast<float>(trial) * fit));
    ink = letters.layout(word, pixels, tracking, nothing);
    const float reticleWidth = 148.f, gap = 24.f;
    const float textWidth = (ink.right - ink.left) / scale;
    const float left = (design.x - (reticleWidth + gap + textWidth)) / 2.f;
    const V centre(left + reticleWidth / 2.f, design.y / 2.f);

    Canvas shape(size.x, size.y);
    fitted(shape, design).fill([&](V p) { return reticle(p, centre); }, rgba(C(1.f)));
    Mask mask(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            mask.ref(x, y) = shape.at(x, y).a;
    const float penX = origin.x + (left + reticleWidth + gap) * scale - ink.left;
    const float baseline = origin.y + design.y / 2.f * scale + (ink.top + ink.bottom) / 2.f;
    letters.layout(word, pixels, tracking, [&](const FT_Bitmap& bitmap, float gx, float gy) {
        const int x0 = static_cast<int>(std::lround(penX + gx)),
                  y0 = static_cast<int>(std::lround(baseline - gy));
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= size.x || y >= size.y)
                    continue;
                const float v =
                    static_cast<float>(
                        bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col]) /
                    255.f;
                mask.ref(x, y) = std::max(mask.ref(x, y), v);
            }
    });

    const Mask outline = dilate(mask, 3.f * scale);
    const Mask shadow = blur(dilate(mask, 2.f * scale), std::max(1, static_cast<int>(3.f * scale)));
    const int drop = static_cast<int>(std::lround(4.f * scale));
    const C edge = darken(colour, 0.8f);
    const float top = origin.y + 16.f * scale, bottom = origin.y + 152.f * scale;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            canvas.over(x, y, C(0.f), 0.5f * shadow.at(x, y - drop));
            canvas.over(x, y, edge, 0.95f * outline.at(x, y));
            const float t = saturate((static_cast<float>(y) - top) / (bottom - top));
            const C fill = t < 0.5f ? mixc(lighten(colour, 0.35f), colour, t * 2.f)
                                    : mixc(colour, darken(colour, 0.18f), t * 2.f - 1.f);
            canvas.over(x, y, fill, mask.at(x, y));
        }
    return canvas.image();
}

// --- Small kinds ------------------------------------------------------------------------------

Image paintScopeRing(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({128, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(128.f));
    const V c(64.f);
    const auto shape = [&](V p, float grow) {
        float d = ring(p, c, 54.f, 1.4f + grow);
        for (const V axis : {V(1.f, 0.f), V(-1.f, 0.f), V(0.f, 1.f), V(0.f, -1.f)})
            d = unite(d, segment(p, c + axis * 42.f, c + axis * 61.f, 1.7f + grow));
        return d;
    };
    pen.fill([&](V p) { return shape(p, 1.2f); }, rgba(C(0.f), 0.35f), 2.f);
    pen.fill([&](V p) { return shape(p, 0.f); }, rgba(colour));
    return canvas.image();
}

Image paintSpinner(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({128, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(128.f));
    // The brightest dot at the top, the tail fading anticlockwise behind it: it reads right
    // when the picture turns clockwise.
    for (int i = 0; i < 12; ++i) {
        const float t = static_cast<float>(i) / 11.f;
        const V at = V(64.f) + direction(-90.f - 30.f * static_cast<float>(i)) * 46.f;
        const float r = 9.5f - 2.5f * t;
        pen.fill([&](V p) { return circle(p, at, r); }, rgba(colour, 1.f - 0.85f * t), 0.f,
                 around(at, V(r)));
    }
    return canvas.image();
}

Image paintFrame(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({192, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V half(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    const float radius = 0.1f * std::min(half.x, half.y) * 2.f;
    const auto outer = [&](V p) { return box(p, half, half - 0.5f, radius); };
    pen.fill([&](V p) { return inner(outer(p) + 6.f, 5.f); },
             [&](V p) { return rgba(colour, 0.3f * saturate(1.f + (outer(p) + 6.f) / 5.f)); }, 1.f);
    pen.fill([&](V p) { return inner(outer(p), 6.f); },
             [&](V p) {
                 return rgba(
                     mixc(lighten(colour, 0.3f), darken(colour, 0.1f), p.y / (2.f * half.y)));
             });
    return canvas.image();
}

Image paintPanel(const Fields& f) {
    f.allow({"kind", "size", "color", "alpha"});
    const C colour = f.colour("color");
    const float alpha = f.number("alpha", 1.f, 0.f, 1.f);
    const glm::ivec2 size = f.size({256, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V half(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    const auto shape = [&](V p) {
        return box(p, half, half - 0.5f, 0.125f * 2.f * std::min(half.x, half.y));
    };
    pen.fill(shape, rgba(colour, alpha));
    pen.fill([&](V p) { return inner(shape(p), 1.f); }, rgba(lighten(colour, 0.6f), 0.25f * alpha));
    return canvas.image();
}

Image paintLoading(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C base = f.colour("color");
    const glm::ivec2 size = f.size({512, 320});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const V c(w / 2.f, h / 2.f);
    const C gold(0.92f, 0.76f, 0.3f);
    pen.flood([&](V p) {
        const float t = saturate(glm::length((p - c) / V(0.62f * w, 0.8f * h)));
        return rgba(mixc(lighten(base, 0.09f) + gold * 0.03f, base, smooth(0.f, 1.f, t)));
    });
    const C line = lighten(base, 0.55f);
    const float k = h / 320.f, t = 0.6f * k;
    pen.fill([&](V p) { return ring(p, c, 0.36f * h, t); }, rgba(line, 0.16f));
    pen.fill([&](V p) { return ring(p, c, 0.12f * h, t); }, rgba(line, 0.10f));
    pen.fill(
        [&](V p) {
            const V d = glm::abs(p - c);
            const float gap = 0.05f * h;
            return unite(intersect(d.y - t, gap - d.x), intersect(d.x - t, gap - d.y));
        },
        [&](V p) {
            return rgba(line, 0.13f * (1.f - smooth(0.2f * h, 0.5f * w, glm::length(p - c))));
        });
    for (int i = -5; i <= 5; ++i) {
        if (i == 0)
            continue;
        const float step = 0.06f * h * static_cast<float>(i);
        for (const V at : {c + V(step, 0.f), c + V(0.f, step)})
            pen.fill([&](V p) { return circle(p, at, 1.5f * k); }, rgba(line, 0.2f), 0.f,
                     around(at, V(2.f * k)));
    }
    const float inset = 0.07f * h, arm = 0.09f * h;
    for (const V corner :
         {V(inset, inset), V(w - inset, inset), V(inset, h - inset), V(w - inset, h - inset)}) {
        const V sx(corner.x < c.x ? arm : -arm, 0.f), sy(0.f, corner.y < c.y ? arm : -arm);
        pen.fill(
            [&](V p) {
                return unite(segment(p, corner, corner + sx, t),
                             segment(p, corner, corner + sy, t));
            },
            rgba(line, 0.14f), 0.f,
            Box{glm::min(corner, corner + sx + sy) - 2.f,
                glm::max(corner, corner + sx + sy) + 2.f});
    }
    vignette(pen, V(w, h), 0.5f);
    return canvas.image();
}

Image paintHelpIcon(const Fields& f) {
    f.allow({"kind", "size", "icon", "color"});
    const int icon = f.choice("icon", kHelpIcons);
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({96, 96});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V half(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    const auto square = [&](V p) {
        return box(p, half, half - 1.f, 0.2f * 2.f * std::min(half.x, half.y));
    };
    const C dark(0.12f, 0.15f, 0.19f);
    pen.fill(square, [&](V p) {
        return rgba(mixc(lighten(dark, 0.06f), darken(dark, 0.2f), p.y / (2.f * half.y)), 0.92f);
    });
    pen.fill([&](V p) { return inner(square(p), 2.5f); }, rgba(colour, 0.9f));
    const float s = 0.66f * 2.f * std::min(half.x, half.y);
    const auto glyph = [&](V p) { return helpIcon(icon, (p - half) / s) * s; };
    pen.fill([&](V p) { return glyph(p - V(0.f, 1.5f)); }, rgba(C(0.f), 0.35f), 2.f);
    pen.fill(glyph, rgba(colour));
    return canvas.image();
}

// --- Lock and result pictures ----------------------------------------------------------------

// A padlock on a locked mission card: it sits over any picture, so a dark edge and a soft
// shadow keep it readable on light and dark cards alike.
Image paintLock(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({96, 96});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(96.f));
    const V bodyCentre(48.f, 62.f), bodyHalf(31.f, 24.f);
    const V shackleCentre(48.f, 36.f);
    const float shackleR = 18.f, shackleT = 4.5f;
    const auto body = [&](V p) { return box(p, bodyCentre, bodyHalf, 7.f); };
    const auto shackle = [&](V p) {
        float d = arc(p, shackleCentre, shackleR, shackleT, 180.f, 360.f);
        for (const float side : {-1.f, 1.f}) {
            const float x = shackleCentre.x + side * shackleR;
            d = unite(d, segment(p, V(x, shackleCentre.y), V(x, bodyCentre.y - 10.f), shackleT));
        }
        return d;
    };
    const auto keyhole = [&](V p) {
        const V c(48.f, 57.f);
        return unite(circle(p, c, 6.f), polygon(p, {c + V(-2.5f, 2.f), c + V(2.5f, 2.f),
                                                    c + V(4.5f, 17.f), c + V(-4.5f, 17.f)}) -
                                            0.5f);
    };
    const auto whole = [&](V p) { return unite(body(p), shackle(p)); };

    pen.fill([&](V p) { return whole(p - V(0.f, 3.f)) - 1.f; }, rgba(C(0.f), 0.4f), 3.f);
    const C edge = darken(colour, 0.65f);
    const C steel = mixc(colour, C(0.78f, 0.8f, 0.83f), 0.65f);
    pen.fill([&](V p) { return shackle(p) - 1.5f; }, rgba(edge));
    pen.fill(shackle, [&](V p) {
        return rgba(mixc(lighten(steel, 0.3f), darken(steel, 0.2f), (p.y - 14.f) / 40.f));
    });
    pen.fill(body, rgba(edge));
    const float top = bodyCentre.y - bodyHalf.y, bottom = bodyCentre.y + bodyHalf.y;
    // Lighter above, darker below, the colour itself through the middle of the body.
    pen.fill([&](V p) { return body(p) + 2.f; },
             [&](V p) {
                 const float t = saturate((p.y - top) / (bottom - top));
                 return rgba(t < 0.4f ? mixc(lighten(colour, 0.25f), colour, t / 0.4f)
                                      : mixc(colour, darken(colour, 0.12f), smooth(0.75f, 1.f, t)));
             });
    pen.fill([&](V p) { return intersect(body(p) + 4.f, p.y - (top + 10.f)); }, rgba(C(1.f), 0.18f),
             1.f);
    pen.fill(keyhole, rgba(darken(colour, 0.75f)));
    return canvas.image();
}

constexpr std::array<std::string_view, 2> kResultMarks{"check", "cross"};

// The outcome at a glance: a round badge with a white mark and a thin ring in the accent.
Image paintResultBadge(const Fields& f) {
    f.allow({"kind", "size", "icon", "color", "accent"});
    const int icon = f.choice("icon", kResultMarks);
    const C colour = f.colour("color"), accent = f.colour("accent");
    const glm::ivec2 size = f.size({192, 192});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(192.f));
    const V c(96.f, 94.f);
    const float r = 84.f;
    const auto disc = [&](V p) { return circle(p, c, r); };
    pen.fill([&](V p) { return disc(p - V(0.f, 4.f)); }, rgba(C(0.f), 0.4f), 4.f);
    pen.fill(disc, [&](V p) {
        const float t = saturate(glm::length(p - (c - V(24.f, 30.f))) / (1.6f * r));
        return rgba(mixc(lighten(colour, 0.22f), darken(colour, 0.15f), t));
    });
    pen.fill(
        [&](V p) { return intersect(disc(p) + 8.f, p.y - c.y + 10.f); },
        [&](V p) { return rgba(C(1.f), 0.14f * (1.f - saturate((p.y - 10.f) / (c.y - 20.f)))); },
        2.f);
    pen.fill([&](V p) { return ring(p, c, r - 3.5f, 2.5f); }, rgba(accent));
    pen.fill([&](V p) { return ring(p, c, r - 8.f, 0.8f); }, rgba(lighten(colour, 0.4f), 0.5f));
    const auto mark = [&](V p) {
        const V q = (p - c) / r;
        const float t = 0.105f;
        if (icon == 0)
            return unite(segment(q, V(-0.38f, 0.02f), V(-0.12f, 0.3f), t),
                         segment(q, V(-0.12f, 0.3f), V(0.4f, -0.3f), t)) *
                   r;
        return unite(segment(q, V(-0.3f, -0.3f), V(0.3f, 0.3f), t),
                     segment(q, V(0.3f, -0.3f), V(-0.3f, 0.3f), t)) *
               r;
    };
    pen.fill([&](V p) { return mark(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.3f), 3.f);
    pen.fill(mark, rgba(C(1.f)));
    return canvas.image();
}

// The card behind the result words: dark and nearly opaque so that large white text reads on
// any scene, a thin accent line inside the edge, a faint light along the top.
Image paintResultPanel(const Fields& f) {
    f.allow({"kind", "size", "color", "accent", "alpha"});
    const C colour = f.colour("color"), accent = f.colour("accent");
    const float alpha = f.number("alpha", 0.85f, 0.f, 1.f);
    const glm::ivec2 size = f.size({512, 256});
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const V half(w / 2.f, h / 2.f);
    const float k = std::min(w, h) / 256.f;
    const auto shape = [&](V p) { return box(p, half, half - 0.5f, 22.f * k); };
    pen.fill(shape, [&](V p) {
        return rgba(mixc(lighten(colour, 0.06f), darken(colour, 0.25f), p.y / h), alpha);
    });
    pen.fill([&](V p) { return intersect(shape(p) + 3.f * k, p.y - 0.35f * h); },
             [&](V p) { return rgba(C(1.f), 0.09f * (1.f - saturate(p.y / (0.35f * h)))); },
             3.f * k);
    pen.fill([&](V p) { return inner(shape(p), 1.f); }, rgba(C(0.f), 0.5f * alpha));
    pen.fill([&](V p) { return std::abs(shape(p) + 8.f * k) - 1.f * k; }, rgba(accent, 0.9f));
    return canvas.image();
}

// A ribbon behind the headline: the band in front, its two ends folded back behind it with a
// notch cut in each.
Image paintResultBanner(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({512, 96});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(512.f, 96.f));
    const V bandCentre(256.f, 40.f), bandHalf(204.f, 30.f);
    const auto band = [&](V p) { return box(p, bandCentre, bandHalf); };
    const float tailTop = 24.f, tailBottom = 86.f, fold = 30.f;
    const float bandLeft = bandCentre.x - bandHalf.x, bandBottom = bandCentre.y + bandHalf.y;
    // Drawn for the left end; the right end is its mirror image.
    const auto mirrored = [](V p) { return V(p.x < 256.f ? p.x : 512.f - p.x, p.y); };
    const auto tail = [&](V p) {
        const V q = mirrored(p);
        return polygon(q, {V(2.f, tailTop), V(bandLeft + fold, tailTop),
                           V(bandLeft + fold, tailBottom), V(2.f, tailBottom),
                           V(24.f, (tailTop + tailBottom) / 2.f)});
    };
    const auto folded = [&](V p) {
        const V q = mirrored(p);
        return polygon(q, {V(bandLeft, bandBottom - 0.5f), V(bandLeft + fold, bandBottom - 0.5f),
                           V(bandLeft + fold, tailBottom)});
    };
    const auto whole = [&](V p) { return unite(band(p), tail(p)); };
    pen.fill([&](V p) { return whole(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.35f), 3.f);
    pen.fill(tail, [&](V p) {
        return rgba(mixc(darken(colour, 0.18f), darken(colour, 0.38f), (p.y - tailTop) / 62.f));
    });
    pen.fill(folded, rgba(darken(colour, 0.6f)));
    pen.fill(band, [&](V p) {
        const float t = (p.y - (bandCentre.y - bandHalf.y)) / (2.f * bandHalf.y);
        return rgba(mixc(lighten(colour, 0.14f), darken(colour, 0.12f), t));
    });
    for (const float y : {bandCentre.y - bandHalf.y + 5.f, bandBottom - 5.f})
        pen.fill([&](V p) { return box(p, V(bandCentre.x, y), V(bandHalf.x - 6.f, 0.7f)); },
                 rgba(lighten(colour, 0.45f), 0.45f));
    return canvas.image();
}

constexpr std::array<std::string_view, 4> kRoundIcons{"next", "retry", "pause", "resume"};

float roundIcon(int icon, V q) {
    switch (icon) {
    case 0:
        return arrowIcon(q, 1.f, 0.085f);
    case 1:
        return buttonIcon(7, q); // the retry arrow of the wide buttons
    case 2:                      // pause: two upright bars
        return unite(box(q, V(-0.16f, 0.f), V(0.085f, 0.3f), 0.03f),
                     box(q, V(0.16f, 0.f), V(0.085f, 0.3f), 0.03f));
    case 3:
        return buttonIcon(0, q); // resume: the play triangle
    }
    return 1e6f;
}

// A round button for the in-level screens, lit like the wide buttons.
Image paintIconButton(const Fields& f) {
    f.allow({"kind", "size", "icon", "color", "accent"});
    const int icon = f.choice("icon", kRoundIcons);
    const C base = f.colour("color"), accent = f.colour("accent");
    const glm::ivec2 size = f.size({128, 128});
    Canvas canvas(size.x, size.y);
    const float d = 128.f;
    const Pen pen = fitted(canvas, V(d));
    const V centre(d / 2.f);
    const auto body = [&](V p) { return circle(p, centre, d / 2.f - 1.f); };
    pen.fill(body,
             [&](V p) { return rgba(mixc(lighten(base, 0.08f), darken(base, 0.16f), p.y / d)); });
    pen.fill([&](V p) { return intersect(body(p) + 4.f, p.y - d * 0.5f); },
             [&](V p) { return rgba(C(1.f), 0.11f * (1.f - saturate(p.y / (d * 0.5f)))); }, 2.f);
    pen.fill([&](V p) { return inner(body(p), 3.f); },
             [&](V p) { return rgba(lighten(base, 0.45f), 0.85f - 0.6f * p.y / d); });
    const float s = 0.5f * d;
    const auto glyph = [&](V p) { return roundIcon(icon, (p - centre) / s) * s; };
    pen.fill([&](V p) { return glyph(p - V(0.f, 0.025f * d)); }, rgba(C(0.f), 0.25f), 2.5f);
    pen.fill(glyph, rgba(accent));
    return canvas.image();
}

// --- The rifle's screen: touch widgets, hip crosshair, scope view -----------------------------

// The aim pad: a see-through disc the thumb drags on, a bright rim and four chevrons that say
// "drag any way".
Image paintTouchPad(const Fields& f) {
    f.allow({"kind", "size", "color", "accent", "alpha"});
    const C colour = f.colour("color"), accent = f.colour("accent");
    const float alpha = f.number("alpha", 0.35f, 0.f, 1.f);
    const glm::ivec2 size = f.size({256, 256});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(256.f));
    const V c(128.f);
    pen.fill([&](V p) { return circle(p, c, 120.f); },
             [&](V p) {
                 const float t = saturate(glm::length(p - c) / 120.f);
                 return rgba(mixc(colour, darken(colour, 0.35f), t), alpha * (0.7f + 0.3f * t));
             });
    pen.fill([&](V p) { return ring(p, c, 117.f, 3.5f); }, rgba(C(0.f), 0.35f), 2.f);
    pen.fill([&](V p) { return ring(p, c, 116.f, 2.5f); }, rgba(accent));
    pen.fill([&](V p) { return ring(p, c, 46.f, 1.2f); }, rgba(lighten(colour, 0.6f), 0.35f));
    for (const float degrees : {0.f, 90.f, 180.f, 270.f}) {
        const V out = direction(degrees), side(-out.y, out.x);
        const V tip = c + out * 100.f, back = c + out * 86.f;
        pen.fill(
            [&](V p) {
                return unite(segment(p, back + side * 12.f, tip, 3.f),
                             segment(p, back - side * 12.f, tip, 3.f));
            },
            rgba(accent), 0.f, around(c + out * 93.f, V(18.f)));
    }
    return canvas.image();
}

// The knob under the thumb: a lit disc with an opaque rim and centre; its body lets the scene
// show through a little, since it is half the pad's size and sits over the view.
Image paintTouchKnob(const Fields& f) {
    f.allow({"kind", "size", "color", "accent"});
    const C colour = f.colour("color"), accent = f.colour("accent");
    const glm::ivec2 size = f.size({128, 128});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(128.f));
    const V c(64.f);
    pen.fill([&](V p) { return ring(p, c + V(0.f, 3.f), 54.f, 4.f); }, rgba(C(0.f), 0.35f), 4.f);
    pen.fill([&](V p) { return circle(p, c, 56.f); },
             [&](V p) {
                 const float t = saturate(glm::length(p - (c - V(16.f, 20.f))) / 90.f);
                 return rgba(mixc(lighten(colour, 0.3f), darken(colour, 0.2f), t), 0.6f);
             });
    pen.fill([&](V p) { return ring(p, c, 53.f, 3.f); }, rgba(accent));
    pen.fill([&](V p) { return circle(p, c, 10.f); }, rgba(accent));
    return canvas.image();
}

constexpr std::array<std::string_view, 2> kTouchIcons{"crosshair", "magnifier"};

float touchIcon(int icon, V q) {
    if (icon == 0)
        return crosshairIcon(q);
    // A magnifying glass with a plus in the lens: the scope's zoom.
    const V lens(-0.08f, -0.08f);
    const float t = 0.06f;
    float d = ring(q, lens, 0.27f, t);
    d = unite(d, segment(q, lens + V(0.23f, 0.23f), V(0.4f, 0.4f), 1.6f * t));
    d = unite(d, segment(q, lens - V(0.13f, 0.f), lens + V(0.13f, 0.f), 0.75f * t));
    return unite(d, segment(q, lens - V(0.f, 0.13f), lens + V(0.f, 0.13f), 0.75f * t));
}

// The fire and zoom buttons: round, lit from above, the icon in the accent colour.
Image paintTouchButton(const Fields& f) {
    f.allow({"kind", "size", "icon", "color", "accent"});
    const int icon = f.choice("icon", kTouchIcons);
    const C base = f.colour("color"), accent = f.colour("accent");
    const glm::ivec2 size = f.size({192, 192});
    Canvas canvas(size.x, size.y);
    const float d = 192.f;
    const Pen pen = fitted(canvas, V(d));
    const V c(d / 2.f);
    const auto body = [&](V p) { return circle(p, c, d / 2.f - 6.f); };
    pen.fill([&](V p) { return body(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.35f), 4.f);
    pen.fill(body,
             [&](V p) { return rgba(mixc(lighten(base, 0.12f), darken(base, 0.2f), p.y / d)); });
    pen.fill([&](V p) { return intersect(body(p) + 6.f, p.y - d * 0.5f); },
             [&](V p) { return rgba(C(1.f), 0.12f * (1.f - saturate(p.y / (d * 0.5f)))); }, 2.f);
    pen.fill([&](V p) { return inner(body(p), 4.f); }, rgba(accent));
    const float s = 0.52f * d;
    const auto glyph = [&](V p) { return touchIcon(icon, (p - c) / s) * s; };
    pen.fill([&](V p) { return glyph(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.3f), 3.f);
    pen.fill(glyph, rgba(accent));
    return canvas.image();
}

// The hip crosshair: four short arms round an open centre and a dot, each with a dark edge so
// it reads on the bright paving and on the sky.
Image paintCrosshair(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C colour = f.colour("color");
    const glm::ivec2 size = f.size({64, 64});
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(64.f));
    const V c(32.f);
    const auto mark = [&](V p, float grow) {
        float d = circle(p, c, 1.8f + grow);
        for (const V axis : {V(1.f, 0.f), V(-1.f, 0.f), V(0.f, 1.f), V(0.f, -1.f)})
            d = unite(d, segment(p, c + axis * 8.f, c + axis * 26.f, 1.3f + grow));
        return d;
    };
    pen.fill([&](V p) { return mark(p, 1.6f); }, rgba(C(0.f), 0.6f), 0.8f);
    pen.fill([&](V p) { return mark(p, 0.f); }, rgba(colour));
    return canvas.image();
}

// Looking through the scope: black all round a clear circle with a duplex reticle (heavy
// posts outside, fine cross and range dots inside). The rifle draws it as a square 1.8 screen
// heights high, so the circle's diameter is a little under 1 / 1.8 of the side: it fills the
// screen's height and the black covers the rest even on a wide screen.
Image paintScopeOverlay(const Fields& f) {
    f.allow({"kind", "size", "color"});
    const C reticle = f.colour("color");
    const glm::ivec2 size = f.size({1024, 1024});
    Canvas canvas(size.x, size.y);
    const float side = 1024.f;
    const Pen pen = fitted(canvas, V(side));
    const V c(side / 2.f);
    const float r = 0.265f * side;
    pen.fill([&](V p) { return -circle(p, c, r); }, rgba(C(0.f)));
    // The lens darkens towards its rim.
    pen.fill([&](V p) { return circle(p, c, r); },
             [&](V p) { return rgba(C(0.f), 0.75f * smooth(0.82f * r, r, glm::length(p - c))); });
    // A faint glint on the lens's edge.
    pen.fill([&](V p) { return ring(p, c, r + 1.f, 2.f); }, rgba(C(0.16f, 0.19f, 0.23f)));
    const float fine = 1.4f, heavy = 6.f;
    // The right arm's inner part stays clear: the rifle writes its "H : V" adjustment there.
    const float labelGap = 0.42f * r;
    const auto lines = [&](V p) {
        float d = unite(segment(p, c - V(r, 0.f), c, fine),
                        segment(p, c + V(labelGap, 0.f), c + V(r, 0.f), fine));
        d = unite(d, segment(p, c - V(0.f, r), c + V(0.f, r), fine));
        for (const V axis : {V(1.f, 0.f), V(-1.f, 0.f), V(0.f, 1.f), V(0.f, -1.f)})
            d = unite(d, segment(p, c + axis * 0.55f * r, c + axis * r, heavy));
        return d;
    };
    pen.fill(lines, rgba(reticle));
    for (int i = -4; i <= 4; ++i) {
        if (i == 0)
            continue;
        const float step = 0.11f * r * static_cast<float>(i);
        for (const V at : {c + V(step, 0.f), c + V(0.f, step)}) {
            if (at.y == c.y && step > 0 && step < labelGap)
                continue;
            pen.fill([&](V p) { return circle(p, at, 3.f); }, rgba(reticle), 0.f,
                     around(at, V(5.f)));
        }
    }
    return canvas.image();
}

struct Kind {
    std::string_view name;
    Image (*paint)(const Fields&);
};
constexpr std::array kKinds{
    Kind{"backdrop", paintBackdrop},
    Kind{"button", paintButton},
    Kind{"flag", paintFlag},
    Kind{"portrait", paintPortrait},
    Kind{"logo", paintLogo},
    Kind{"scope_ring", paintScopeRing},
    Kind{"spinner", paintSpinner},
    Kind{"frame", paintFrame},
    Kind{"loading", paintLoading},
    Kind{"panel", paintPanel},
    Kind{"help_icon", paintHelpIcon},
    Kind{"lock", paintLock},
    Kind{"result_badge", paintResultBadge},
    Kind{"result_panel", paintResultPanel},
    Kind{"result_banner", paintResultBanner},
    Kind{"icon_button", paintIconButton},
    Kind{"touch_pad", paintTouchPad},
    Kind{"touch_knob", paintTouchKnob},
    Kind{"touch_button", paintTouchButton},
    Kind{"crosshair", paintCrosshair},
    Kind{"scope_overlay", paintScopeOverlay},
};

} // namespace

std::vector<std::string> paintableKinds() {
    std::vector<std::string> out;
    for (const Kind& kind : kKinds)
        out.emplace_back(kind.name);
    return out;
}

Image paintPicture(const Value& description, const std::string& id) {
    const Fields f(description, id);
    if (description.kind != Value::Kind::Map)
        f.fail("kind", "a picture is described by a map with its kind");
    const Value& kind = f.need("kind");
    for (const Kind& k : kKinds)
        if (kind.kind == Value::Kind::Scalar && kind.scalar == k.name)
            return k.paint(f);
    std::vector<std::string_view> names;
    for (const Kind& k : kKinds)
        names.push_back(k.name);
    f.fail("kind", "unknown kind \"" + kind.scalar + "\" (expected one of " + joined(names) + ")",
           &kind);
}

} // namespace platform
