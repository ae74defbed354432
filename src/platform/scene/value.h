#pragma once
// A content value as the loader read it (a scalar, a list or a map, with its line), and the
// conversions of values into the field types that components reflect.

#include "platform/math.h"
#include "platform/scene/object.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Entity;

struct Value {
    enum class Kind { Null, Scalar, List, Map };
    Kind kind = Kind::Null;
    std::string scalar;
    bool quoted = false; // written in quotes: a text, never a number or flag
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> entries;
    int line = 0; // from 1

    const Value* find(std::string_view key) const;
};

// A value that does not fit its field; the loader adds the file and the field's name.
class FieldError : public std::runtime_error {
  public:
    FieldError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

// What a field conversion may need from the load: references and the asset catalogues.
class FieldContext {
  public:
    virtual ~FieldContext() = default;
    // The entity a path names ("/Canvas/Panel" from the file's top, "." this entity,
    // "./Child" below it); throws FieldError when there is none.
    virtual Entity& resolveEntity(const Value& path) = 0;
    // Throws FieldError when the catalogue of `kind` ("picture", "sound", "font") lacks `id`.
    virtual void checkAsset(std::string_view kind, const Value& id) = 0;
    // Throws FieldError when `path` is not a prefab inside the content folder.
    virtual void checkTemplate(const Value& path) = 0;
};

// Named assets: a picture drawn from its description, a synthesised sound, a font.
struct Picture {
    std::string id;
    bool empty() const { return id.empty(); }
    bool operator==(const Picture&) const = default;
};
struct SoundClip {
    std::string id;
    bool empty() const { return id.empty(); }
    bool operator==(const SoundClip&) const = default;
};
struct Font {
    std::string id;
    bool operator==(const Font&) const = default;
};
// A prefab to copy at run time, by its path inside the content folder.
struct Template {
    std::string path;
    bool empty() const { return path.empty(); }
};

// Enumerations list their names in order: template <> struct EnumNames<Mode> { static
// constexpr std::array names{"A", "B"}; };
template <class E> struct EnumNames;

// --- Conversions ---------------------------------------------------------------------------
// Every number decoded is finite (and fits its type). A colour's channels lie in 0 to 1.
void decode(const Value& v, bool& out, FieldContext&);
void decode(const Value& v, int& out, FieldContext&);
void decode(const Value& v, float& out, FieldContext&);
void decode(const Value& v, double& out, FieldContext&);
void decode(const Value& v, std::string& out, FieldContext&);
void decode(const Value& v, Vec2& out, FieldContext&);
void decode(const Value& v, Vec3& out, FieldContext&);
void decode(const Value& v, Vec4& out, FieldContext&);
void decode(const Value& v, Rect& out, FieldContext&);
void decode(const Value& v, Color& out, FieldContext&);
void decode(const Value& v, Picture& out, FieldContext&);
void decode(const Value& v, SoundClip& out, FieldContext&);
void decode(const Value& v, Font& out, FieldContext&);
void decode(const Value& v, Template& out, FieldContext&);
void decode(const Value& v, Ref<Entity>& out, FieldContext&);
int decodeEnum(const Value& v, const char* const* names, std::size_t count);
const char* describeKind(const Value& v);

template <class T> void decode(const Value& v, Ref<T>& out, FieldContext& ctx);

template <class E>
requires std::is_enum_v<E>
void decode(const Value& v, E& out, FieldContext&) {
    const auto& names = EnumNames<E>::names;
    out = static_cast<E>(decodeEnum(v, names.data(), names.size()));
}

template <class T> void decode(const Value& v, std::vector<T>& out, FieldContext& ctx) {
    if (v.kind != Value::Kind::List)
        throw FieldError(std::string("expected a list, found ") + describeKind(v), v.line);
    out.clear();
    out.reserve(v.items.size());
    for (const Value& item : v.items) {
        T element{};
        decode(item, element, ctx);
        out.push_back(std::move(element));
    }
}

// --- Ranges --------------------------------------------------------------------------------
// The values a number may take, each bound included or not; checked after decoding.
struct Range {
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    double least = -kNone;
    double most = kNone;
    bool leastIncluded = true;
    bool mostIncluded = true;

    bool holds(double x) const;
    // Throws FieldError at `line` when `x` lies outside; `shown` is `x` as a person writes it.
    void check(double x, const std::string& shown, int line) const;
};

// The shortest text that reads back as `x`: 0.1f shows as 0.1, not 0.100000001.
std::string numberText(float x);
std::string numberText(double x);

// Checks every number of a decoded value against `range`: a vector's parts, a colour's
// channels, a list's items. `v` is what it was decoded from, for the lines.
void checkRange(int x, const Range& range, const Value& v);
void checkRange(float x, const Range& range, const Value& v);
void checkRange(double x, const Range& range, const Value& v);
void checkRange(const Vec2& x, const Range& range, const Value& v);
void checkRange(const Vec3& x, const Range& range, const Value& v);
void checkRange(const Vec4& x, const Range& range, const Value& v);
void checkRange(const Color& x, const Range& range, const Value& v);

template <class T>
requires requires(const T& x, const Range& r, const Value& v) {
    checkRange(x, r, v);
}
void checkRange(const std::vector<T>& x, const Range& range, const Value& v) {
    for (std::size_t i = 0; i < x.size(); ++i)
        checkRange(x[i], range, i < v.items.size() ? v.items[i] : v);
}

} // namespace platform

#include "platform/scene/entity.h"

namespace platform {

template <class T> void decode(const Value& v, Ref<T>& out, FieldContext& ctx) {
    if (v.kind == Value::Kind::Null) {
        out = Ref<T>();
        return;
    }
    Entity& target = ctx.resolveEntity(v);
    T* component = target.getComponent<T>();
    if (!component)
        throw FieldError("entity " + target.path() + " has no component of the referenced type",
                         v.line);
    out = Ref<T>(component);
}

} // namespace platform
