#pragma once
// Components and scripts are registered by their exact names, with their fields reflected
// (name, type, default) so that scene data can set them and a bad field is reported by name,
// and with the operations that scene data may bind to (canvas button clicks).
//
//     struct Start_Mission : Component {
//         Ref<GUITexture> LoadingScreen;
//         static void describe(Fields<Start_Mission>& f) {
//             f.field("LoadingScreen", &Start_Mission::LoadingScreen);
//         }
//     };
//     registry.add<Start_Mission>("Start_Mission");

#include "platform/scene/component.h"
#include "platform/scene/value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Value&, FieldContext&)> assign;
};

struct OperationInfo {
    std::string name;
    std::function<void(Component&)> call;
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

    const FieldInfo* field(std::string_view fieldName) const;
    const OperationInfo* operation(std::string_view operationName) const;
};

template <class T> class Fields {
  public:
    explicit Fields(ComponentType& type) : type_(type) {}

    // `member` may belong to a base class of T.
    template <class M, class C>
    requires std::is_base_of_v<C, T> Fields& field(std::string name, M C::*member) {
        type_.fields.push_back(
            {std::move(name), [member](Component& c, const Value& v, FieldContext& ctx) {
                 decode(v, static_cast<T&>(c).*member, ctx);
             }});
        return *this;
    }
    Fields& operation(std::string name, void (T::*method)()) {
        type_.operations.push_back(
            {std::move(name), [method](Component& c) { (static_cast<T&>(c).*method)(); }});
        return *this;
    }

  private:
    ComponentType& type_;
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
