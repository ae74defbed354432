// Backdrops: the night sky over the city behind the menus, and the loading card.

#include "platform/render/painter_canvas.h"

namespace platform::painting {

namespace {

// A night sky: the gradient, a haze of city light above the horizon, stars when it is dark.
void drawSky(const Pen& pen, V size, C top, C bottom, Rng& rng) {
    // k is 1 at the natural height of 576, so star sizes grow with the picture.
    const float h = size.y, k = h / 576.f;
    // The ramp starts above the picture and ends below it, so neither edge shows the pure top or
    // bottom colour.
    pen.flood([&](V p) { return rgba(mixc(top, bottom, smooth(-0.1f, 1.05f, p.y / h))); });
    const float horizon = h * 0.72f;
    // A bell-shaped band: strongest at 72% of the height, and down from 0.22 to about 0.08 alpha
    // at 16% of the height above or below that.
    pen.flood([&](V p) {
        const float t = (p.y - horizon) / (h * 0.16f);
        return rgba(lighten(bottom, 0.35f), 0.22f * std::exp(-t * t));
    });
    // A bright sky returns before using the generator, so a skyline drawn next starts from other
    // numbers than under a dark sky.
    if (luminance(top) >= 0.2f)
        return;
    for (int i = 0; i < 70; ++i) {
        const V at(rng.range(0.f, size.x), rng.range(0.f, h * 0.5f) * rng.range(0.3f, 1.f));
        const float r = rng.range(0.5f, 1.3f) * k;
        // Stars fade towards the horizon. They reach down to 0.5 h at most, so the factor stays
        // above 1 - 0.5 / 0.55, about 0.09, and never turns negative.
        const float a = rng.range(0.15f, 0.55f) * (1.f - at.y / (h * 0.55f));
        pen.fill([&](V p) { return circle(p, at, r); }, rgba(C(0.9f, 0.93f, 1.f), a), 0.f,
                 around(at, V(r)));
    }
}

// Two rows of buildings along the bottom third: a hazy far row and a dark near row with lit
// windows, stepped tops, antennas and one water tower. Details are designed at 576 pixels high.
class Skyline {
  public:
    // Keeps references to the pen and the generator, so both must outlive it. The far row takes a
    // darkened mix of both sky colours, the near row the top colour half way to black.
    Skyline(const Pen& pen, V size, C top, C bottom, Rng& rng)
        : pen_(pen), w_(size.x), h_(size.y), k_(size.y / 576.f), rng_(rng),
          far_(mixc(mixc(top, bottom, 0.55f), C(0.f), 0.25f)), near_(mixc(top, C(0.f), 0.5f)) {}

    // The far row goes first so that the near one covers it. Both draw from one generator, so
    // swapping them would change the buildings too.
    void draw() {
        farRow();
        nearRow();
    }

  private:
    // Puts the top edge exactly at `roof` and the bottom 20 design pixels below the picture, where
    // its smoothed edge cannot show: with height 576 and roof 400, the centre is 498 and the half
    // height 98, so it spans 400 to 596.
    void block(float x, float width, float roof, C colour) const {
        const V c(x + width / 2.f, (roof + h_) / 2.f + 10.f * k_);
        const V half(width / 2.f, (h_ - roof) / 2.f + 10.f * k_);
        pen_.fill([&](V p) { return box(p, c, half); }, rgba(colour), 0.f, around(c, half));
    }

