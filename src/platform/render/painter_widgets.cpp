// Widgets: the menus' wide buttons with their icons, the round buttons of the in-level screens
// and of the rifle (fire, zoom), the help icons, and the small kinds (padlock, panel,
// highlight frame, spinner).

#include "platform/render/painter_canvas.h"

namespace platform::painting {

namespace {

// --- Icons, in units of their size (centred on the origin, about -0.5 to 0.5) ----------------

constexpr std::array<std::string_view, 9> kButtonIcons{
    "play", "grid", "question", "arrow_left", "arrow_right", "house", "crosshair", "retry", "skip"};

// The arms run from 0.17 to 0.47 and so cross the ring at 0.3, leaving a gap round the centre dot.
// Wide buttons, help icons and touch buttons share this shape.
float crosshairIcon(V q) {
    const float t = 0.055f;
    float d = ring(q, V(0.f), 0.3f, t);
    d = unite(d, segment(q, V(0.f, -0.47f), V(0.f, -0.17f), t));
    d = unite(d, segment(q, V(0.f, 0.17f), V(0.f, 0.47f), t));
    d = unite(d, segment(q, V(-0.47f, 0.f), V(-0.17f, 0.f), t));
    d = unite(d, segment(q, V(0.17f, 0.f), V(0.47f, 0.f), t));
    return unite(d, circle(q, V(0.f), 0.065f));
}

// Draws an arrow to the right and mirrors it through the sample point. towards has to be 1 or -1,
// since any other factor would stretch the distances along x; with -1 the point (-0.42, 0) lands
// on the tip, so the arrow points left.
float arrowIcon(V q, float towards, float halfWidth) {
    const V r(q.x * towards, q.y);
    const V tip(0.42f, 0.f);
    float d = segment(r, V(-0.42f, 0.f), tip, halfWidth);
    d = unite(d, segment(r, tip, V(0.06f, -0.35f), halfWidth));
    return unite(d, segment(r, tip, V(0.06f, 0.35f), halfWidth));
}

// Gives the signed distance to an icon, in units of the icon's size; the caller scales it back.
// The case numbers follow the order of kButtonIcons, and roundIcon also calls in with the fixed
// numbers 0 and 7, so a name put in the middle of the list shifts them all.
float buttonIcon(int icon, V q) {
    switch (icon) {
    case 0: { // play: a triangle pointing right, centred on its centroid
        // The factor is half the root of three, the height of an equilateral triangle per unit of
        // side. The back edge lies a third of the height left of the origin and the tip two thirds
        // right, which puts the centroid at zero. Subtracting 0.05 grows the shape and rounds its
        // corners.
        const float side = 0.84f, height = side * 0.8660254f;
        return polygon(q, {V(-height / 3.f, -side / 2.f), V(2.f * height / 3.f, 0.f),
                           V(-height / 3.f, side / 2.f)}) -
               0.05f;
    }
    case 1: { // grid: 3 x 3 rounded squares
        const float pitch = 0.36f;
        // Finds the nearest of the nine squares, so that a single box is measured. The clamp stops
        // the pattern from repeating outwards: x = 0.7 gives 1.94, rounds to 2 and is held at
        // column 1.
        const V cell(std::clamp(std::round(q.x / pitch), -1.f, 1.f),
                     std::clamp(std::round(q.y / pitch), -1.f, 1.f));
        return box(q, cell * pitch, V(0.13f), 0.05f);
    }
    case 2: { // question: a hook, a stem and a dot
        const V c(0.f, -0.17f);
        const float r = 0.215f, t = 0.085f;
        // With y pointing down, angles grow clockwise: the hook starts at the left, passes the top
        // at 270 and the right at 360, and ends at the bottom at 450. That end is (0, 0.045), just
        // where the stem begins.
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
        // The door reaches down to 0.51, past the body's lower edge at 0.46, so the cut opens
        // through the bottom and leaves no sill.
        const float door = box(q, V(0.f, 0.34f), V(0.085f, 0.17f), 0.03f);
        return cut(unite(unite(roof, body), chimney), door);
    }
    case 6:
        return crosshairIcon(q);
    case 7: { // retry: a circular arrow turning clockwise
        // The arc covers 280 degrees and leaves a gap of 80 for the arrowhead.
        const float r = 0.33f, t = 0.085f, from = -40.f, to = 240.f;
        const float body = arc(q, V(0.f), r, t, from, to);
        // At the arc's end, 240 degrees, n points up and left, and the tangent points right and
        // up, which is the clockwise way on. The head's tip lies 0.23 along it, and its base sits
        // 0.02 back so that it overlaps the arc.
        const V n = direction(to), tangent(-n.y, n.x), at = n * r;
        const float head = polygon(q, {at + tangent * 0.23f, at + n * 0.2f - tangent * 0.02f,
                                       at - n * 0.2f - tangent * 0.02f}) -
                           0.02f;
        return unite(body, head);
    }
    case 8: { // skip: two triangles running into a bar
        const float h = 0.3f;
        // The first tip at -0.06 passes the second triangle's back edge at -0.08, and both grow by
        // 0.03, so the two merge into one shape.
        const float first = polygon(q, {V(-0.44f, -h), V(-0.06f, 0.f), V(-0.44f, h)}) - 0.03f;
        const float second = polygon(q, {V(-0.08f, -h), V(0.3f, 0.f), V(-0.08f, h)}) - 0.03f;
        return unite(unite(first, second), box(q, V(0.38f, 0.f), V(0.05f, h + 0.02f), 0.02f));
    }
    }
    // A number without a case gives a huge distance, which is outside everywhere, so nothing is
    // drawn.
    return 1e6f;
}

// A pictogram of a person: head and shoulders.
float person(V q, V head, float size) {
    const float h = circle(q, head, 0.19f * size);
    // The shoulders sit 0.52 of the size below the head's centre. Less their half height of 0.22
    // and the head's radius of 0.19, this leaves a gap of 0.11 that keeps the two apart.
    const float body = box4(q, head + V(0.f, 0.52f * size), V(0.36f * size, 0.22f * size),
                            glm::vec4(0.24f * size, 0.24f * size, 0.05f * size, 0.05f * size));
    return unite(h, body);
}

constexpr std::array<std::string_view, 4> kHelpIcons{"comeout", "shoot", "next", "previous"};

// The case numbers follow kHelpIcons. As with the button icons, the result is a distance in units
// of the icon's size.
float helpIcon(int icon, V q) {
    switch (icon) {
    case 0: { // comeout: a car with its door open and a person stepping out of it
        const float body =
            box4(q, V(-0.3f, 0.12f), V(0.21f, 0.1f), glm::vec4(0.04f, 0.08f, 0.03f, 0.03f));
        const float cabin =
            polygon(q, {V(-0.48f, 0.03f), V(-0.4f, -0.18f), V(-0.22f, -0.18f), V(-0.12f, 0.03f)}) -
            0.02f;
        float car = unite(body, cabin);
        // The window and wheel arch are cut while the car is still on its own; cutting after the
        // final union could bite into the door or the person.
        car = cut(car, polygon(q, {V(-0.42f, -0.01f), V(-0.37f, -0.13f), V(-0.25f, -0.13f),
                                   V(-0.19f, -0.01f)}));
        car = cut(car, circle(q, V(-0.33f, 0.25f), 0.12f));
        // The wheel is added after the arch is cut, or the cut would remove it. Radius 0.075
        // inside 0.12 leaves a gap of 0.045 round it.
        car = unite(car, circle(q, V(-0.33f, 0.25f), 0.075f));
        float door =
            polygon(q, {V(-0.05f, -0.14f), V(0.05f, -0.22f), V(0.05f, 0.2f), V(-0.05f, 0.2f)}) -
            0.015f;
        // The door gets its own window before it joins the car, so the hole stays open between the
        // two parts.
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
        // The ground's upper side is at 0.40 and the shins reach 0.36 plus their half width of
        // 0.05, so the feet touch it.
        const float ground = segment(q, V(-0.48f, 0.42f), V(0.46f, 0.42f), 0.02f);
        return unite(unite(unite(car, door), man), ground);
    }
    case 1:
        return crosshairIcon(q);
    case 2:
    case 3: {
        // Dividing the point by 0.42 shrinks the arrow, and multiplying the result by the same
        // number keeps it a true distance. The half width becomes about 0.046, and the arrow's
        // lowest part, near y = -0.15, stays clear of the head's top near -0.06.
        const float arrow =
            arrowIcon((q - V(0.f, -0.34f)) / 0.42f, icon == 2 ? 1.f : -1.f, 0.11f) * 0.42f;
        return unite(arrow, person(q, V(0.f, 0.07f), 0.66f));
    }
    }
    return 1e6f;
}

constexpr std::array<std::string_view, 5> kRoundIcons{"next", "retry", "pause", "resume", "close"};

// The case numbers follow kRoundIcons. Retry and resume borrow shapes by their position in
// kButtonIcons, so reordering that list changes these buttons too.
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
    case 4:                      // close: a cross
        return unite(segment(q, V(-0.26f, -0.26f), V(0.26f, 0.26f), 0.075f),
                     segment(q, V(-0.26f, 0.26f), V(0.26f, -0.26f), 0.075f));
    }
    return 1e6f;
}

