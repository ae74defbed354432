/*
 * Checks the values of a parsed description and turns them into C++ types, throwing a ContentError
 * at the first one that breaks its rule. The overloads that take only a field name look it up with
 * find() and pass what they get to the overload that takes a Value, so each type's rule is written
 * once. Every refusal ends in fail(), which adds the file, the line and the full field name; it
 * never returns, so the code after a check can rely on it.
 */
#include "platform/scene/description.h"

#include "platform/content_error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace platform {

namespace {

// 0.5 as "0.5", 4096 as "4096".
std::string shortNumber(double v) {
    // std::to_string writes six decimals: 0.5 gives "0.500000" and is cut to "0.5", 4096 gives
    // "4096.000000" and is cut to "4096.". The decimal point stops the trim, so the zeros of 100
    // survive.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

std::string rangeText(const std::optional<Bounds>& range) {
    return range ? " from " + shortNumber(range->lo) + " to " + shortNumber(range->hi) : "";
}

std::string countWord(std::size_t n) {
    static constexpr std::array<const char*, 5> kWords{"no", "one", "two", "three", "four"};
    return n < kWords.size() ? kWords[n] : std::to_string(n);
}

std::optional<double> numberIn(const Value& v) {
    if (v.kind != Value::Kind::Scalar || v.quoted)
        return std::nullopt;
    const std::string& s = v.scalar;
    double out = 0;
    // from_chars accepts no leading space or plus sign and stops at the first character that does
    // not fit, so it must have reached the end of the text: "12px" stops after 12 and is refused.
    // It does read "inf" and "nan", which is why isfinite is asked too.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

bool within(double n, const std::optional<Bounds>& range) {
    return !range || (n >= range->lo && n <= range->hi);
}

} // namespace

std::string shownValue(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Scalar:
        return "\"" + v.scalar + "\"";
    case Value::Kind::List:
        return "a list of " + std::to_string(v.items.size());
    case Value::Kind::Map:
        return "a map";
    case Value::Kind::Null:
        break;
    }
    return "nothing";
}

std::string joinedNames(std::span<const std::string_view> names) {
    std::string out;
    for (const auto name : names) {
        if (!out.empty())
            out += ", ";
        out += name;
    }
    return out;
}

Description::Description(const Value& value, std::string file, std::string name)
    : value_(value), file_(std::move(file)), name_(std::move(name)) {}

std::string Description::fieldName(std::string_view field) const {
    if (field.empty())
        return name_;
    if (name_.empty())
        return std::string(field);
    return name_ + "." + std::string(field);
}

void Description::fail(std::string_view field, const std::string& message, const Value* at) const {
    // A line of 0 or less counts as unknown and gives way to the description's own line.
    throw ContentError(file_, at && at->line > 0 ? at->line : value_.line, fieldName(field),
                       message);
}

void Description::requireMap(std::string_view field, std::string_view what) const {
    if (value_.kind != Value::Kind::Map)
        fail(field, "expected " + std::string(what) + ", found " + shownValue(value_), &value_);
}

void Description::allow(std::span<const std::string_view> known) const {
    for (const auto& [key, value] : value_.entries)
        if (std::find(known.begin(), known.end(), key) == known.end())
            fail(key, "unknown field (expected " + joinedNames(known) + ")", &value);
}

void Description::allow(std::initializer_list<std::string_view> known) const {
    allow(std::span<const std::string_view>(known.begin(), known.size()));
}

const Value& Description::need(std::string_view field, std::string_view hint) const {
    if (const Value* v = find(field))
        return *v;
    // An absent field has no line of its own, so no value is passed and the description's line is
    // reported.
    fail(field, hint.empty() ? "missing" : "missing (" + std::string(hint) + ")");
}

double Description::number(const Value& v, std::string_view field, std::optional<Bounds> range,
                           std::string_view unit) const {
    const auto n = numberIn(v);
    if (!n || !within(*n, range))
        fail(field, "expected " + std::string(unit) + rangeText(range) + ", found " + shownValue(v),
             &v);
    return *n;
}

int Description::whole(const Value& v, std::string_view field, int lo, int hi) const {
    // The range is checked before the fraction, so the cast at the end cannot overflow: n lies
    // between two ints. With 0 to 4, 7 is refused here, 2.5 passes here but fails the floor test,
    // and 2.0 comes out as 2.
    const double n = number(v, field, Bounds{static_cast<double>(lo), static_cast<double>(hi)},
                            "a whole number");
    if (n != std::floor(n))
        fail(field,
             "expected a whole number" +
                 rangeText(Bounds{static_cast<double>(lo), static_cast<double>(hi)}) + ", found " +
                 shownValue(v),
             &v);
    return static_cast<int>(n);
}

bool Description::boolean(const Value& v, std::string_view field) const {
    // Only these exact spellings count: "True", "yes" and "1" are refused, and so is a quoted
    // "true", which is a text.
    if (v.kind == Value::Kind::Scalar && !v.quoted && (v.scalar == "true" || v.scalar == "false"))
        return v.scalar == "true";
    fail(field, "expected true or false, found " + shownValue(v), &v);
}

int Description::choice(const Value& v, std::string_view field,
                        std::span<const std::string_view> names) const {
    // The result is a position in `names`, so the order of that list matters to whoever uses the
    // index; a name listed twice gives its first position.
    if (v.kind == Value::Kind::Scalar)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == v.scalar)
                return static_cast<int>(i);
    fail(field,
         (v.kind == Value::Kind::Scalar ? "unknown " + std::string(field) + " \"" + v.scalar + "\""
                                        : "expected a name, found " + shownValue(v)) +
             " (expected one of " + joinedNames(names) + ")",
         &v);
}

