// Portraits: the targets' faces on the briefing cards, head and shoulders, each person their
// own from the description's colours and style and from details varied by the id.

#include "platform/render/painter_canvas.h"

namespace platform::painting {

namespace {

// Paints a person's head and shoulders in a fixed 192 by 216 space. readPortrait turns description
// fields into a PortraitLook, and paintPortrait seeds a generator from the id, lets rollFace make
// a Face and passes that to the drawing functions, back to front. Shapes are functions giving a
// signed distance, negative inside, so they can be joined, intersected, grown by subtracting and
// shrunk by adding. The y axis points down and arc angles run so that 90 is down and 270 is up.
// Later layers cover earlier ones, so the order of calls is part of the picture.
constexpr std::array<std::string_view, 8> kStyles{"short", "bald",  "long",   "cap",
                                                  "hat",   "slick", "mohawk", "curly"};
// Both lists are read by position: readPortrait stores the index, which HairPainter::draw and
// drawExtra switch on. Reordering a list without its switch gives people the wrong hair or extra.
constexpr std::array<std::string_view, 6> kExtras{"none",    "moustache", "beard",
                                                  "glasses", "scar",      "sunglasses"};

// Everything the drawing functions need to know about one person, in the units of the 192 by 216
// space. rollFace fills it once and the painters only read it.
struct Face {
    C skin, hair, shirt;
    int style = 0, extra = 0;
    // A suit: the shirt colour is the jacket's, worn over this shirt and tie.
    std::optional<C> underShirt, tie;
    // A camera hung round the neck: its strap across the chest, the camera at the bottom.
    std::optional<C> camera;
    // rollFace leaves this at its default. Many heights below, such as the eyes at 92 and the
    // mouth at 121, are written as plain numbers to suit it, so moving the centre alone would pull
    // the face apart.
    V centre{96.f, 94.f};
    V radii{40.f, 50.f};
    // Distance from the middle of the face to each eye's centre, so the eyes are twice this apart.
    // Glasses and the scar are placed from it too.
    float eyeGap = 16.f;
    C iris;
    C backdrop;
    C headwear;
    // Added to the height of the brows' inner ends only: positive lowers them towards the nose,
    // negative raises them.
    float browTilt = 0.f;
    int mouth = 0;
    int collar = 0;
};

// The face outline: an oval narrowing towards the chin.
float faceShape(const Face& f, V p, float grow = 0.f) {
    V q = p - f.centre;
    // Stretching x before the oval test narrows the shape: at the chin, where q.y equals the
    // radius, x counts 1.2 times. Halfway down, at 25 of 50, it counts 1.1 times. Above the centre
    // the oval is unchanged.
    if (q.y > 0.f)
        q.x *= 1.f + 0.2f * q.y / f.radii.y;
    return ellipse(q, V(0.f), f.radii + grow);
}
// The skull under the hair.
float crown(const Face& f, V p, float grow) {
    // Shifted up 4 and made 4 taller, the skull ends level with the chin but rises 8 above the
    // face: with the default radii it runs from y 36 to 144, where the face starts at 44.
    return ellipse(p, f.centre + V(0.f, -4.f), f.radii + V(3.f, 4.f) + grow);
}

// The hair styles over the face, one drawing each.
struct HairPainter {
    // The hair goes through a pen already limited to the upper part of the picture by
    // paintPortrait.
    const Pen pen;
    // Held by reference, as is the generator, so both must outlive the painter. It must also stay
    // declared above the fields below, whose initial values read it.
    const Face& f;
    // Only curly draws from it, after rollFace has taken its own numbers from the same generator.
    Rng& rng;
    float cx = f.centre.x, fw = f.radii.x;
    C hair = f.hair, shade = darken(f.hair, 0.3f), shine = lighten(f.hair, 0.3f);