// --- Buttons -----------------------------------------------------------------------------------

Image paintButton(const IconLook& look) {
    // Nothing is fitted here: the picture can have any proportions, so shapes are worked out in
    // pixels, and corners and icon follow the shorter side to stay undistorted.
    const int icon = look.icon;
    const C base = look.colour, accent = look.accent;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    const V centre(w / 2.f, h / 2.f);
    const float radius = 0.22f * std::min(w, h);
    // The half size is one pixel short of the picture's, which leaves room for the smoothed edge.
    const auto body = [&](V p) { return box(p, centre, centre - 1.f, radius); };

    pen.fill(body,
             [&](V p) { return rgba(mixc(lighten(base, 0.08f), darken(base, 0.16f), p.y / h)); });
    // The gloss covers the upper half, 4 pixels inside the edge, and fades to nothing at the
    // middle where it is cut.
    pen.fill([&](V p) { return intersect(body(p) + 4.f, p.y - h * 0.5f); },
             [&](V p) { return rgba(C(1.f), 0.11f * (1.f - saturate(p.y / (h * 0.5f)))); }, 2.f);
    // The light rim weakens downwards, from an opacity of 0.85 at the top to 0.25 at the bottom,
    // as if lit from above.
    pen.fill([&](V p) { return inner(body(p), 2.5f); },
             [&](V p) { return rgba(lighten(base, 0.45f), 0.85f - 0.6f * p.y / h); });

    // Taken from the shorter side, so a 256 by 128 button gets an icon size of about 70 pixels and
    // a wider one does not stretch it.
    const float s = 0.55f * std::min(w, h);
    // The point is divided by s to reach icon units and the distance multiplied by s to return to
    // pixels; without the second step the shadow's softness would be measured in icon units.
    const auto glyph = [&](V p) { return buttonIcon(icon, (p - centre) / s) * s; };
    pen.fill([&](V p) { return glyph(p - V(0.f, 0.025f * h)); }, rgba(C(0.f), 0.25f), 2.5f);
    pen.fill(glyph, rgba(accent));
    return canvas.image();
}

