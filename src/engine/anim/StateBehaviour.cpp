/*
 * Keeps a table from type names to factory functions and uses it to build the behaviours named in
 * controller assets. A class must be registered before a slot naming it is read.
 */
#include "engine/anim/StateBehaviour.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Created on first use, so registering during static initialization works too.
std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> factories;
    return factories;
}

}  // namespace

void StateBehaviourRegistry::Register(std::string name, Factory factory) {
    auto it = Factories().find(name);
    if (it == Factories().end()) {
        Factories().emplace(std::move(name), factory);
    } else if (it->second != factory) {
        // Registering the same factory again is silent; only a different one warns and replaces
        // it.
        Log::Warning("StateBehaviourRegistry: '" + it->first +
                     "' registered again for another class; the last one counts");
        it->second = factory;
    }
}

std::shared_ptr<StateBehaviour> StateBehaviourRegistry::Create(std::string_view name) {
    auto it = Factories().find(name);
    return it != Factories().end() ? it->second() : nullptr;
}

void StateBehaviourSlot::Fields(FieldVisitor& v) {
    Field(v, "type", type);
    // A reader has just set `type`; the class's own fields follow in the same object.
    if (!behaviour && !type.empty()) behaviour = StateBehaviourRegistry::Create(type);
    // With an unregistered type there is nothing to visit, and the slot stays null.
    if (behaviour) behaviour->Fields(v);
}

}  // namespace engine
