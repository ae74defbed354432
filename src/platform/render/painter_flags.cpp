// Flags: the language buttons' flags, drawn to the real flags' proportions.

#include "platform/render/painter_canvas.h"

#include <limits>

namespace platform::painting {

namespace {

using Bands = std::vector<std::pair<C, float>>; // colour and weight

// Bands side by side (vertical: left to right) in proportion to their weights. Each is drawn
// to the far edge so that the next covers it exactly and no seam shows.
void bands(const Pen& pen, V size, const std::vector<std::pair<C, float>>& list, bool vertical) {
    // The list order is the painting order, since each band overpaints the rest of the flag.
    // Weights 2 and 3 on a width of 190 start the second band at 2 / 5 * 190 = 76.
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

// Gives both spellings one form: three plain colours become bands of weight 1, so `bands` splits
// them equally.
Bands bandList(const Fields& f, std::string_view field, bool weighted) {
    const Value& v = f.need(field);
    const auto& items = weighted ? f.list(v, field, 1, std::numeric_limits<std::size_t>::max(),
                                          "a list of bands [r, g, b, weight]")
                                 : f.list(v, field, 3, 3, "three colours [r, g, b]");
    Bands out;
    for (const Value& item : items) {
        if (!weighted) {
            out.emplace_back(f.colour(item, field), 1.f);
            continue;
        }
        // Checked before the copy loses its last item and `items[3]` is read below.
        f.list(item, field, 4, 4, "each band as [r, g, b, weight]");
        // A copy, because the description is const and the colour is read from a list without the
        // weight. The weight's lower bound of 0.001 keeps the total that `bands` divides by above
        // zero.
        Value rgb = item;
        rgb.items.pop_back();
        out.emplace_back(f.colour(rgb, field), static_cast<float>(f.number(
                                                   item.items[3], field, Bounds{0.001f, 1000.f})));
    }
    return out;
}

// Painted from back to front: blue field, white diagonals, red diagonals, white cross, red cross.
// Changing the order would hide layers.
void unionJack(const Pen& pen, V size) {
    const C blue(0.004f, 0.129f, 0.412f), red(0.784f, 0.063f, 0.18f), white(1.f);
    const V c = size * 0.5f;
    const float u = size.y / 30.f; // the flag's construction unit: 1/30 of its height
    // Unit normals of the two diagonals. The dot product with a point's offset from the centre is
    // its distance from that diagonal, whatever the flag's proportions.
    const V n1 = glm::normalize(V(size.y, -size.x)), n2 = glm::normalize(V(size.y, size.x));
    pen.flood(rgba(blue));
    pen.fill(
        [&](V p) {
            // The nearer diagonal counts, and 3 units to either side make a white band 6/30 of the
            // height wide.
            return std::min(std::abs(glm::dot(p - c, n1)), std::abs(glm::dot(p - c, n2))) - 3.f * u;
        },
        rgba(white));
    // St Patrick's red, offset in each quarter so that the broad white is uppermost at the hoist.
    pen.fill(
        [&](V p) {
            const V q = p - c;
            // Points from the centre to the corner of the point's own quarter. The normal below
            // turns the same way from every arm, so the red, from 0 to 2 units off the diagonal,
            // lies below it at the upper left and above it at the upper right.
            const V arm = glm::normalize(V(q.x < 0 ? -size.x : size.x, q.y < 0 ? -size.y : size.y));
            const float t = glm::dot(q, V(arm.y, -arm.x));
            return std::max(-t, t - 2.f * u);
        },
        rgba(red));
    // Half widths of 5 and then 3 units leave a white border of 2 units around the red cross.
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
    // Distance to all the rings together. `grow` widens every stroke, so the first fill leaves a
    // dark rim around the yellow one.
    const auto rings = [&](V p, float grow) {
        float d = ring(p, centre, r, t + grow);
        const auto band = [&](V at, V radii, float degrees) {
            // Turning the point back by `degrees` is the same as turning the ellipse forward by
            // them. The third ring below turns the point by 30 instead, so its right end tilts
            // upwards.
            const V q = turn(p, at, -degrees);
            // The absolute value makes a stroke along the ellipse's outline out of a filled
            // ellipse.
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
    // In `box4` order: square corners at the top, round ones at the bottom. The radius of 0.11
    // stays below the half width of 0.12, so the bottom is nearly a half circle.
    const glm::vec4 round(0.f, 0.f, 0.11f * height, 0.11f * height);
    pen.fill([&](V p) { return box4(p, centre, half + 0.012f * height, round); }, rgba(dark, 0.8f));
    pen.fill([&](V p) { return box4(p, centre, half, round); }, rgba(red));
    // Leaves a red border 0.035 of the height wide. The radii shrink with it, to 0.077, to stay
    // below the inner half width of 0.085.
    const V inside = half - 0.035f * height;
    pen.fill([&](V p) { return box4(p, centre, inside, round * 0.7f); }, rgba(C(1.f)));
    const float dot = 0.017f * height, step = 0.055f * height;
    for (const V at : {V(0.f, 0.f), V(0.f, -step), V(0.f, step), V(-step, 0.f), V(step, 0.f)})
        pen.fill([&](V p) { return circle(p, centre + at, dot); }, rgba(blue));
    // The seven yellow dots sit on the red border: three along the top, two at the sides and two
    // on the lower curve.
    const float edge = 0.1f * height;
    for (const V at :
         {V(-edge * 0.8f, -0.125f * height), V(0.f, -0.125f * height),
          V(edge * 0.8f, -0.125f * height), V(-edge, -0.03f * height), V(edge, -0.03f * height),
          V(-0.085f * height, 0.07f * height), V(0.085f * height, 0.07f * height)})
        pen.fill([&](V p) { return circle(p, centre + at, 0.012f * height); }, rgba(yellow));
}

// These are field names as well as layout names. Their order must match `Layout`, because
// `readFlag` stores the index found here and `paintFlag` switches on the enum.
constexpr std::array<std::string_view, 6> kLayouts{
    "pattern",      "tricolour_vertical", "tricolour_horizontal",
    "nordic_cross", "bands_horizontal",   "bands_vertical"};
enum Layout {
    kPattern,
    kTricolourVertical,
    kTricolourHorizontal,
    kNordicCross,
    kBandsHorizontal,
    kBandsVertical
};

struct FlagLook {
    int layout = kPattern;
    Bands bands;    // tricolours and bands
    C field, cross; // the nordic cross
    bool armillary = false;
    glm::ivec2 size;
};

FlagLook readFlag(const Fields& f) {
    f.allow({"kind", "size", "pattern", "tricolour_vertical", "tricolour_horizontal",
             "nordic_cross", "bands_horizontal", "bands_vertical", "emblem"});
    FlagLook look;
    // Marks that no layout field has been found yet. The loop looks at all six names, so a second
    // one is reported instead of ignored.
    look.layout = -1;
    for (std::size_t i = 0; i < kLayouts.size(); ++i)
        if (f.find(kLayouts[i])) {
            if (look.layout >= 0)
                f.fail(kLayouts[i], "a flag takes one of " + joinedNames(kLayouts) + ", not two");
            look.layout = static_cast<int>(i);
        }
    if (look.layout < 0)
        f.fail("pattern", "missing: a flag takes one of " + joinedNames(kLayouts));
    static constexpr std::array<std::string_view, 2> kEmblems{"none", "armillary"};
    look.armillary = f.choice("emblem", kEmblems, 0) == 1;
    look.size = f.size({192, 128});
    const std::string_view layout = kLayouts[static_cast<std::size_t>(look.layout)];
    switch (look.layout) {
    case kPattern: {
        static constexpr std::array<std::string_view, 1> kPatterns{"union_jack"};
        // Called only for its check of the name: there is a single pattern, so the look need not
        // keep the result.
        f.choice("pattern", kPatterns);
        break;
    }
    case kTricolourVertical:
    case kTricolourHorizontal:
        look.bands = bandList(f, layout, false);
        break;
    case kNordicCross: {
        const auto& colours = f.list(f.need(layout), layout, 2, 2, "[field colour, cross colour]");
        look.field = f.colour(colours[0], layout);
        look.cross = f.colour(colours[1], layout);
        break;
    }
    case kBandsHorizontal:
    case kBandsVertical:
        look.bands = bandList(f, layout, true);
        break;
    }
    return look;
}

Image paintFlag(const FlagLook& look) {
    Canvas canvas(look.size.x, look.size.y);
    // No origin or scale is given, so design units are pixels here and fixed widths such as the
    // 1.2 of the border do not grow with the flag.
    const Pen pen(canvas);
    const V extent(static_cast<float>(look.size.x), static_cast<float>(look.size.y));

    switch (look.layout) {
    case kPattern:
        unionJack(pen, extent);
        break;
    case kTricolourVertical:
    case kTricolourHorizontal:
        bands(pen, extent, look.bands, look.layout == kTricolourVertical);
        break;
    case kNordicCross: { // Denmark's proportions: the hoist fields square, the cross 4/28 of the
                         // height
        const float unit = extent.y / 28.f;
        // The cross's centre is 12 units of hoist field plus half of the 4-unit arm from the left.
        // With (28 - 4) / 2 = 12 units above and below, the hoist fields are square; at a height
        // of 128 the centre lies at x = 64.
        const V at(12.f * unit + 2.f * unit, extent.y / 2.f);
        pen.flood(rgba(look.field));
        pen.fill(
            [&](V p) { return std::min(std::abs(p.x - at.x), std::abs(p.y - at.y)) - 2.f * unit; },
            rgba(look.cross));
        break;
    }
    case kBandsHorizontal:
    case kBandsVertical:
        bands(pen, extent, look.bands, look.layout == kBandsVertical);
        break;
    }
    if (look.armillary) {
        float at = extent.x * 0.5f;
        // Weights 2 and 3 on a width of 192 put the emblem at 76.8; other layouts have it in the
        // middle.
        if (look.layout == kBandsVertical) { // on the boundary of the first two bands
            float total = 0;
            for (const auto& band : look.bands)
                total += band.second;
            at = look.bands[0].second / total * extent.x;
        }
        armillary(pen, V(at, extent.y / 2.f), extent.y);
    }
    const V centre = extent * 0.5f;
    const float radius = 0.03f * extent.y;
    // The half size is a quarter pixel short of the canvas on each side.
    const auto outline = [&](V p) { return box(p, centre, centre - 0.25f, radius); };
    // Comes after the flag's painting, since it scales the pixels already there and does not hold
    // back later fills. The border then follows the same outline.
    pen.clip(outline);
    pen.fill([&](V p) { return inner(outline(p), 1.2f); }, rgba(C(0.05f, 0.06f, 0.08f), 0.55f));
    return canvas.image();
}

} // namespace

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would stay local to the file.
const Kind kFlag = kindOf<readFlag, paintFlag>("flag");

} // namespace platform::painting