std::string Description::text(const Value& v, std::string_view field, bool emptyAllowed) const {
    if (v.kind == Value::Kind::Scalar && (emptyAllowed || !v.scalar.empty()))
        return v.scalar;
    fail(field,
         std::string(emptyAllowed ? "expected a text" : "expected a text that is not empty") +
             ", found " + shownValue(v),
         &v);
}

Vec3 Description::colour(const Value& v, std::string_view field) const {
    const auto n = numbers(v, field, 3, Bounds{0, 1}, false, "a colour [r, g, b]");
    return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
}

const std::vector<Value>& Description::list(const Value& v, std::string_view field, std::size_t min,
                                            std::size_t max, std::string_view what) const {
    // Only the kind and the length are checked here; the items are left to the caller. The
    // reference returned points into `v` and lasts no longer than it does.
    if (v.kind != Value::Kind::List || v.items.size() < min || v.items.size() > max)
        fail(field, "expected " + std::string(what) + ", found " + shownValue(v), &v);
    return v.items;
}

std::vector<double> Description::numbers(const Value& v, std::string_view field, std::size_t count,
                                         std::optional<Bounds> range, bool whole,
                                         std::string_view shape) const {
    // Shared by both checks below. It ends in fail(), so *n is read only when it is set. A colour
    // with two items gives "expected a colour [r, g, b] of three numbers from 0 to 1, found a list
    // of 2".
    const auto bad = [&] {
        fail(field,
             "expected " + std::string(shape) + " of " + countWord(count) +
                 (whole ? " whole numbers" : " numbers") + rangeText(range) + ", found " +
                 shownValue(v),
             &v);
    };
    if (v.kind != Value::Kind::List || v.items.size() != count)
        bad();
    std::vector<double> out;
    for (const Value& item : v.items) {
        const auto n = numberIn(item);
        if (!n || !within(*n, range) || (whole && *n != std::floor(*n)))
            bad();
        out.push_back(*n);
    }
    return out;
}

double Description::number(std::string_view field, double fallback, Bounds range) const {
    const Value* v = find(field);
    // The range applies to a value that was found; the fallback is returned unchecked.
    return v ? number(*v, field, range) : fallback;
}

bool Description::boolean(std::string_view field, bool fallback) const {
    const Value* v = find(field);
    return v ? boolean(*v, field) : fallback;
}

int Description::choice(std::string_view field, std::span<const std::string_view> names,
                        int fallback) const {
    const Value* v = find(field);
    if (!v && fallback >= 0)
        return fallback;
    // Without a value this is reached only for a required field, and need() then throws "missing".
    return choice(v ? *v : need(field), field, names);
}

std::string Description::text(std::string_view field, const std::string& fallback) const {
    const Value* v = find(field);
    // A text that is found but empty fails instead of taking the fallback, since emptyAllowed
    // stays false.
    return v ? text(*v, field) : fallback;
}

} // namespace platform
