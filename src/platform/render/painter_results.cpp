// Result pictures: the badge, the card and the ribbon of a mission's result screen.

#include "platform/render/painter_canvas.h"

namespace platform::painting {

namespace {

// Paints the three pictures from looks that reader functions fill out of fields, and ties each
// reader to its painter under a kind name at the end. Each painter makes a canvas, fills shapes
// given as signed distances (negative inside) from back to front, and returns the image, so the
// order of the fills is the stacking order. The badge and the ribbon draw in a fixed space fitted
// to the canvas; the card works in pixels and scales its own lengths. The order of the marks here
// is the icon number the badge tests: check is 0, cross is 1.
constexpr std::array<std::string_view, 2> kResultMarks{"check", "cross"};

// The outcome at a glance: a round badge with a white mark and a thin ring in the accent.
Image paintResultBadge(const IconLook& look) {
    const int icon = look.icon;
    const C colour = look.colour, accent = look.accent;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(192.f));
    const V c(96.f, 94.f);
    const float r = 84.f;
    const auto disc = [&](V p) { return circle(p, c, r); };
    // Sampling 4 units higher moves the disc 4 units down. The disc ends at y = 178, so its shadow
    // ends at 182 and its soft edge still fits in the 192.
    pen.fill([&](V p) { return disc(p - V(0.f, 4.f)); }, rgba(C(0.f), 0.4f), 4.f);
    pen.fill(disc, [&](V p) {
        // The light is centred up and left at (72, 64). The farthest point of the disc is about
        // 122 units from it, so t stops near 0.91.
        const float t = saturate(glm::length(p - (c - V(24.f, 30.f))) / (1.6f * r));
        return rgba(mixc(lighten(colour, 0.22f), darken(colour, 0.15f), t));
    });
    // A gloss on the disc shrunk by 8, cut off below y = 84. Its opacity also reaches zero at 84,
    // so the straight cut does not show.
    pen.fill(
        [&](V p) { return intersect(disc(p) + 8.f, p.y - c.y + 10.f); },
        [&](V p) { return rgba(C(1.f), 0.14f * (1.f - saturate((p.y - 10.f) / (c.y - 20.f)))); },
        2.f);
    pen.fill([&](V p) { return ring(p, c, r - 3.5f, 2.5f); }, rgba(accent));
    pen.fill([&](V p) { return ring(p, c, r - 8.f, 0.8f); }, rgba(lighten(colour, 0.4f), 0.5f));
    const auto mark = [&](V p) {
        // The mark is designed in units of the radius. Multiplying the result by r turns it back
        // into pen units, which the soft edges are measured in.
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
AccentLook readResultPanel(const Fields& f) {
    // Holds the fields read below and "kind"; a new field belongs in both places.
    f.allow({"kind", "size", "color", "accent", "alpha"});
    AccentLook look;
    look.colour = f.colour("color");
    look.accent = f.colour("accent");
    look.alpha = static_cast<float>(f.number("alpha", 0.85f, Bounds{0, 1}));
    look.size = f.size({512, 256});
    return look;
}

Image paintResultPanel(const AccentLook& look) {
    const C colour = look.colour, accent = look.accent;
    const float alpha = look.alpha;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const V half(w / 2.f, h / 2.f);
    // Lengths are meant for a shorter side of 256: a 256 by 128 card gets k = 0.5 and a corner
    // radius of 11.
    const float k = std::min(w, h) / 256.f;
    const auto shape = [&](V p) { return box(p, half, half - 0.5f, 22.f * k); };
    pen.fill(shape, [&](V p) {
        return rgba(mixc(lighten(colour, 0.06f), darken(colour, 0.25f), p.y / h), alpha);
    });
    // The light fades out at 0.35 of the height, just where the shape is cut. Neither it nor the
    // accent line is scaled by alpha.
    pen.fill([&](V p) { return intersect(shape(p) + 3.f * k, p.y - 0.35f * h); },
             [&](V p) { return rgba(C(1.f), 0.09f * (1.f - saturate(p.y / (0.35f * h)))); },
             3.f * k);
    pen.fill([&](V p) { return inner(shape(p), 1.f); }, rgba(C(0.f), 0.5f * alpha));
    pen.fill([&](V p) { return std::abs(shape(p) + 8.f * k) - 1.f * k; }, rgba(accent, 0.9f));
    return canvas.image();
}

// A ribbon behind the headline: the band in front, its two ends folded back behind it with a
// notch cut in each.
Image paintResultBanner(const ColourLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(512.f, 96.f));
    const V bandCentre(256.f, 40.f), bandHalf(204.f, 30.f);
    const auto band = [&](V p) { return box(p, bandCentre, bandHalf); };
    const float tailTop = 24.f, tailBottom = 86.f, fold = 30.f;
    const float bandLeft = bandCentre.x - bandHalf.x, bandBottom = bandCentre.y + bandHalf.y;
    // Drawn for the left end; the right end is its mirror image.
    const auto mirrored = [](V p) { return V(p.x < 256.f ? p.x : 512.f - p.x, p.y); };
    // The tail's inner edge at x = 82 lies 30 units behind the band, which starts at 52; the notch
    // reaches in to x = 24.
    const auto tail = [&](V p) {
        const V q = mirrored(p);
        return polygon(q, {V(2.f, tailTop), V(bandLeft + fold, tailTop),
                           V(bandLeft + fold, tailBottom), V(2.f, tailBottom),
                           V(24.f, (tailTop + tailBottom) / 2.f)});
    };
    // The shaded triangle between band and tail. It starts half a unit above the band's lower
    // edge, so the band painted later covers the seam.
    const auto folded = [&](V p) {
        const V q = mirrored(p);
        return polygon(q, {V(bandLeft, bandBottom - 0.5f), V(bandLeft + fold, bandBottom - 0.5f),
                           V(bandLeft + fold, tailBottom)});
    };
    const auto whole = [&](V p) { return unite(band(p), tail(p)); };
    // One shadow for the united shape: two separate translucent ones would darken twice where band
    // and tail overlap.
    pen.fill([&](V p) { return whole(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.35f), 3.f);
    // The 62 is tailBottom minus tailTop (86 - 24), so it has to change with them.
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

} // namespace

const Kind kResultBadge =
    kindOf<readIcon<kResultMarks, 192, 192>, paintResultBadge>("result_badge");
const Kind kResultPanel = kindOf<readResultPanel, paintResultPanel>("result_panel");
const Kind kResultBanner = kindOf<readColour<512, 96>, paintResultBanner>("result_banner");

} // namespace platform::painting
