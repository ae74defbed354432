#pragma once
// Components and scripts are registered by their exact names, with their fields reflected
// (name, type, default) so that scene data can set them and a bad field is reported by name,
// and with the operations that scene data may bind to (canvas button clicks), with no
// argument or one that the binding gives.
//
//     struct Start_Mission : Component {
//         Ref<GUITexture> LoadingScreen;
//         static void describe(Fields<Start_Mission>& f) {
//             f.field("LoadingScreen", &Start_Mission::LoadingScreen);
//         }
//     };
//     registry.add<Start_Mission>("Start_Mission");
//
// A number field may carry the range its values keep to, checked when scene data sets it, and
// a rule it keeps with the component's other fields, checked once they are all set:
//
//     f.field("radius", &SphereCollider::radius).atLeast(0);
//     f.field("far", &Camera::farClip).above(0).check([](const Camera& c) { ... });

#include "platform/scene/component.h"
#include "platform/scene/lifecycle.h"
#include "platform/scene/value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

struct FieldInfo {
    std::string name;
    // Decodes the value into the field and checks it against `range`.
    std::function<void(Component&, const Value&, FieldContext&)> assign;
    Range range; // everything, unless the field says otherwise
    // A rule between this field and the component's others; throws FieldError. Empty: none.
    std::function<void(const Component&)> check;
};

struct OperationInfo {
    using Call = std::function<void(Component&)>;
    std::string name;
    Call call; // an operation without an argument
    // An operation of one argument: the call with the binding's argument decoded into it
    // (throws FieldError for an argument of the wrong kind). Empty for one without.
    std::function<Call(const Value& argument, FieldContext& ctx)> withArgument;
};

struct ComponentType {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // Whether it overrides onVisible or onInvisible: only entities holding such a component
    // need the cameras' visibility worked out each frame.
    bool hearsVisibility = true;
    // Whether it overrides one of the pointer reports (press, release, release-over, enter,
    // leave): only a collider on an entity holding such a component needs the pointer's ray.
    bool hearsPointer = true;
    // The frame moments it overrides: each moment's pass calls only the components that have
    // it. Unknown kinds are called in every pass.
    FrameMoments frameMoments = FrameMoments().set();

    const FieldInfo* field(std::string_view fieldName) const;
    const OperationInfo* operation(std::string_view operationName) const;
};

template <class T, class M> class FieldRules;

template <class T> class Fields {
  public:
    explicit Fields(ComponentType& type) : type_(type) {}

    // `member` may belong to a base class of T. The field's range and rule follow the call:
    // f.field("size", &BoxCollider::size).atLeast(0).field(...).
    template <class M, class C>
    requires std::is_base_of_v<C, T> FieldRules<T, M> field(std::string name, M C::*member) {
        M T::*own = member;
        FieldInfo info;
        info.name = std::move(name);
        info.assign = [own](Component& c, const Value& v, FieldContext& ctx) {
            decode(v, static_cast<T&>(c).*own, ctx);
        };
        type_.fields.push_back(std::move(info));
        return FieldRules<T, M>(*this, type_.fields.size() - 1, own);
    }
    Fields& operation(std::string name, void (T::*method)()) {
        type_.operations.push_back(
            {std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); }, {}});
        return *this;
    }
    // An operation that a binding calls with one argument of its own (a zoom step of 1).
    template <class A> Fields& operation(std::string name, void (T::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        OperationInfo info;
        info.name = std::move(name);
        info.withArgument = [method](const Value& v, FieldContext& ctx) -> OperationInfo::Call {
            Arg argument{};
            decode(v, argument, ctx);
            return [method, argument](Component& c) { (static_cast<T&>(c).*method)(argument); };
        };
        type_.operations.push_back(std::move(info));
        return *this;
    }

  private:
    template <class, class> friend class FieldRules;
    ComponentType& type_;
};

// The range and rule of the field just described; further fields and operations chain on.
template <class T, class M> class FieldRules {
  public:
    FieldRules(Fields<T>& fields, std::size_t index, M T::*member)
        : fields_(fields), index_(index), member_(member) {}

    FieldRules& atLeast(double least) { return setLeast(least, true); }
    FieldRules& above(double least) { return setLeast(least, false); }
    FieldRules& atMost(double most) { return setMost(most, true); }
    FieldRules& below(double most) { return setMost(most, false); }
    FieldRules& within(double least, double most) {
        setLeast(least, true);
        return setMost(most, true);
    }
    // `rule(component)` throws FieldError("...", 0) when the fields disagree (far not beyond
    // near, say); the loader adds the file, the line of this field and its name.
    template <class Rule> FieldRules& check(Rule rule) {
        info().check = [rule](const Component& c) { rule(static_cast<const T&>(c)); };
        return *this;
    }

    template <class N, class C> auto field(std::string name, N C::*member) {
        return fields_.field(std::move(name), member);
    }
    Fields<T>& operation(std::string name, void (T::*method)()) {
        return fields_.operation(std::move(name), method);
    }
    template <class A> Fields<T>& operation(std::string name, void (T::*method)(A)) {
        return fields_.operation(std::move(name), method);
    }

  private:
    FieldInfo& info() { return fields_.type_.fields[index_]; }
    FieldRules& setLeast(double least, bool included) {
        info().range.least = least;
        info().range.leastIncluded = included;
        return checked();
    }
    FieldRules& setMost(double most, bool included) {
        info().range.most = most;
        info().range.mostIncluded = included;
        return checked();
    }
    // The field's assignment with its range, as it now stands.
    FieldRules& checked() {
        info().assign = [member = member_, range = info().range](Component& c, const Value& v,
                                                                 FieldContext& ctx) {
            M& out = static_cast<T&>(c).*member;
            decode(v, out, ctx);
            checkRange(out, range, v);
        };
        return *this;
    }

    Fields<T>& fields_;
    std::size_t index_;
    M T::*member_;
};

class ComponentRegistry {
  public:
    // Registers T under `name`. T may offer `static void describe(Fields<T>&)`.
    template <class T> void add(std::string name) {
        auto type = std::make_unique<ComponentType>();
        type->name = std::move(name);
        type->cppType = typeid(T);
        type->make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        type->hearsVisibility =
            !std::is_same_v<decltype(&T::onVisible), decltype(&Component::onVisible)> ||
            !std::is_same_v<decltype(&T::onInvisible), decltype(&Component::onInvisible)>;
        type->hearsPointer =
            !std::is_same_v<decltype(&T::onPointerPress), decltype(&Component::onPointerPress)> ||
            !std::is_same_v<decltype(&T::onPointerRelease),
                            decltype(&Component::onPointerRelease)> ||
            !std::is_same_v<decltype(&T::onPointerReleaseOver),
                            decltype(&Component::onPointerReleaseOver)> ||
            !std::is_same_v<decltype(&T::onPointerEnter), decltype(&Component::onPointerEnter)> ||
            !std::is_same_v<decltype(&T::onPointerLeave), decltype(&Component::onPointerLeave)>;
        type->frameMoments = frameMomentsOf<T>();
        if constexpr (requires(Fields<T> & f) { T::describe(f); }) {
            Fields<T> fields(*type);
            T::describe(fields);
        }
        insert(std::move(type));
    }

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index cppType) const;
    // Makes a component of the registered type `name`, or nullptr.
    std::unique_ptr<Component> make(std::string_view name) const;
    std::vector<std::string> names() const;

  private:
    void insert(std::unique_ptr<ComponentType> type);
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
    std::map<std::type_index, const ComponentType*> byCppType_;
};

} // namespace platform
