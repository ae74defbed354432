#pragma once
// The painter's own drawing kit, shared by the files of each kind of picture: small colour
// maths, signed distances, the id-seeded random numbers, the canvas and the pen, and the
// reading of a description. Not for use outside src/platform/render/painter*.

#include "platform/random.h"
#include "platform/render/image.h"
#include "platform/render/painter.h"
#include "platform/scene/description.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::painting {

using V = glm::vec2;
using C = glm::vec3; // a colour, each channel 0..1
using Rgba = glm::vec4;

inline constexpr float kPi = 3.14159265358979f;

// --- Small maths --------------------------------------------------------------------------

inline float radians(float degrees) {
    return degrees * kPi / 180.f;
}
inline float saturate(float v) {
    return std::clamp(v, 0.f, 1.f);
}
inline float smooth(float from, float to, float v) {
    const float t = saturate((v - from) / (to - from));
    return t * t * (3.f - 2.f * t);
}
inline C mixc(C a, C b, float t) {
    return a + (b - a) * t;
}
inline C lighten(C c, float t) {
    return mixc(c, C(1.f), t);
}
inline C darken(C c, float t) {
    return c * (1.f - t);
}
inline Rgba rgba(C c, float a = 1.f) {
    return {c, a};
}
inline float luminance(C c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}
inline V direction(float degrees) {
    return {std::cos(radians(degrees)), std::sin(radians(degrees))};
}
// `p` turned by `degrees` about `centre` (screen angles: positive turns clockwise, y is down).
inline V turn(V p, V centre, float degrees) {
    const V d = p - centre;
    const float c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    return centre + V(c * d.x - s * d.y, s * d.x + c * d.y);
}

// --- Signed distances (negative inside), in the units of the points given -----------------

inline float circle(V p, V centre, float r) {
    return glm::length(p - centre) - r;
}
inline float ring(V p, V centre, float r, float halfWidth) {
    return std::abs(glm::length(p - centre) - r) - halfWidth;
}
inline float box(V p, V centre, V half, float r = 0.f) {
    const V q = glm::abs(p - centre) - half + r;
    return glm::length(glm::max(q, V(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A box with its own radius per corner: top left, top right, bottom right, bottom left.
inline float box4(V p, V centre, V half, glm::vec4 radii) {
    const V d = p - centre;
    const float r = d.x < 0 ? (d.y < 0 ? radii.x : radii.w) : (d.y < 0 ? radii.y : radii.z);
    const V q = glm::abs(d) - half + r;
    return glm::length(glm::max(q, V(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}
// A stroke from `a` to `b` with round caps.
inline float segment(V p, V a, V b, float halfWidth) {
    const V pa = p - a, ba = b - a;
    const float t = saturate(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * t) - halfWidth;
}
// Close to the true distance near the outline, which is all the smoothing needs.
inline float ellipse(V p, V centre, V radii) {
    const V q = p - centre;
    const float k0 = glm::length(q / radii);
    const float k1 = glm::length(q / (radii * radii));
    if (k1 < 1e-6f)
        return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1.f) / k1;
}
inline float polygon(V p, std::span<const V> v) {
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
inline float polygon(V p, std::initializer_list<V> v) {
    return polygon(p, std::span<const V>(v.begin(), v.size()));
}
// Part of a ring from angle `from` to `to` (degrees, clockwise on screen), round ends.
inline float arc(V p, V centre, float r, float halfWidth, float from, float to) {
    const V q = p - centre;
    float angle = std::atan2(q.y, q.x) * 180.f / kPi - from;
    angle = std::fmod(std::fmod(angle, 360.f) + 360.f, 360.f);
    if (angle <= to - from)
        return std::abs(glm::length(q) - r) - halfWidth;
    return std::min(glm::length(q - direction(from) * r), glm::length(q - direction(to) * r)) -
           halfWidth;
}
inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float intersect(float a, float b) {
    return std::max(a, b);
}
inline float cut(float a, float b) {
    return std::max(a, -b);
}
// The band of width `width` just inside an outline.
inline float inner(float d, float width) {
    return std::max(d, -(d + width));
}

// --- Deterministic randomness from a picture's id ------------------------------------------

// Seeded by the id: the same numbers on every machine and in every run.
using Rng = random::Stream;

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

struct Box {
    V min, max;
};
inline Box around(V centre, V half) {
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
Pen fitted(Canvas& canvas, V design);

// Darkens the edges and corners a little.
void vignette(const Pen& pen, V size, float strength);

// --- Reading a description -----------------------------------------------------------------

// The fields of one picture's description, reported as "id.field" in pictures.yaml.
class Fields : public Description {
  public:
    Fields(const Value& description, const std::string& id, const FontFiles& fonts)
        : Description(description, "pictures.yaml", id), fonts_(fonts) {}
    const std::string& id() const { return name(); }

    // `size: [w, h]` in pixels when given, else the kind's natural size.
    glm::ivec2 size(glm::ivec2 natural) const;
    // The file of the font that `field` names in the font catalogue (`fallback` when absent).
    std::string fontFile(std::string_view field, const std::string& fallback) const;

  private:
    const FontFiles& fonts_;
};

// --- Kinds ---------------------------------------------------------------------------------

// What the kinds that take only a colour read.
struct ColourLook {
    C colour;
    glm::ivec2 size;
};
template <int width, int height> ColourLook readColour(const Fields& f) {
    f.allow({"kind", "size", "color"});
    ColourLook look;
    look.colour = f.colour("color");
    look.size = f.size({width, height});
    return look;
}

// What the kinds of an icon from `icons` on a colour read.
struct IconLook {
    int icon;
    C colour, accent;
    glm::ivec2 size;
};
template <const auto& icons, int width, int height> IconLook readIcon(const Fields& f) {
    f.allow({"kind", "size", "icon", "color", "accent"});
    IconLook look;
    look.icon = f.choice("icon", icons);
    look.colour = f.colour("color");
    look.accent = f.colour("accent");
    look.size = f.size({width, height});
    return look;
}

// What the kinds of a colour, an accent and (for some) an alpha read.
struct AccentLook {
    C colour, accent;
    float alpha = 1.f;
    glm::ivec2 size;
};

// A kind of picture. Its `read` checks the whole description and keeps what it found (a
// "look" with the picture's `size`); its `paint` draws only from the look. So a check reads
// and paints nothing, and the size is known without painting.
struct Kind {
    std::string_view name;
    void (*check)(const Fields&);
    glm::ivec2 (*size)(const Fields&);
    Image (*paint)(const Fields&);
};

template <auto read, auto paint> constexpr Kind kindOf(std::string_view name) {
    return {name, [](const Fields& f) { static_cast<void>(read(f)); },
            [](const Fields& f) { return read(f).size; },
            [](const Fields& f) { return paint(read(f)); }};
}

// The kinds, by the file that paints them.
extern const Kind kBackdrop, kLoading; // painter_backdrops.cpp
extern const Kind kFlag;               // painter_flags.cpp
extern const Kind kPortrait;           // painter_portraits.cpp
extern const Kind kLogo;               // painter_logo.cpp
// painter_widgets.cpp
extern const Kind kButton, kIconButton, kTouchButton, kHelpIcon, kLock, kPanel, kFrame, kSpinner;
extern const Kind kResultBadge, kResultPanel, kResultBanner; // painter_results.cpp
// painter_scope.cpp
extern const Kind kTouchPad, kTouchKnob, kCrosshair, kScopeRing, kScopeOverlay;

} // namespace platform::painting
