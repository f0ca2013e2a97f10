/*
 * Finds component classes by name and their operations by name and signature; Register fills the
 * one map that Find reads, so a class must be registered first.
 */
#include "engine/core/ComponentType.h"


#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Holds plain pointers, so each registered type must outlive its entry.
std::map<std::string, const ComponentType*, std::less<>>& Types() {
    static std::map<std::string, const ComponentType*, std::less<>> types;
    return types;
}


}  // namespace

// The class itself is searched before its bases, so a derived entry hides a base's of the same
// name.
const ComponentType::MethodFn* ComponentType::FindMethod(std::string_view name) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base_)
        if (auto it = t->methods_.find(name); it != t->methods_.end()) return &it->second;
    return nullptr;
}

const ComponentType::BoolMethodFn* ComponentType::FindBoolMethod(std::string_view name) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base_)
        if (auto it = t->boolMethods_.find(name); it != t->boolMethods_.end()) return &it->second;
    return nullptr;
}

const ComponentType::StringMethodFn* ComponentType::FindStringMethod(std::string_view name) const {
    for (const ComponentType* t = this; t != nullptr; t = t->base_)
        if (auto it = t->stringMethods_.find(name); it != t->stringMethods_.end()) return &it->second;
    return nullptr;
}

std::unique_ptr<Component> ComponentType::Create() const {
    // Abstract classes have no factory.
    if (factory_ == nullptr) return nullptr;
    return factory_();
}

void TypeRegistry::Register(const ComponentType& type) {
    // emplace keeps the first entry: the same type again is silent, a different one under that
    // name is logged and not stored.
    auto [it, inserted] = Types().emplace(type.Name(), &type);
    if (!inserted && it->second != &type) Log::Error("Two component classes are named " + type.Name());
}

const ComponentType* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it != Types().end() ? it->second : nullptr;
}

}  // namespace engine
