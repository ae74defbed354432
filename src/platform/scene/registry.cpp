/*
 * Holds the registered component types and makes components from them. byName_ owns each
 * ComponentType and byCppType_ points to the same object, so what find returns lives as long as
 * the registry.
 */
#include "platform/scene/registry.h"

#include <stdexcept>

namespace platform {

const FieldInfo* ComponentType::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view operationName) const {
    for (const auto& o : operations)
        if (o.name == operationName)
            return &o;
    return nullptr;
}

void ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    // Tested before either map changes, so a refused name leaves both as they were.
    if (byName_.count(type->name))
        throw std::logic_error("component registered twice: " + type->name);
    // A class registered under a second name replaces its entry here: a search by C++ type gives
    // the latest, while both names still work.
    byCppType_[type->cppType] = type.get();
    const std::string name = type->name;
    byName_.emplace(name, std::move(type));
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::find(std::type_index cppType) const {
    const auto it = byCppType_.find(cppType);
    return it == byCppType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> ComponentRegistry::make(std::string_view name) const {
    const ComponentType* type = find(name);
    if (!type)
        return nullptr;
    auto component = type->make();
    // The factory knows only the C++ class, so the link to the registered type is added here.
    component->type_ = type;
    return component;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : byName_)
        out.push_back(name);
    return out;
}

} // namespace platform
