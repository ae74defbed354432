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
// Where an element's own frame sits on screen (y up): its pivot point, scale and turn.
struct Frame2 {
    Vec2 origin{0};
    Vec2 scale{1};
    float degrees = 0;
    Vec2 apply(Vec2 p) const {
        const float r = glm::radians(degrees);
        const Vec2 s = p * scale;
        return origin +
               Vec2(s.x * std::cos(r) - s.y * std::sin(r), s.x * std::sin(r) + s.y * std::cos(r));
    }
};

struct Layout {
    Frame2 frame;
    Vec2 size{0};
    Vec2 pivot{0};
};

Layout layoutOf(const Entity& e) {
    const auto* rect = e.getComponent<CanvasRect>();
    if (!rect || !e.parent() || e.getComponent<Canvas>()) {
        // The canvas itself (or anything above it): the screen, origin bottom left.
        Layout screenLayout;
        screenLayout.size = {static_cast<float>(screen::width()),
                             static_cast<float>(screen::height())};
        return screenLayout;
    }
    const Layout parent = layoutOf(*e.parent());
    const Vec2 parentMin = -parent.pivot * parent.size;
    const Vec2 anchorMinPt = parentMin + rect->anchorMin * parent.size;
    const Vec2 anchorMaxPt = parentMin + rect->anchorMax * parent.size;
    Layout out;
    out.size = rect->size + (anchorMaxPt - anchorMinPt);
    out.pivot = rect->pivot;
    const Vec2 pivotInParent =
        glm::mix(anchorMinPt, anchorMaxPt, rect->pivot) + rect->anchoredPosition;
    out.frame.origin = parent.frame.apply(pivotInParent);
    const Vec3 s = e.localScale();
    out.frame.scale = parent.frame.scale * Vec2(s.x, s.y);
    out.frame.degrees = parent.frame.degrees + e.localEulerAngles().z;
    return out;
}
} // namespace

Rect CanvasRect::screenRect() const {
    const Layout l = layoutOf(entity());
    const Vec2 lo = -l.pivot * l.size;
    const Vec2 hi = lo + l.size;
    // Unturned bounds: the drawn rotation is reported separately.
    Frame2 unturned = l.frame;
    unturned.degrees = 0;
    const Vec2 a = unturned.apply(lo);
    const Vec2 b = unturned.apply(hi);
    const float h = static_cast<float>(screen::height());
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    return {left, h - top, right - left, top - bottom};
}

float CanvasRect::screenRotation() const {
    float deg = layoutOf(entity()).frame.degrees;
    deg = std::fmod(deg, 360.0f);
    return deg < 0 ? deg + 360.0f : deg;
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
    const OperationInfo* found = nullptr;
    for (const auto& c : e.components())
        if (c->type() && c->type()->name == typeName && c->type()->operation(op))
            found = c->type()->operation(op);
    if (!found)
        throw FieldError("entity " + e.path() + " has no " + typeName + " with an operation \"" +
                             op + "\"",
                         call->line);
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
                    if (b.withArgument)
                        b.withArgument(component);
                    else if (info->call)
                        info->call(component);
                });
                break;
            }
        }
    }
}

} // namespace platform
