// The rifle's screen: the touch widgets (aim pad and knob), the hip crosshair, the scope ring
// of the menus and the view through the scope.

#include "platform/render/painter_canvas.h"

namespace platform::painting {

namespace {

// The aim pad: a see-through disc the thumb drags on, a bright rim and four chevrons that say
// "drag any way".
AccentLook readTouchPad(const Fields& f) {
    f.allow({"kind", "size", "color", "accent", "alpha"});
    AccentLook look;
    look.colour = f.colour("color");
    look.accent = f.colour("accent");
    look.alpha = static_cast<float>(f.number("alpha", 0.35f, Bounds{0, 1}));
    look.size = f.size({256, 256});
    return look;
}

Image paintTouchPad(const AccentLook& look) {
    const C colour = look.colour, accent = look.accent;
    const float alpha = look.alpha;
    const glm::ivec2 size = look.size;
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
AccentLook readTouchKnob(const Fields& f) {
    f.allow({"kind", "size", "color", "accent"});
    AccentLook look;
    look.colour = f.colour("color");
    look.accent = f.colour("accent");
    look.size = f.size({128, 128});
    return look;
}

Image paintTouchKnob(const AccentLook& look) {
    const C colour = look.colour, accent = look.accent;
    const glm::ivec2 size = look.size;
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

// The hip crosshair: four short arms round an open centre and a dot, each with a dark edge so
// it reads on the bright paving and on the sky.
Image paintCrosshair(const ColourLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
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

Image paintScopeRing(const ColourLook& look) {
    const C colour = look.colour;
    const glm::ivec2 size = look.size;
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

// Looking through the scope: black all round a clear circle with a duplex reticle (heavy
// posts outside, fine cross and range dots inside). The rifle draws it as a square 1.8 screen
// heights high, so the circle's diameter is a little under 1 / 1.8 of the side: it fills the
// screen's height and the black covers the rest even on a wide screen.
Image paintScopeOverlay(const ColourLook& look) {
    const C reticle = look.colour;
    const glm::ivec2 size = look.size;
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

} // namespace

const Kind kTouchPad = kindOf<readTouchPad, paintTouchPad>("touch_pad");
const Kind kTouchKnob = kindOf<readTouchKnob, paintTouchKnob>("touch_knob");
const Kind kCrosshair = kindOf<readColour<64, 64>, paintCrosshair>("crosshair");
const Kind kScopeRing = kindOf<readColour<128, 128>, paintScopeRing>("scope_ring");
const Kind kScopeOverlay = kindOf<readColour<1024, 1024>, paintScopeOverlay>("scope_overlay");

} // namespace platform::painting
