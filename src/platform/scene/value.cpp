#include "platform/scene/value.h"

#include <charconv>
#include <cmath>

namespace platform {

const Value* Value::find(std::string_view key) const {
    for (const auto& [k, v] : entries)
        if (k == key)
            return &v;
    return nullptr;
}

const char* describeKind(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null:
        return "nothing";
    case Value::Kind::Scalar:
        return v.quoted ? "a text" : "a single value";
    case Value::Kind::List:
        return "a list";
    case Value::Kind::Map:
        return "a map";
    }
    return "?";
}

namespace {
const std::string& scalarOf(const Value& v, const char* expected) {
    if (v.kind != Value::Kind::Scalar)
        throw FieldError(std::string("expected ") + expected + ", found " + describeKind(v),
                         v.line);
    return v.scalar;
}

double number(const Value& v) {
    const std::string& s = scalarOf(v, "a number");
    double out = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    if (v.quoted || ec != std::errc() || ptr != end || !std::isfinite(out))
        throw FieldError("expected a number, found \"" + s + "\"", v.line);
    return out;
}

std::vector<float> numbers(const Value& v, std::size_t min, std::size_t max, const char* what) {
    if (v.kind != Value::Kind::List || v.items.size() < min || v.items.size() > max)
        throw FieldError(std::string("expected ") + what, v.line);
    std::vector<float> out;
    for (const auto& item : v.items)
        out.push_back(static_cast<float>(number(item)));
    return out;
}

std::string assetId(const Value& v, std::string_view kind, FieldContext& ctx) {
    if (v.kind == Value::Kind::Null)
        return {};
    const std::string& id = scalarOf(v, "a name");
    if (!id.empty())
        ctx.checkAsset(kind, v);
    return id;
}
} // namespace

void decode(const Value& v, bool& out, FieldContext&) {
    const std::string& s = scalarOf(v, "true or false");
    if (!v.quoted && (s == "true" || s == "yes" || s == "on"))
        out = true;
    else if (!v.quoted && (s == "false" || s == "no" || s == "off"))
        out = false;
    else
        throw FieldError("expected true or false, found \"" + s + "\"", v.line);
}

void decode(const Value& v, int& out, FieldContext&) {
    const std::string& s = scalarOf(v, "a whole number");
    int value = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (v.quoted || ec != std::errc() || ptr != end)
        throw FieldError("expected a whole number, found \"" + s + "\"", v.line);
    out = value;
}

void decode(const Value& v, float& out, FieldContext&) {
    out = static_cast<float>(number(v));
}
void decode(const Value& v, double& out, FieldContext&) {
    out = number(v);
}

void decode(const Value& v, std::string& out, FieldContext&) {
    out = v.kind == Value::Kind::Null ? std::string() : scalarOf(v, "a text");
}

void decode(const Value& v, Vec2& out, FieldContext&) {
    const auto n = numbers(v, 2, 2, "a list of 2 numbers");
    out = {n[0], n[1]};
}

void decode(const Value& v, Vec3& out, FieldContext&) {
    const auto n = numbers(v, 3, 3, "a list of 3 numbers");
    out = {n[0], n[1], n[2]};
}

void decode(const Value& v, Vec4& out, FieldContext&) {
    const auto n = numbers(v, 4, 4, "a list of 4 numbers");
    out = {n[0], n[1], n[2], n[3]};
}

void decode(const Value& v, Rect& out, FieldContext&) {
    const auto n = numbers(v, 4, 4, "a rectangle [x, y, width, height]");
    out = {n[0], n[1], n[2], n[3]};
}

void decode(const Value& v, Color& out, FieldContext&) {
    const auto n = numbers(v, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    out = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

void decode(const Value& v, Picture& out, FieldContext& ctx) {
    out.id = assetId(v, "picture", ctx);
}
void decode(const Value& v, SoundClip& out, FieldContext& ctx) {
    out.id = assetId(v, "sound", ctx);
}
void decode(const Value& v, Font& out, FieldContext& ctx) {
    out.id = assetId(v, "font", ctx);
}

void decode(const Value& v, Template& out, FieldContext& ctx) {
    if (v.kind == Value::Kind::Null) {
        out.path.clear();
        return;
    }
    out.path = scalarOf(v, "a prefab path");
    ctx.checkTemplate(v);
}

void decode(const Value& v, Ref<Entity>& out, FieldContext& ctx) {
    out = v.kind == Value::Kind::Null ? Ref<Entity>() : Ref<Entity>(ctx.resolveEntity(v));
}

int decodeEnum(const Value& v, const char* const* names, std::size_t count) {
    const std::string& s = scalarOf(v, "a name");
    for (std::size_t i = 0; i < count; ++i)
        if (s == names[i])
            return static_cast<int>(i);
    std::string choices;
    for (std::size_t i = 0; i < count; ++i)
        choices += (i ? ", " : "") + std::string(names[i]);
    throw FieldError("expected one of " + choices + ", found \"" + s + "\"", v.line);
}

} // namespace platform