    void draw() const {
        // The cases follow the order of kStyles. There is no default, so an index outside 0 to 7
        // would draw no hair at all.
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
        // Folding x about the middle lets one formula describe both sides.
        const float dx = std::abs(p.x - cx);
        // The inner edge moves outwards on the way down. With fw 40 and bottom 100 it lies 30 from
        // the middle at y 60 and 36 at y 100. The division needs `bottom` to differ from 60, and
        // the callers pass 84 to 100.
        const float inside = fw - 10.f + 6.f * saturate((p.y - 60.f) / (bottom - 60.f));
        // A round end of radius 3 whose lowest point is `bottom`: with fw 40 and bottom 100 its
        // centre is 39 out at y 97. Clamping the height at zero carries its width straight up.
        const float end = glm::length(V(dx - (fw - 1.f), std::max(0.f, p.y - bottom + 3.f))) - 3.f;
        // Above the round end the last term is a large negative number, which leaves the
        // intersection to the skull and the inner edge alone.
        return intersect(crown(f, p, 0.5f),
                         intersect(inside - dx, p.y < bottom - 3.f ? -1e3f : end));
    }
    // Light strands across the top of `shape`.
    template <class Shape> void streaks(const Shape& shape, float alpha) const {
        // The strands have radii 30, 36 and 42, and each starts 12 degrees further round than the
        // last, so they fan out over the upper left of the head.
        for (int i = 0; i < 3; ++i) {
            const float r = 30.f + 6.f * static_cast<float>(i);
            const float from = 215.f + 12.f * static_cast<float>(i);
            pen.fill(
                [&](V p) {
                    // Adding 3 to the distance shrinks the hair shape, which keeps the strands 3
                    // units clear of its edge and off the skin.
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
            // Keeps the skull above the fringe line. The line is at 60 in the middle and drops
            // towards the temples: 40 units out the square term alone adds 12.8.
            const float top = intersect(crown(f, p, 0.f), p.y - fringe);
            return unite(top, sideburns(p, 100.f));
        };
        pen.fill(shape, rgba(hair));
        // The shape intersected with the outside of itself shrunk by 2 leaves a band 2 units wide
        // along the inner edge, which darkens the rim of the hair.
        pen.fill([&](V p) { return intersect(shape(p), -(shape(p) + 2.f)); }, rgba(shade, 0.5f),
                 1.5f);
        streaks(shape, 0.45f);
    }

    // Bald: a fringe round the sides and a shine on the scalp
    void bald() const {
        const auto shape = [&](V p) {
            const float dx = std::abs(p.x - cx);
            // Testing the ellipse against the folded x gives a patch on both sides. The skull,
            // grown by 1.5, trims whatever of it would stick out from the head.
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
            // The linear term tilts the fringe: 30 units left of the middle it sits at 53.4, 30
            // units right at 65.4, so it hangs lower on the viewer's right.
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
        // The sideburns go down first, so the cap covers their upper ends.
        pen.fill([&](V p) { return sideburns(p, 96.f); }, rgba(hair));
        const V dome(cx, 66.f);
        const auto crownShape = [&](V p) {
            // The upper half of an ellipse, from y 33 to a flat lower edge at 66. The shading
            // below runs over these same 33 units and has to change with them.
            return intersect(ellipse(p, dome, V(fw + 6.f, 33.f)), p.y - 66.f);
        };
        pen.fill(crownShape, [&](V p) {
            return rgba(
                mixc(lighten(f.headwear, 0.12f), darken(f.headwear, 0.1f), (p.y - 33.f) / 33.f));
        });
        for (const float side : {-1.f, 1.f})
            pen.fill(
                [&](V p) {
                    // Each seam runs from the button to the lower edge, trimmed 1 unit inside the
                    // crown.
                    return intersect(segment(p, V(cx, 34.f), V(cx + side * 17.f, 66.f), 0.7f),
                                     crownShape(p) + 1.f);
                },
                rgba(darken(f.headwear, 0.4f), 0.6f));
        pen.fill([&](V p) { return circle(p, V(cx, 34.f), 3.f); }, rgba(darken(f.headwear, 0.2f)));
        pen.fill([&](V p) { return circle(p, V(cx, 52.f), 6.5f); },
                 rgba(lighten(f.headwear, 0.75f), 0.9f));
        // The shadow under the visor, kept to the face so that it doesn't darken the background.
        // It reaches y 79 and the visor, painted over it next, ends at 75, so a soft strip remains
        // visible on the forehead.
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
        // The hat's crown spans y 16 to 60. Its lower edge is hidden later by the brim, whose
        // middle is at 59.
        const V at(cx, 38.f), half(fw - 3.f, 22.f);
        // Painted before the brim, which covers its upper part. The shadow reaches y 75 and the
        // brim 67.5, so the rest falls on the face.
        pen.fill(
            [&](V p) {
                return intersect(faceShape(f, p), ellipse(p, V(cx, 67.f), V(fw + 4.f, 8.f)));
            },
            rgba(C(0.f), 0.3f), 5.f);
        pen.fill([&](V p) { return box4(p, at, half, glm::vec4(16.f, 16.f, 1.f, 1.f)); },
                 [&](V p) {
                     // Shaded from left to right, 0 at cx - fw and 1 at cx + fw, so the lighter
                     // side is the viewer's left.
                     return rgba(mixc(lighten(f.headwear, 0.1f), darken(f.headwear, 0.15f),
                                      (p.x - cx + fw) / (2.f * fw)));
                 });
        pen.fill([&](V p) { return segment(p, V(cx, 19.f), V(cx, 30.f), 2.f); },
                 rgba(darken(f.headwear, 0.35f), 0.6f), 2.f);
        // The band's lower edge, at 56.5, lies under the brim painted next, so the band seems to
        // sit on it.
        pen.fill([&](V p) { return box(p, V(cx, 52.f), V(half.x + 0.2f, 4.5f)); },
                 rgba(darken(f.headwear, 0.6f)));
        pen.fill([&](V p) { return ellipse(p, V(cx, 59.f), V(fw + 24.f, 8.5f)); },
                 rgba(darken(f.headwear, 0.12f)));
        // The same ellipse as the brim, kept only below y 58, so the half towards the viewer is
        // lighter. Both ellipses must change together.
        pen.fill(
            [&](V p) { return intersect(ellipse(p, V(cx, 59.f), V(fw + 24.f, 8.5f)), 58.f - p.y); },
            rgba(lighten(f.headwear, 0.15f), 0.6f));
    }

    // Slick: combed back, shiny, a side parting
    void slick() const {
        const auto shape = [&](V p) {
            const float dx = p.x - cx;
            // A skull 1 unit tighter than crown gives, so the hair lies flat. The exponential
            // lifts the hairline by 4 right in the middle, from 52 to 48, and has all but gone 15
            // units out.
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
                    // The upper end moves 30 percent towards the middle, so the lines draw
                    // together as they run back: one starting 24 units out ends 16.8 out.
                    return intersect(segment(p, V(x, 58.f), V(x * 0.7f + cx * 0.3f, 40.f), 0.7f),
                                     shape(p) + 3.f);
                },
                rgba(shine, 0.22f), 1.5f);
        }
        // The parting is a line of darkened skin colour laid over the hair, 1 unit inside its
        // edge.
        pen.fill(
            [&](V p) {
                return intersect(segment(p, V(cx - 14.f, 56.f), V(cx - 11.f, 40.f), 0.8f),
                                 shape(p) + 1.f);
            },
            rgba(darken(f.skin, 0.1f), 0.8f));
    }

    // Mohawk: shaved sides and a spiked crest
    void mohawk() const {
        // Painted thinly, at 0.28, so the skin shows through as stubble. The crest goes on top at
        // full strength.
        pen.fill(
            [&](V p) { return unite(intersect(crown(f, p, 0.f), p.y - 64.f), sideburns(p, 96.f)); },
            rgba(hair, 0.28f));
        const auto crest = [&](V p) {
            // The outline goes up the left side and down the right with its tallest spike at y 10.
            // Subtracting 1 grows it and rounds the points.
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
        // The radii are rolled once, before any filling. The shape is evaluated point by point and
        // must find the same curls each time.
        std::vector<std::pair<V, float>> curls;
        for (int i = 0; i <= 14; ++i) {
            // Fifteen curls from 150 to 390 degrees, about 17 apart, with the eighth at 270, the
            // top of the head.
            const float a = 150.f + 240.f * static_cast<float>(i) / 14.f;
            // Scaling by the face's own radii keeps the curls on the head whatever its size.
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
                        // A short arc on the upper left of each curl, held inside the hair as a
                        // whole.
                        return intersect(arc(p, at, r * 0.55f, 1.2f, 200.f, 290.f), shape(p) + 1.f);
                    },
                    rgba(shine, 0.45f), 0.5f, around(at, V(r)));
    }
};

void drawExtra(const Pen& whole, const Face& f) {
    // The eye height repeats the one in drawEyes. Change both together, or the glasses leave the
    // eyes.
    const float cx = f.centre.x, ey = 92.f, gap = f.eyeGap;
    // Wide enough for the ears and low enough for a beard on the longest face, which ends at 94 +
    // 52 + 3 = 149.
    const Pen pen =
        whole.within(Box{V(cx - f.radii.x - 8.f, 78.f), V(cx + f.radii.x + 8.f, 152.f)});
    const C beardColour = darken(f.hair, 0.12f);
    const auto moustache = [&](V p) {
        // Starts as far outside as can matter, so the first ellipse joined to it decides the
        // distance.
        float d = 1e6f;
        for (const float side : {-1.f, 1.f}) {
            const V at(cx + side * 8.f, 115.5f);
            d = unite(d, ellipse(turn(p, at, side * 14.f), at, V(9.f, 3.6f)));
        }
        return d;
    };
    // The arms of both kinds of glasses, from the outer edge of each lens to just past the side of
    // the face.
    const auto temples = [&](V p) {
        return unite(
            segment(p, V(cx - gap - 11.f, ey - 2.f), V(cx - f.radii.x - 1.f, ey - 3.f), 1.f),
            segment(p, V(cx + gap + 11.f, ey - 2.f), V(cx + f.radii.x + 1.f, ey - 3.f), 1.f));
    };
    // The cases follow kExtras. Index 0, "none", has no case and draws nothing.
    switch (f.extra) {
    case 1:
        pen.fill(moustache, rgba(beardColour));
        break;
    case 2: {
        const auto beard = [&](V p) {
            const float dx = (p.x - cx) / f.radii.x;
            // The beard's upper edge is at y 110 in the middle and climbs to 98 at the sides of
            // the face, where dx reaches 1.
            const float line = 98.f + 12.f * std::max(0.f, 1.f - dx * dx);
            float d = intersect(faceShape(f, p, 3.f), line - p.y);
            // An opening round the mouth, which was painted earlier and would otherwise vanish
            // under the beard.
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
            // Taking the absolute distance and subtracting 1 turns the filled box into an outline
            // 2 units wide.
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
        // With an eye gap of 16 the scar runs from (73, 97) to (84, 117). Both ends shift with the
        // gap, so the difference stays (11, 20) and normalizing it never divides by zero.
        const V a(cx - gap - 7.f, 97.f), b(cx - gap + 4.f, 117.f);
        pen.fill([&](V p) { return segment(p, a, b, 1.3f); }, rgba(mark, 0.9f));
        const V along = glm::normalize(b - a), across(-along.y, along.x);
        for (int i = 1; i <= 3; ++i) {
            // Stitches at a quarter, half and three quarters of the scar, each crossing it at a
            // right angle.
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
            // Nearly opaque, so the eyes painted before it hardly show.
            pen.fill(shape, rgba(lens, 0.97f));
            pen.fill(
                [&](V p) {
                    return intersect(segment(p, at + V(-8.f, 4.f), at + V(2.f, -9.f), 2.2f),
                                     shape(p) + 1.5f);
                },
                rgba(C(1.f), 0.3f), 1.f);
        }
        // The bridge starts and ends 1 unit inside the lenses, whose half width is 12, so no gap
        // opens between them.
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

// What the description says, before anything is rolled. The optional colours stay empty when their
// field is absent, which rollFace and drawTorso take as a choice and not as an error.
struct PortraitLook {
    C skin, hair, shirt;
    int style, extra;
    std::optional<C> headwear, underShirt, tie, camera;
    glm::ivec2 size;
    std::string id; // varies the rest of the face
};

PortraitLook readPortrait(const Fields& f) {
    f.allow({"kind", "size", "skin", "hair", "shirt", "style", "extra", "headwear", "under_shirt",
             "tie", "camera"});
    PortraitLook look;
    look.skin = f.colour("skin");
    look.hair = f.colour("hair");
    look.shirt = f.colour("shirt");
    look.style = f.choice("style", kStyles);
    // Left out, the extra is index 0, "none".
    look.extra = f.choice("extra", kExtras, 0);
    // A person dressed as they are seen in their level: the hat's colour and a suit's shirt
    // and tie (a tie needs the shirt under it).
    const auto optionalColour = [&](std::string_view field) -> std::optional<C> {
        if (!f.find(field))
            return std::nullopt;
        return f.colour(field);
    };
    look.headwear = optionalColour("headwear");
    look.underShirt = optionalColour("under_shirt");
    look.tie = optionalColour("tie");
    look.camera = optionalColour("camera");
    if (look.tie && !look.underShirt)
        f.colour("under_shirt"); // reports the missing field
    // The same measure as the space paintPortrait draws in.
    look.size = f.size({192, 216});
    look.id = f.id();
    return look;
}

// The person's features: the description's colours and style, the rest varied by the id.
Face rollFace(const PortraitLook& look, Rng& rng) {
    Face face;
    face.skin = look.skin;
    face.hair = look.hair;
    face.shirt = look.shirt;
    face.style = look.style;
    face.extra = look.extra;
    // The number passed to each rng.below further down must match the size of its table.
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
    // Each roll uses up numbers from the generator, so adding, removing or moving one changes the
    // faces of people who already exist. That includes the curls, rolled later from the same
    // generator.
    face.backdrop = kBackdrops[static_cast<std::size_t>(rng.below(8))];
    face.iris = kIrises[static_cast<std::size_t>(rng.below(6))];
    face.headwear = kHeadwear[static_cast<std::size_t>(rng.below(7))];
    // The hair, ears and arms of the glasses are measured from these radii. At the widest, 42, the
    // hat's brim reaches 66 either side of the middle, still within the picture's 96.
    face.radii = V(rng.range(37.f, 42.f), rng.range(47.f, 52.f));
    face.eyeGap = rng.range(15.f, 17.f);
    face.browTilt = rng.range(-1.5f, 1.5f);
    face.mouth = rng.below(3);
    face.collar = rng.below(3);
    // Replaces the colour only after one has been rolled regardless, so naming a hat colour leaves
    // the rest of the person's face as it was.
    if (look.headwear)
        face.headwear = *look.headwear;
    face.underShirt = look.underShirt;
    face.tie = look.tie;
    face.camera = look.camera;
    return face;
}

// A soft light behind the head; long hair falls behind the shoulders.
void drawBackground(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    pen.flood([&](V p) {
        // Distance from a point behind the head as a share of 150 by 160. The top corners come to
        // about 0.81 and the bottom ones just over 1, which is why it is clamped.
        const float t = glm::length((p - V(cx, 80.f)) / V(150.f, 160.f));
        return rgba(mixc(lighten(face.backdrop, 0.25f), darken(face.backdrop, 0.25f), saturate(t)));
    });
    // The back of the long hair has to be painted here, before the torso and head that cover it.
    // HairPainter::longHair adds only the part in front.
    if (kStyles[static_cast<std::size_t>(face.style)] == "long")
        pen.fill(
            [&](V p) {
                const float fw = face.radii.x;
                // Widens from fw + 8 to fw + 17 on the way down and is grown by 6. Its lower end,
                // at y 192, disappears behind the shoulders.
                const float fall =
                    polygon(p, {V(cx - fw - 8.f, 80.f), V(cx + fw + 8.f, 80.f),
                                V(cx + fw + 17.f, 186.f), V(cx - fw - 17.f, 186.f)}) -
                    6.f;
                return unite(fall, crown(face, p, 6.f));
            },
            rgba(darken(face.hair, 0.15f)));
}

// The neckline of a shirt or top, one of three cuts.
template <class Torso> void drawCollar(const Pen& pen, const Face& face, const Torso& torso) {
    const float cx = face.centre.x;
    const C shadow = darken(face.skin, 0.16f);
    switch (face.collar) {
    case 0: // round neck
        // A darker ellipse with a smaller one of shaded skin over it leaves a ribbed edge, 5 units
        // wide at the sides and 3 at the bottom. The torso trims the larger one so that it doesn't
        // show beside the neck.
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
        // The skin goes first, then the two collar leaves over its slanting edges.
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
}

// A suit's front: the jacket's lapels open over the shirt, its collar and the tie.
template <class Torso> void drawSuitFront(const Pen& pen, const Face& face, const Torso& torso) {
    const float cx = face.centre.x;
    // The caller must have checked that there is a shirt, as drawTorso does. Reading an empty
    // optional here is undefined.
    const C shirt = *face.underShirt;
    const auto opening = [&](V p) {
        return polygon(p, {V(cx - 20.f, 160.f), V(cx + 20.f, 160.f), V(cx, 216.f)});
    };
    pen.fill([&](V p) { return intersect(opening(p), torso(p)); },
             [&](V p) {
                 return rgba(mixc(shirt, darken(shirt, 0.15f), saturate((p.y - 160.f) / 60.f)));
             });
    for (const float side : {-1.f, 1.f}) {
        // The shirt's collar points, then the jacket's lapel folded back beside them.
        pen.fill(
            [&](V p) {
                return polygon(p, {V(cx + side * 17.f, 157.f), V(cx + side * 1.f, 176.f),
                                   V(cx + side * 22.f, 174.f)}) -
                       0.5f;
            },
            rgba(lighten(shirt, 0.1f)));
        // Painted after the collar point so that it overlaps it, in the shirt colour, which for a
        // suit is the jacket's.
        pen.fill(
            [&](V p) {
                return polygon(p, {V(cx + side * 21.f, 160.f), V(cx + side * 34.f, 176.f),
                                   V(cx + side * 26.f, 184.f), V(cx + side * 3.f, 214.f)}) -
                       0.5f;
            },
            rgba(darken(face.shirt, 0.12f)));
    }
    if (face.tie) {
        const C tie = *face.tie;
        // The knot narrows to 3.5 either side at y 179, exactly where the blade below begins, so
        // the two meet without a step.
        pen.fill(
            [&](V p) {
                return polygon(p, {V(cx - 6.f, 172.f), V(cx + 6.f, 172.f), V(cx + 3.5f, 179.f),
                                   V(cx - 3.5f, 179.f)});
            },
            rgba(darken(tie, 0.12f)));
        pen.fill(
            [&](V p) {
                return polygon(p, {V(cx - 3.5f, 179.f), V(cx + 3.5f, 179.f), V(cx + 7.f, 206.f),
                                   V(cx, 214.f), V(cx - 7.f, 206.f)});
            },
            [&](V p) {
                // Shaded across the blade's widest part, from 7 left of the middle to 7 right.
                return rgba(
                    mixc(lighten(tie, 0.1f), darken(tie, 0.2f), saturate((p.x - cx + 7.f) / 14.f)));
            });
    }
}

// The strap from the left shoulder down across the chest, the camera body at its end by the
// right hip (the viewer's left), its lens towards the viewer.
void drawCamera(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    // Needs a camera colour to be present, which drawTorso checks before calling.
    const C body = *face.camera;
    const C strap = darken(body, 0.2f);
    // The strap's lower end lies within the body, painted next, so the join is hidden.
    pen.fill([&](V p) { return segment(p, V(cx + 50.f, 174.f), V(cx - 36.f, 198.f), 3.2f); },
             rgba(strap));
    const V at(cx - 44.f, 196.f);
    pen.fill([&](V p) { return box(p, at, V(22.f, 13.f), 3.f); },
             [&](V p) {
                 return rgba(mixc(lighten(body, 0.18f), darken(body, 0.2f),
                                  saturate((p.y - at.y + 13.f) / 26.f)));
             });
    pen.fill([&](V p) { return box(p, at + V(12.f, -14.f), V(6.f, 3.f), 1.f); }, rgba(body));
    pen.fill([&](V p) { return circle(p, at + V(2.f, 1.f), 9.f); }, rgba(darken(body, 0.35f)));
    pen.fill([&](V p) { return circle(p, at + V(2.f, 1.f), 5.5f); }, rgba(C(0.2f, 0.26f, 0.34f)));
    pen.fill([&](V p) { return circle(p, at + V(0.f, -1.f), 1.8f); }, rgba(C(1.f), 0.6f));
}

// Shoulders, neck and collar.
void drawTorso(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    const C skin = face.skin, shadow = darken(skin, 0.16f);
    const auto torso = [&](V p) {
        // Reaches from y 166 to 298, far below the picture's 216, so only the rounded shoulders
        // show and never a lower edge.
        return box4(p, V(cx, 232.f), V(92.f, 66.f), glm::vec4(54.f, 54.f, 0.f, 0.f));
    };
    pen.fill(torso, [&](V p) {
        // Squaring the distance from the middle keeps the chest evenly lit and darkens quickly
        // near the arms: halfway out adds 0.25, the edge 1.
        const float side = std::abs(p.x - cx) / 92.f;
        return rgba(mixc(lighten(face.shirt, 0.08f), darken(face.shirt, 0.22f),
                         saturate(side * side + (p.y - 168.f) / 120.f)));
    });
    const auto neck = [&](V p) { return box(p, V(cx, 152.f), V(16.f, 22.f), 8.f); };
    pen.fill(neck, rgba(shadow));
    // A shirt under the jacket makes it a suit, and the rolled collar is then ignored.
    if (face.underShirt) {
        drawSuitFront(pen, face, torso);
    } else {
        drawCollar(pen, face, torso);
    }
    if (face.camera)
        drawCamera(pen, face);
    // The chin's shadow, kept to the neck. drawHead comes later and covers its upper part, leaving
    // the strip below the jaw.
    pen.fill([&](V p) { return intersect(neck(p), ellipse(p, V(cx, 140.f), V(26.f, 12.f))); },
             rgba(darken(skin, 0.3f), 0.6f), 4.f);
}

// Ears, then the face with a little colour on the cheeks.
void drawHead(const Pen& pen, const Face& face) {
    const float cx = face.centre.x;
    const C skin = face.skin, shadow = darken(skin, 0.16f), light = lighten(skin, 0.1f);
    for (const float side : {-1.f, 1.f}) {
        // Centred 1 unit outside the face's side, so the face painted next hides the inner half of
        // each ear.
        const V at(cx + side * (face.radii.x + 1.f), 100.f);
        const Pen ear = pen.within(around(at, V(8.f, 12.5f)));
        ear.fill([&](V p) { return ellipse(p, at, V(7.5f, 12.f)); }, rgba(shadow));
        ear.fill([&](V p) { return ellipse(p, at + V(side * 0.5f, 0.f), V(3.5f, 7.f)); },
                 rgba(darken(skin, 0.3f), 0.6f), 1.5f);
    }
    pen.fill([&](V p) { return faceShape(face, p); },
             [&](V p) {
                 const V q = (p - face.centre) / face.radii;
                 // Light at the upper left, shaded at the lower right. On the oval's edge the sum
                 // stays between about 0.04 and 0.96, so the whole range of the two colours is
                 // used.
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
    // A third of dark brown is mixed in so that brows stay visible even with very pale hair.
    const C brow = mixc(face.hair, C(0.1f, 0.07f, 0.05f), 0.35f);
    for (const float side : {-1.f, 1.f}) {
        const V at(cx + side * gap, ey);
        const Pen pen = whole.within(Box{V(cx - 28.f, 76.f), V(cx + 28.f, 98.f)});
        const auto white = [&](V p) { return ellipse(p, at, V(7.5f, 4.6f)); };
        pen.fill(white, rgba(C(0.96f, 0.95f, 0.93f)));
        pen.fill([&](V p) { return intersect(circle(p, at, 3.7f), white(p)); }, rgba(face.iris));
        pen.fill([&](V p) { return circle(p, at, 1.7f); }, rgba(C(0.04f)));
        pen.fill([&](V p) { return circle(p, at + V(1.2f, -1.3f), 0.9f); }, rgba(C(1.f), 0.9f));
        // The upper lid: a circle centred 5 below the eye with radius 9.3 passes 4.3 above its
        // centre, close to the top edge of the white.
        pen.fill([&](V p) { return arc(p, at + V(0.f, 5.f), 9.3f, 0.9f, 232.f, 308.f); },
                 rgba(darken(skin, 0.65f)));
        // The brows keep fixed places from 8 to 24 units out and don't follow the eye gap. Only
        // the inner end takes the tilt.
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
    // The box must hold the nose, the lower lip and the mouth. Anything moved beyond it is cut
    // off.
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
        // A smile: the arc's centre is 9 above the mouth and its radius 10, so the middle dips to
        // y 122 while the corners sit near 120.
        pen.fill([&](V p) { return arc(p, V(cx, my - 9.f), 10.f, 1.4f, 55.f, 125.f); }, rgba(lip));
        break;
    case 1:
        pen.fill([&](V p) { return segment(p, V(cx - 8.f, my), V(cx + 8.f, my), 1.4f); },
                 rgba(lip));
        break;
    // The remaining roll, 2, gives a crooked mouth that rises 2 units towards the viewer's right.
    default:
        pen.fill(
            [&](V p) { return segment(p, V(cx - 8.f, my + 0.5f), V(cx + 8.f, my - 1.5f), 1.4f); },
            rgba(lip));
        break;
    }
}

Image paintPortrait(const PortraitLook& look) {
    // Seeding from the id is what ties the varied details to the person and not to the order in
    // which portraits are painted.
    Rng rng(look.id);
    const Face face = rollFace(look, rng);
    Canvas canvas(look.size.x, look.size.y);
    // Lets the painters work in 192 by 216 units whatever size the image has.
    const Pen pen = fitted(canvas, V(192.f, 216.f));
    drawBackground(pen, face);
    drawTorso(pen, face);
    drawHead(pen, face);
    // Hair goes over the head and ears but under the eyes and brows, so a fringe or hat shadow
    // can't hide them. The temporary painter borrows `face` and `rng`, which live until the
    // function ends.
    HairPainter{pen.within(Box{V(0.f), V(192.f, 160.f)}), face, rng}.draw();
    drawEyes(pen, face);
    drawNoseAndMouth(pen, face);
    // After the eyes, mouth and hair, since glasses and beards lie on top of them.
    drawExtra(pen, face);
    vignette(pen, V(192.f, 216.f), 0.3f);
    return canvas.image();
}

} // namespace

// Joins the reader and the painter under the name "portrait": what readPortrait returns is what
// paintPortrait takes.
const Kind kPortrait = kindOf<readPortrait, paintPortrait>("portrait");

} // namespace platform::painting