    void farRow() {
        // Starts left of the picture and runs past its right edge, so that cut-off buildings fill
        // both sides; the body advances x by each building's own width.
        for (float x = -20.f * k_; x < w_ + 20.f * k_;) {
            const float bw = rng_.range(0.035f, 0.075f) * w_;
            const float roof = h_ - rng_.range(0.14f, 0.30f) * h_;
            const float cx = x + bw / 2.f;
            block(x, bw, roof, far_);
            // One number picks the top: 12% get a spire, 28% a step, and the remaining 60% stay
            // flat.
            const float feature = rng_.unit();
            if (feature < 0.12f) { // a spire on a narrow tier
                const float tier = rng_.range(0.02f, 0.04f) * h_;
                const V base(cx, roof - tier), tip(cx, base.y - rng_.range(0.04f, 0.07f) * h_);
                pen_.fill(
                    [&](V p) {
                        // The tier reaches 2 pixels below the roof line and the spire 1 pixel into
                        // the tier, so no smoothed seam shows between the parts.
                        return unite(
                            box(p, V(cx, roof - tier / 2.f + 1.f), V(bw * 0.2f, tier / 2.f + 1.f)),
                            polygon(p, {tip, V(cx + bw * 0.1f, base.y + 1.f),
                                        V(cx - bw * 0.1f, base.y + 1.f)}));
                    },
                    rgba(far_), 0.f, Box{V(cx - bw, tip.y), V(cx + bw, roof + 2.f)});
            } else if (feature < 0.4f) { // a stepped top
                // Centred on the roof line: the upper half sticks out as the step and the lower
                // half merges with the building.
                const V sc(cx + rng_.range(-0.15f, 0.15f) * bw, roof);
                const V sh(bw * rng_.range(0.25f, 0.38f), rng_.range(0.015f, 0.04f) * h_);
                pen_.fill([&](V p) { return box(p, sc, sh); }, rgba(far_), 0.f, around(sc, sh));
            }
            windows(x, x + bw, roof, 0.05f, 0.45f);
            // A negative offset overlaps the next building with this one; a positive one leaves a
            // gap of sky.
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
            // Follows the raised tier when there is one, so that a tower or antenna starts from
            // its height rather than the main roof's.
            float top = roof;
            if (rng_.chance(0.35f)) {
                const float sh = rng_.range(0.025f, 0.06f) * h_;
                const float sw = bw * rng_.range(0.45f, 0.75f);
                block(x + bw / 2.f - sw / 2.f + rng_.range(-0.1f, 0.1f) * bw, sw, roof - sh, near_);
                top = roof - sh;
            }
            // The tower goes to the first building that ends past `towerAt` and is lower than 0.26
            // of the height. Taller ones are passed over, so a skyline may end up with none.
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
        // With k_ = 1 and a foot at y = 300, the tank spans 266 to 286, its roof peaks at 257 and
        // the legs fill the 14 pixels below.
        const float tw = 16.f * k_, th = 20.f * k_, legs = 14.f * k_;
        const V tc(foot.x, foot.y - legs - th / 2.f);
        const float base = tc.y + th / 2.f;
        pen_.fill(
            [&](V p) {
                float d = box(p, tc, V(tw / 2.f, th / 2.f), 2.f * k_);
                d = unite(d, polygon(p, {V(tc.x, tc.y - th / 2.f - 9.f * k_),
                                         V(tc.x + tw / 2.f + 2.f * k_, tc.y - th / 2.f + 1.f),
                                         V(tc.x - tw / 2.f - 2.f * k_, tc.y - th / 2.f + 1.f)}));
                // The legs spread from 0.4 to 0.55 of the tank's width off centre and end 1 pixel
                // inside the building, leaving no gap under them.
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
        // The faint wide halo goes under the small bright lamp; its box is twice its radius to
        // leave room for the soft edge.
        pen_.fill([&](V p) { return circle(p, tip, 5.f * k_); }, rgba(C(1.f, 0.2f, 0.15f), 0.18f),
                  4.f * k_, around(tip, V(10.f * k_)));
        pen_.fill([&](V p) { return circle(p, tip, 1.6f * k_); }, rgba(C(1.f, 0.3f, 0.2f), 0.9f),
                  0.f, around(tip, V(2.f * k_)));
    }

    // A grid of windows, a share `lit` of them lit in warm colours with a faint glow.
    void windows(float x0, float x1, float roof, float lit, float dim) const {
        static constexpr std::array<C, 3> kWarm{C(1.f, 0.82f, 0.45f), C(1.f, 0.7f, 0.36f),
                                                C(0.95f, 0.92f, 0.72f)};
        // The spacing is picked once per building, so its windows line up while neighbouring
        // buildings differ.
        const float sx = rng_.range(9.f, 12.f) * k_, sy = rng_.range(12.f, 15.f) * k_;
        const V half(1.5f * k_, 2.f * k_);
        // The margins keep windows off the building's edges: one is 3 design pixels wide and
        // starts over 5 before x1, so at least 2 remain.
        for (float y = roof + 9.f * k_; y < h_ - 6.f * k_; y += sy)
            for (float x = x0 + 6.f * k_; x < x1 - 5.f * k_; x += sx) {
                // Each cell uses up a number even when it stays dark; only lit ones go on to pick
                // a colour and strength.
                if (!rng_.chance(lit))
                    continue;
                const V at(x + half.x, y + half.y);
                const C c = kWarm[static_cast<std::size_t>(rng_.below(3))];
                // `dim` weakens window and glow together: at the far row's 0.45 the window's alpha
                // lies between 0.27 and about 0.43.
                const float a = rng_.range(0.6f, 0.95f) * dim;
                pen_.fill([&](V p) { return circle(p, at, 4.f * k_); }, rgba(c, 0.10f * a),
                          4.f * k_, around(at, V(8.f * k_)));
                pen_.fill([&](V p) { return box(p, at, half, 0.6f * k_); }, rgba(c, a), 0.f,
                          around(at, half));
            }
    }

    const Pen& pen_;
    float w_, h_, k_;
    // Being a reference, it can be advanced from the const methods too; a second draw() would give
    // another skyline.
    Rng& rng_;
    C far_, near_;
};

// What readBackdrop hands to paintBackdrop, so that painting needs no access to the description.
struct BackdropLook {
    C top, bottom;
    bool skyline;
    glm::ivec2 size;
    std::string id; // seeds the stars and the skyline
};

BackdropLook readBackdrop(const Fields& f) {
    f.allow({"kind", "size", "top", "bottom", "skyline"});
    BackdropLook look;
    look.top = f.colour("top");
    look.bottom = f.colour("bottom");
    look.skyline = f.boolean("skyline", false);
    look.size = f.size({1024, 576});
    look.id = f.id();
    return look;
}

Image paintBackdrop(const BackdropLook& look) {
    Canvas canvas(look.size.x, look.size.y);
    const Pen pen(canvas);
    const V extent(static_cast<float>(look.size.x), static_cast<float>(look.size.y));
    // One generator serves the stars and then the skyline, so an extra draw in drawSky shifts
    // every building after it.
    Rng rng(look.id);
    drawSky(pen, extent, look.top, look.bottom, rng);
    if (look.skyline)
        Skyline(pen, extent, look.top, look.bottom, rng).draw();
    // Comes last so that it lies over the buildings as well as the sky.
    vignette(pen, extent, 0.35f);
    return canvas.image();
}

// A dark card with a faint gold warmth in the middle, range rings, a cross of fine lines with
// dots and corner marks: the picture behind the spinner while a scene loads.
Image paintLoading(const ColourLook& look) {
    const C base = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const V c(w / 2.f, h / 2.f);
    const C gold(0.92f, 0.76f, 0.3f);
    pen.flood([&](V p) {
        // An elliptical distance: 0 in the middle, about 0.81 at the side edges and just over 1 in
        // the corners, where saturate holds it at the plain base colour.
        const float t = saturate(glm::length((p - c) / V(0.62f * w, 0.8f * h)));
        return rgba(mixc(lighten(base, 0.09f) + gold * 0.03f, base, smooth(0.f, 1.f, t)));
    });
    const C line = lighten(base, 0.55f);
    // Lines are designed at 320 pixels high; t is half their thickness, 0.6 pixels there.
    const float k = h / 320.f, t = 0.6f * k;
    pen.fill([&](V p) { return ring(p, c, 0.36f * h, t); }, rgba(line, 0.16f));
    pen.fill([&](V p) { return ring(p, c, 0.12f * h, t); }, rgba(line, 0.10f));
    pen.fill(
        [&](V p) {
            const V d = glm::abs(p - c);
            const float gap = 0.05f * h;
            // Each bar is a strip within t of its axis, minus the opening around the centre. At
            // height 320 the gap is 16: a point 20 to the right is inside the horizontal bar, one
            // 10 to the right is in neither.
            return unite(intersect(d.y - t, gap - d.x), intersect(d.x - t, gap - d.y));
        },
        [&](V p) {
            // The cross fades outwards: at 512 x 320 it is full up to 64 pixels from the centre
            // and gone at 256, the side edges.
            return rgba(line, 0.13f * (1.f - smooth(0.2f * h, 0.5f * w, glm::length(p - c))));
        });
    // Dots sit every 0.06 h along both axes: the first falls just outside the 0.05 h opening, and
    // the fifth, at 0.30 h, stays inside the large ring.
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
        // The arms point inwards from whichever corner this is, so their signs differ.
        const V sx(corner.x < c.x ? arm : -arm, 0.f), sy(0.f, corner.y < c.y ? arm : -arm);
        pen.fill(
            [&](V p) {
                // As arms may be negative, the box below sorts its two ends with min and max, then
                // adds 2 pixels for line thickness and smoothing.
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

} // namespace

// Descriptions select a kind by this string, so renaming it breaks those that use it.
const Kind kBackdrop = kindOf<readBackdrop, paintBackdrop>("backdrop");
// The natural height of 320 matches the one paintLoading scales its lines by; change them
// together.
const Kind kLoading = kindOf<readColour<512, 320>, paintLoading>("loading");

} // namespace platform::painting
