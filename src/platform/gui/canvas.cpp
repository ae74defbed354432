/*
 * Works out where nested interface rectangles land on screen, and decodes and runs the bindings of
 * their buttons. A placement holds a frame, a size and a pivot; it starts as the whole screen and
 * `below` refines it by one parent-to-child step, which the rectangle queries repeat by climbing
 * first. Layout stays in y-up pixels until `rect()` flips it. Bindings are checked against the
 * target's operations when decoded, then looked up by name again at each click.
 */
#include "platform/gui/canvas.h"

#include "platform/gui/screen.h"
#include "platform/log.h"
#include "platform/scene/world.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Canvas::describe(Fields<Canvas>& f) {
    f.field("sort_order", &Canvas::sortOrder);
}

void CanvasRect::describe(Fields<CanvasRect>& f) {
    f.field("anchor_min", &CanvasRect::anchorMin)
        .field("anchor_max", &CanvasRect::anchorMax)
        .field("pivot", &CanvasRect::pivot)
        .field("anchored_position", &CanvasRect::anchoredPosition)
        .field("size", &CanvasRect::size);
}

void CanvasImage::describe(Fields<CanvasImage>& f) {
    f.field("picture", &CanvasImage::picture).field("color", &CanvasImage::color);
}

void CanvasText::describe(Fields<CanvasText>& f) {
    f.field("text", &CanvasText::text)
        .field("font", &CanvasText::font)
        .field("font_size", &CanvasText::fontSize)
        .within(0, kLargestFontSize)
        .field("color", &CanvasText::color)
        .field("alignment", &CanvasText::alignment);
}

void CanvasButton::describe(Fields<CanvasButton>& f) {
    f.field("interactable", &CanvasButton::interactable).field("on_click", &CanvasButton::onClick);
}

namespace {
// The rectangle that lays `e` out inside its parent; none for a canvas or anything above it,
// which take the whole screen.
const CanvasRect* layingOut(const Entity& e) {
    const auto* rect = e.getComponent<CanvasRect>();
    return rect && e.parent() && !e.getComponent<Canvas>() ? rect : nullptr;
}
} // namespace

// Scales, then turns, then moves. With scale 2, 90 degrees and origin (100, 50), the point (10, 0)
// becomes (20, 0), then (0, 20), and lands at (100, 70).
Vec2 CanvasFrame::apply(Vec2 p) const {
    const float r = glm::radians(degrees);
    const Vec2 s = p * scale;
    return origin +
           Vec2(s.x * std::cos(r) - s.y * std::sin(r), s.x * std::sin(r) + s.y * std::cos(r));
}

CanvasPlacement CanvasPlacement::screen() {
    // Origin bottom left.
    CanvasPlacement out;
    out.size_ = {static_cast<float>(screen::width()), static_cast<float>(screen::height())};
    return out;
}

CanvasPlacement CanvasPlacement::below(const Entity& e) const {
    const CanvasRect* rect = layingOut(e);
    if (!rect)
        return screen();
    // Points are measured from the parent's pivot, the origin of its frame: a 100 by 100 parent
    // with pivot 0.5 has its lower-left corner at (-50, -50).
    const Vec2 parentMin = -pivot_ * size_;
    const Vec2 anchorMinPt = parentMin + rect->anchorMin * size_;
    const Vec2 anchorMaxPt = parentMin + rect->anchorMax * size_;
    CanvasPlacement out;
    // Anchors at one point span nothing, so `size` is the full extent. Anchors at 0 and 1 across
    // an 800 wide parent with a size of -20 give 780.
    out.size_ = rect->size + (anchorMaxPt - anchorMinPt);
    out.pivot_ = rect->pivot;
    const Vec2 pivotInParent =
        glm::mix(anchorMinPt, anchorMaxPt, rect->pivot) + rect->anchoredPosition;
    // The parent's frame carries its scale and turn into the child's origin. `size_` itself stays
    // unscaled; scale gathers in the frame and is applied once, in `rect()`.
    out.frame_.origin = frame_.apply(pivotInParent);
    const Vec3 s = e.localScale();
    out.frame_.scale = frame_.scale * Vec2(s.x, s.y);
    out.frame_.degrees = frame_.degrees + e.localEulerAngles().z;
    return out;
}