// A round button for the in-level screens, lit like the wide buttons.
Image paintIconButton(const IconLook& look) {
    const int icon = look.icon;
    const C base = look.colour, accent = look.accent;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const float d = 128.f;
    // Unlike the wide button, this one draws in a fixed 128 by 128 space, so rim, gloss and shadow
    // keep their proportions at any picture size.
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

// Carries no accent: the one colour serves both the frame and the icon, while the tile's dark
// ground is fixed in the painter.
struct HelpIconLook {
    int icon;
    C colour;
    glm::ivec2 size;
};

HelpIconLook readHelpIcon(const Fields& f) {
    f.allow({"kind", "size", "icon", "color"});
    HelpIconLook look;
    // The choice becomes the case number in helpIcon, so the list and the switch have to keep the
    // same order.
    look.icon = f.choice("icon", kHelpIcons);
    look.colour = f.colour("color");
    look.size = f.size({96, 96});
    return look;
}

Image paintHelpIcon(const HelpIconLook& look) {
    const int icon = look.icon;
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V half(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    // Twice the smaller half is the shorter side, so the corner radius is a fifth of it: 19.2
    // pixels on a 96 pixel tile.
    const auto square = [&](V p) {
        return box(p, half, half - 1.f, 0.2f * 2.f * std::min(half.x, half.y));
    };
    const C dark(0.12f, 0.15f, 0.19f);
    pen.fill(square, [&](V p) {
        return rgba(mixc(lighten(dark, 0.06f), darken(dark, 0.2f), p.y / (2.f * half.y)), 0.92f);
    });
    pen.fill([&](V p) { return inner(square(p), 2.5f); }, rgba(colour, 0.9f));
    // The icon takes 0.66 of the shorter side. The margin is needed because the person's shoulders
    // reach to about 0.56, beyond the usual half unit.
    const float s = 0.66f * 2.f * std::min(half.x, half.y);
    const auto glyph = [&](V p) { return helpIcon(icon, (p - half) / s) * s; };
    // The pen is not fitted, so this offset stays 1.5 pixels whatever the tile's size.
    pen.fill([&](V p) { return glyph(p - V(0.f, 1.5f)); }, rgba(C(0.f), 0.35f), 2.f);
    pen.fill(glyph, rgba(colour));
    return canvas.image();
}

constexpr std::array<std::string_view, 5> kTouchIcons{"crosshair", "magnifier", "plus", "minus",
                                                      "lungs"};

// Handles 0, 2, 3 and 4 by early returns in the order of kTouchIcons. Whatever is left, normally
// 1, falls through to the magnifier, so a new icon needs its own test above that part.
float touchIcon(int icon, V q) {
    if (icon == 0)
        return crosshairIcon(q);
    // The scope's zoom steps: a bold plus or minus.
    if (icon == 2 || icon == 3) {
        // The minus is the plus without its upright, so the pair match in length and weight.
        const float bar = segment(q, V(-0.32f, 0.f), V(0.32f, 0.f), 0.09f);
        return icon == 3 ? bar : unite(bar, segment(q, V(0.f, -0.32f), V(0.f, 0.32f), 0.09f));
    }
    // Holding the breath: two lungs under the windpipe.
    if (icon == 4) {
        float d = segment(q, V(0.f, -0.42f), V(0.f, -0.08f), 0.05f);
        for (const float side : {-1.f, 1.f}) {
            // Each branch starts at -0.1, just inside the windpipe's end at -0.08, and runs into
            // its lung. The lungs' inner sides are at 0.07 left and right, which keeps them apart.
            d = unite(d, segment(q, V(0.f, -0.1f), V(side * 0.12f, 0.f), 0.045f));
            d = unite(d, ellipse(q, V(side * 0.2f, 0.12f), V(0.13f, 0.26f)));
        }
        return d;
    }
    // A magnifying glass with a plus in the lens: the scope's zoom.
    const V lens(-0.08f, -0.08f);
    const float t = 0.06f;
    float d = ring(q, lens, 0.27f, t);
    // The handle starts about 0.325 from the lens's centre, and its half width of 0.096 reaches
    // back over the ring at 0.27, so no gap opens between them.
    d = unite(d, segment(q, lens + V(0.23f, 0.23f), V(0.4f, 0.4f), 1.6f * t));
    d = unite(d, segment(q, lens - V(0.13f, 0.f), lens + V(0.13f, 0.f), 0.75f * t));
    return unite(d, segment(q, lens - V(0.f, 0.13f), lens + V(0.f, 0.13f), 0.75f * t));
}

// The fire and zoom buttons: round, lit from above, the icon in the accent colour.
Image paintTouchButton(const IconLook& look) {
    const int icon = look.icon;
    const C base = look.colour, accent = look.accent;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const float d = 192.f;
    const Pen pen = fitted(canvas, V(d));
    const V c(d / 2.f);
    // The radius of 90 leaves 6 units free all round, half of which the shadow's downward shift
    // uses.
    const auto body = [&](V p) { return circle(p, c, d / 2.f - 6.f); };
    pen.fill([&](V p) { return body(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.35f), 4.f);
    pen.fill(body,
             [&](V p) { return rgba(mixc(lighten(base, 0.12f), darken(base, 0.2f), p.y / d)); });
    pen.fill([&](V p) { return intersect(body(p) + 6.f, p.y - d * 0.5f); },
             [&](V p) { return rgba(C(1.f), 0.12f * (1.f - saturate(p.y / (d * 0.5f)))); }, 2.f);
    // Here the rim takes the solid accent, where the other buttons have a fading lighter shade of
    // the base.
    pen.fill([&](V p) { return inner(body(p), 4.f); }, rgba(accent));
    const float s = 0.52f * d;
    const auto glyph = [&](V p) { return touchIcon(icon, (p - c) / s) * s; };
    pen.fill([&](V p) { return glyph(p - V(0.f, 3.f)); }, rgba(C(0.f), 0.3f), 3.f);
    pen.fill(glyph, rgba(accent));
    return canvas.image();
}

// --- Small kinds -------------------------------------------------------------------------------

// A padlock on a locked mission card: it sits over any picture, so a dark edge and a soft
// shadow keep it readable on light and dark cards alike.
Image paintLock(const ColourLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(96.f));
    // The body spans x from 17 to 79 and y from 38 to 86; the gradient and the shackle's legs
    // below are worked out from these.
    const V bodyCentre(48.f, 62.f), bodyHalf(31.f, 24.f);
    const V shackleCentre(48.f, 36.f);
    const float shackleR = 18.f, shackleT = 4.5f;
    const auto body = [&](V p) { return box(p, bodyCentre, bodyHalf, 7.f); };
    const auto shackle = [&](V p) {
        // 180 to 360 degrees is the upper half of the circle, since y points down. The straight
        // legs go on to y = 52, well below the body's top at 38, so the body has to be painted
        // afterwards to hide their ends.
        float d = arc(p, shackleCentre, shackleR, shackleT, 180.f, 360.f);
        for (const float side : {-1.f, 1.f}) {
            const float x = shackleCentre.x + side * shackleR;
            d = unite(d, segment(p, V(x, shackleCentre.y), V(x, bodyCentre.y - 10.f), shackleT));
        }
        return d;
    };
    // The wedge starts 2 units below the circle's centre, inside it, so the two join. It widens
    // from 2.5 to 4.5 units each side, and the last 0.5 rounds it.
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
    // The shackle is first filled 1.5 units fatter in the edge colour; the steel painted over it
    // leaves that much showing as an outline.
    pen.fill([&](V p) { return shackle(p) - 1.5f; }, rgba(edge));
    pen.fill(shackle, [&](V p) {
        return rgba(mixc(lighten(steel, 0.3f), darken(steel, 0.2f), (p.y - 14.f) / 40.f));
    });
    // The body's outline works the other way round: the full shape takes the edge colour and the
    // next fill is 2 units smaller, so the body keeps its size.
    pen.fill(body, rgba(edge));
    const float top = bodyCentre.y - bodyHalf.y, bottom = bodyCentre.y + bodyHalf.y;
    // Lighter above, darker below, the colour itself through the middle of the body.
    pen.fill([&](V p) { return body(p) + 2.f; },
             [&](V p) {
                 const float t = saturate((p.y - top) / (bottom - top));
                 // Both branches give the plain colour at t = 0.4, so there is no step. With these
                 // sizes it holds from about y = 57 to 74, where the darkening sets in.
                 return rgba(t < 0.4f ? mixc(lighten(colour, 0.25f), colour, t / 0.4f)
                                      : mixc(colour, darken(colour, 0.12f), smooth(0.75f, 1.f, t)));
             });
    // A narrow highlight: shrunk by 4 and cut at top + 10, it covers only y = 42 to 48.
    pen.fill([&](V p) { return intersect(body(p) + 4.f, p.y - (top + 10.f)); }, rgba(C(1.f), 0.18f),
             1.f);
    pen.fill(keyhole, rgba(darken(colour, 0.75f)));
    return canvas.image();
}

struct PanelLook {
    C colour;
    float alpha;
    glm::ivec2 size;
};

// Only the colour has no fallback given here; alpha falls back to 1, a fully opaque panel, and the
// size to 256 by 128.
PanelLook readPanel(const Fields& f) {
    f.allow({"kind", "size", "color", "alpha"});
    PanelLook look;
    look.colour = f.colour("color");
    look.alpha = static_cast<float>(f.number("alpha", 1.f, Bounds{0, 1}));
    look.size = f.size({256, 128});
    return look;
}

Image paintPanel(const PanelLook& look) {
    const C colour = look.colour;
    const float alpha = look.alpha;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V half(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    const auto shape = [&](V p) {
        return box(p, half, half - 0.5f, 0.125f * 2.f * std::min(half.x, half.y));
    };
    pen.fill(shape, rgba(colour, alpha));
    // The outline's opacity is multiplied by the panel's, so the two fade together and a panel
    // with alpha 0 leaves no line behind.
    pen.fill([&](V p) { return inner(shape(p), 1.f); }, rgba(lighten(colour, 0.6f), 0.25f * alpha));
    return canvas.image();
}

// Paints only a border and a glow inside it. The middle is left unfilled so that whatever the
// frame surrounds stays visible.
Image paintFrame(const ColourLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen(canvas);
    const V half(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    const float radius = 0.1f * std::min(half.x, half.y) * 2.f;
    const auto outer = [&](V p) { return box(p, half, half - 0.5f, radius); };
    // The glow begins where the 6 pixel border ends and dies out 5 pixels further in. At 8.5
    // pixels from the edge the factor is 0.5, which gives an opacity of 0.15.
    pen.fill([&](V p) { return inner(outer(p) + 6.f, 5.f); },
             [&](V p) { return rgba(colour, 0.3f * saturate(1.f + (outer(p) + 6.f) / 5.f)); }, 1.f);
    pen.fill([&](V p) { return inner(outer(p), 6.f); },
             [&](V p) {
                 return rgba(
                     mixc(lighten(colour, 0.3f), darken(colour, 0.1f), p.y / (2.f * half.y)));
             });
    return canvas.image();
}

Image paintSpinner(const ColourLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
    Canvas canvas(size.x, size.y);
    const Pen pen = fitted(canvas, V(128.f));
    // The brightest dot at the top, the tail fading anticlockwise behind it: it reads right
    // when the picture turns clockwise.
    for (int i = 0; i < 12; ++i) {
        // Runs from 0 at the first dot to 1 at the twelfth, taking the opacity from 1 to 0.15 and
        // the radius from 9.5 to 7.
        const float t = static_cast<float>(i) / 11.f;
        // -90 degrees is straight up, and each step of -30 goes anticlockwise. Neighbouring
        // centres are about 24 units apart, more than the largest dot's width of 19, so the dots
        // never touch.
        const V at = V(64.f) + direction(-90.f - 30.f * static_cast<float>(i)) * 46.f;
        const float r = 9.5f - 2.5f * t;
        // The last argument confines the fill to the dot's surroundings, as the rest of the
        // picture is not affected by it.
        pen.fill([&](V p) { return circle(p, at, r); }, rgba(colour, 1.f - 0.85f * t), 0.f,
                 around(at, V(r)));
    }
    return canvas.image();
}

} // namespace

// A kind's reader has to produce the look type its painter takes, and the list given to readIcon
// has to be the one the painter's icon function is numbered by.
const Kind kButton = kindOf<readIcon<kButtonIcons, 256, 128>, paintButton>("button");
const Kind kIconButton = kindOf<readIcon<kRoundIcons, 128, 128>, paintIconButton>("icon_button");
const Kind kTouchButton = kindOf<readIcon<kTouchIcons, 192, 192>, paintTouchButton>("touch_button");
// Has its own reader because its look has no accent and its field list does not name one.
const Kind kHelpIcon = kindOf<readHelpIcon, paintHelpIcon>("help_icon");
const Kind kLock = kindOf<readColour<96, 96>, paintLock>("lock");
const Kind kPanel = kindOf<readPanel, paintPanel>("panel");
// The size follows from the frame's pixel drawing being free in its proportions; the spinner below
// is drawn in a square space, so a square picture suits it.
const Kind kFrame = kindOf<readColour<192, 128>, paintFrame>("frame");
const Kind kSpinner = kindOf<readColour<128, 128>, paintSpinner>("spinner");

} // namespace platform::painting
