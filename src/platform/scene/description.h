#pragma once
// One reader for the small description formats of the content: a picture of pictures.yaml, a
// sound of sounds.yaml, a clip of a clips file. Each type of field has one rule, the same in
// every format, and every fault is a ContentError naming the file, the line and the field:
//
//     booleans        true or false, unquoted
//     numbers         unquoted, finite, within a range when one is given
//     whole numbers   numbers without a fraction (2 and 2.0 alike)
//     names           one of a list of names, quoted or not
//     texts           any single value, quoted or not; not empty unless allowed
//     colours         [r, g, b], three numbers from 0 to 1
//     lists           of a given length, of numbers or of anything
//
// Messages say what was expected and what was found: `expected a number from 0 to 1, found
// "2"`, `unknown icon "banana" (expected one of play, grid)`, `unknown field (expected kind,
// color)`, `missing`.

#include "platform/scene/value.h"

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a value shows in a message: "\"word\"", "a list of 2", "a map", "nothing".
std::string shownValue(const Value& v);
// "a, b, c".
std::string joinedNames(std::span<const std::string_view> names);

// Both ends included.
struct Bounds {
    double lo;
    double hi;
};

class Description {
  public:
    // `value` is the description read from `file`; its fields are reported as `name.field`
    // (the field alone when `name` is empty, the name alone for an empty field). The value
    // outlives the reader.
    Description(const Value& value, std::string file, std::string name);

    const Value& value() const { return value_; }
    const std::string& file() const { return file_; }
    const std::string& name() const { return name_; }
    std::string fieldName(std::string_view field) const;

    // Throws ContentError for `field` at the line of `at` (the description's own line when
    // `at` is null or has none).
    [[noreturn]] void fail(std::string_view field, const std::string& message,
                           const Value* at = nullptr) const;

    // --- The description as a whole ---------------------------------------------------------
    // Fails on `field` unless the description is a map: "expected <what>, found ...".
    void requireMap(std::string_view field, std::string_view what) const;
    // Fails on the first field whose key is not among `known`.
    void allow(std::span<const std::string_view> known) const;
    void allow(std::initializer_list<std::string_view> known) const;
    const Value* find(std::string_view field) const { return value_.find(field); }
    // The field's value; "missing" (with `hint` in brackets when given) when it has none.
    const Value& need(std::string_view field, std::string_view hint = {}) const;

    // --- One value, reported as `field` -------------------------------------------------------
    // `unit` names what is expected: "a number", "seconds", "Hz".
    double number(const Value& v, std::string_view field, std::optional<Bounds> range = {},
                  std::string_view unit = "a number") const;
    int whole(const Value& v, std::string_view field, int lo, int hi) const;
    bool boolean(const Value& v, std::string_view field) const;
    // The index of the value's name in `names`.
    int choice(const Value& v, std::string_view field,
               std::span<const std::string_view> names) const;
    std::string text(const Value& v, std::string_view field, bool emptyAllowed = false) const;
    Vec3 colour(const Value& v, std::string_view field) const;
    // The items of a list of `min` to `max` values: "expected <what>, found ...".
    const std::vector<Value>& list(const Value& v, std::string_view field, std::size_t min,
                                   std::size_t max, std::string_view what) const;
    // A list of exactly `count` numbers (whole when `whole`), each in `range` when given:
    // "expected <shape> of three numbers from 0 to 1, found ...".
    std::vector<double> numbers(const Value& v, std::string_view field, std::size_t count,
                                std::optional<Bounds> range, bool whole,
                                std::string_view shape) const;

    // --- Fields of the description; `fallback` when absent ------------------------------------
    double number(std::string_view field, double fallback, Bounds range) const;
    bool boolean(std::string_view field, bool fallback) const;
    // `fallback` < 0: the field is required.
    int choice(std::string_view field, std::span<const std::string_view> names,
               int fallback = -1) const;
    std::string text(std::string_view field, const std::string& fallback) const;
    Vec3 colour(std::string_view field) const { return colour(need(field), field); }

  private:
    const Value& value_;
    std::string file_;
    std::string name_;
};

} // namespace platform