Rect CanvasPlacement::rect() const {
    const Vec2 lo = -pivot_ * size_;
    const Vec2 hi = lo + size_;
    // Unturned bounds: the drawn rotation is reported separately.
    CanvasFrame unturned = frame_;
    // Only the element's own extent is left unturned: its origin already includes the turns of its
    // parents.
    unturned.degrees = 0;
    const Vec2 a = unturned.apply(lo);
    const Vec2 b = unturned.apply(hi);
    const float h = static_cast<float>(screen::height());
    // A negative scale swaps the corners, so they are put in order again to keep width and height
    // from going negative.
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    return {left, h - top, right - left, top - bottom};
}

float CanvasPlacement::rotation() const {
    // `fmod` keeps the sign: -450 gives -90, which the next line brings to 270.
    const float deg = std::fmod(frame_.degrees, 360.0f);
    return deg < 0 ? deg + 360.0f : deg;
}

namespace {
CanvasPlacement placementOf(const Entity& e) {
    // The climb ends at the first entity that `layingOut` turns down, so nothing above a canvas
    // affects the result.
    return layingOut(e) ? placementOf(*e.parent()).below(e) : CanvasPlacement::screen();
}
} // namespace

Rect CanvasRect::screenRect() const {
    return placementOf(entity()).rect();
}

float CanvasRect::screenRotation() const {
    return placementOf(entity()).rotation();
}

Canvas* CanvasRect::canvas() const {
    return entity().getComponentInParent<Canvas>();
}

void decode(const Value& v, ClickBinding& out, FieldContext& ctx) {
    if (v.kind != Value::Kind::Map)
        throw FieldError("a click binding is written {target: /Path, call: Script.Operation}",
                         v.line);
    const Value* target = v.find("target");
    const Value* call = v.find("call");
    const Value* argument = v.find("argument");
    if (!target || !call || call->kind != Value::Kind::Scalar)
        throw FieldError("a click binding needs target and call", v.line);
    Entity& e = ctx.resolveEntity(*target);
    const auto dot = call->scalar.find('.');
    const std::string typeName = call->scalar.substr(0, dot);
    const std::string op = dot == std::string::npos ? "" : call->scalar.substr(dot + 1);
    // The search only proves that the operation exists and tells whether it takes an argument; the
    // component found is not stored, just its type and operation names.
    const OperationInfo* found = nullptr;
    for (const auto& c : e.components())
        if (c->type() && c->type()->name == typeName && c->type()->operation(op))
            found = c->type()->operation(op);
    if (!found)
        throw FieldError("entity " + e.path() + " has no " + typeName + " with an operation \"" +
                             op + "\"",
                         call->line);
    // Reset before the checks, because `click()` prefers this function whenever it is set and one
    // left in `out` would win over the plain call.
    out.withArgument = {};
    if (found->withArgument) {
        if (!argument)
            throw FieldError(call->scalar + " takes an argument: add argument: to the binding",
                             call->line);
        out.withArgument = found->withArgument(*argument, ctx);
    } else if (argument) {
        throw FieldError(call->scalar + " takes no argument", argument->line);
    }
    out.target = Ref<Entity>(e);
    out.call = call->scalar;
}

// `interactable` is not consulted here, so that check falls to the caller.
void CanvasButton::click() {
    for (const ClickBinding& b : onClick) {
        Entity* target = b.target.get();
        if (!target)
            continue;
        const auto dot = b.call.find('.');
        const std::string typeName = b.call.substr(0, dot);
        const std::string op = b.call.substr(dot + 1);
        for (const auto& c : target->components()) {
            if (c->removed() || !c->type() || c->type()->name != typeName)
                continue;
            if (const OperationInfo* info = c->type()->operation(op)) {
                Component& component = *c;
                World::guarded(component, "click", [&] {
                    // The bound argument takes precedence over the plain call.
                    if (b.withArgument)
                        b.withArgument(component);
                    else if (info->call)
                        info->call(component);
                });
                // One component answers each binding, and the list is not walked further after an
                // operation that may have changed it.
                break;
            }
        }
    }
}

} // namespace platform
