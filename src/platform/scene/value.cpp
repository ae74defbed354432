/*
 * Turns content values into typed fields and checks numbers against ranges. The conversions look
 * at the value's kind first and then at its text, and failures are thrown as FieldError with a
 * line, so that a message can point into the content. Numbers for vectors, rectangles and colours
 * pass through the same helpers as single floats, which keeps infinities out of them all. Ranges
 * are a separate step on the decoded value, except for colours, which are checked while decoding.
 */
#include "platform/scene/value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

// Where a key stands twice, the first entry counts. The result points into entries and is good
// only as long as they stay unchanged.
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
// Null is not a scalar: a number field left blank ends in "expected a number, found nothing".
// Conversions that allow null must test for it before calling this. The result refers into `v`.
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
    // from_chars stops at the first character it cannot use, so "12px" gives 12 with ptr at the
    // "p"; only a ptr at the end means that the whole text was a number.
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    // from_chars reads "inf" and "nan" without an error, hence the test for a finite result.
    if (v.quoted || ec != std::errc() || ptr != end || !std::isfinite(out))
        throw FieldError("expected a number, found \"" + s + "\"", v.line);
    return out;
}

// A number that a float field holds: 1e39 would turn into infinity.
float smallNumber(const Value& v) {
    const double x = number(v);
    // Tested while still a double, because converting a value outside float's range is undefined.
    if (std::abs(x) > std::numeric_limits<float>::max())
        throw FieldError(v.scalar + " is beyond the largest number a field holds", v.line);
    return static_cast<float>(x);
}

std::vector<float> numbers(const Value& v, std::size_t min, std::size_t max, const char* what) {
    // This covers only the list's shape; a bad item is reported by smallNumber at the item's own
    // line.
    if (v.kind != Value::Kind::List || v.items.size() < min || v.items.size() > max)
        throw FieldError(std::string("expected ") + what, v.line);
    std::vector<float> out;
    out.reserve(v.items.size());
    for (const auto& item : v.items)
        out.push_back(smallNumber(item));
    return out;
}

// Works on the number's own type: 0.1f made a double first would be written as
// 0.10000000149011612.
template <class N> std::string shown(N x) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, x);
    return ec == std::errc() ? std::string(text, end) : std::to_string(x);
}

// The value of part `i` of a list value, for its line.
const Value& part(const Value& v, std::size_t i) {
    // The list can be shorter than the decoded value: a colour of three channels has no item 3 for
    // its alpha, which then takes the list's line.
    return i < v.items.size() ? v.items[i] : v;
}

// A number is written out only for the message of one out of range.
template <class N> void checkShown(N x, const Range& range, int line) {
    if (!range.holds(static_cast<double>(x)))
        range.check(static_cast<double>(x), shown(x), line);
}

template <class Vec> void checkParts(const Vec& x, const Range& range, const Value& v) {
    for (int i = 0; i < Vec::length(); ++i)
        checkShown(x[i], range, part(v, static_cast<std::size_t>(i)).line);
}

const Range kChannel{0, 1};

std::string assetId(const Value& v, std::string_view kind, FieldContext& ctx) {
    // Null and an empty text both mean no asset and skip the catalogue; other names must be in it.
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
    // Just these spellings count, in lower case: True and 1 are refused, and so is a quoted "yes".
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
    // "1.5" leaves ptr at the dot and a number too large for int sets ec; both are refused, with
    // `out` untouched.
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (v.quoted || ec != std::errc() || ptr != end)
        throw FieldError("expected a whole number, found \"" + s + "\"", v.line);
    out = value;
}

void decode(const Value& v, float& out, FieldContext&) {
    out = smallNumber(v);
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
    // Without a fourth number the colour is opaque: [1, 0.5, 0] becomes 1, 0.5, 0, 1.
    out = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
    // Channels written up to 255 are caught here: [255, 0, 0] fails with "255 is above the most
    // allowed, 1".
    checkRange(out, kChannel, v);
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
    // Unlike an asset's name, an empty text is not passed over: it goes to checkTemplate too.
    ctx.checkTemplate(v);
}

void decode(const Value& v, Ref<Entity>& out, FieldContext& ctx) {
    // The entity must exist by now, so a file's entities have to be created before the fields that
    // refer to them are decoded.
    out = v.kind == Value::Kind::Null ? Ref<Entity>() : Ref<Entity>(ctx.resolveEntity(v));
}

// --- Ranges --------------------------------------------------------------------------------

std::string numberText(float x) {
    return shown(x);
}
std::string numberText(double x) {
    return shown(x);
}

bool Range::holds(double x) const {
    // With 0 excluded and 1 included, 0 fails while 0.5 and 1 pass. Comparisons with NaN are
    // false, so it lies outside every range.
    const bool aboveLeast = leastIncluded ? x >= least : x > least;
    const bool belowMost = mostIncluded ? x <= most : x < most;
    return aboveLeast && belowMost;
}

void Range::check(double x, const std::string& shownX, int line) const {
    if (holds(x))
        return;
    // The number is outside by now, so one that is not too low is too high. The wording follows
    // the bound: 0 in a range that excludes 0 gives "0 is not above 0".
    const bool low = leastIncluded ? x < least : x <= least;
    if (low && leastIncluded)
        throw FieldError(shownX + " is below the least allowed, " + shown(least), line);
    if (low)
        throw FieldError(shownX + " is not above " + shown(least), line);
    if (mostIncluded)
        throw FieldError(shownX + " is above the most allowed, " + shown(most), line);
    throw FieldError(shownX + " is not below " + shown(most), line);
}

void checkRange(int x, const Range& range, const Value& v) {
    if (!range.holds(x))
        range.check(x, std::to_string(x), v.line);
}
void checkRange(float x, const Range& range, const Value& v) {
    checkShown(x, range, v.line);
}
void checkRange(double x, const Range& range, const Value& v) {
    checkShown(x, range, v.line);
}
void checkRange(const Vec2& x, const Range& range, const Value& v) {
    checkParts(x, range, v);
}
void checkRange(const Vec3& x, const Range& range, const Value& v) {
    checkParts(x, range, v);
}
void checkRange(const Vec4& x, const Range& range, const Value& v) {
    checkParts(x, range, v);
}
void checkRange(const Color& x, const Range& range, const Value& v) {
    const float channels[] = {x.r, x.g, x.b, x.a};
    for (std::size_t i = 0; i < 4; ++i)
        checkShown(channels[i], range, part(v, i).line);
}

// The place in `names` is the result, and the template that calls this casts it to the
// enumeration: the names must follow the enumerators' order, counted from 0 without gaps. Case
// matters, quotes do not.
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
