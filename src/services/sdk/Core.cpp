/*
 * Keeps a registry of shared services keyed by type, next to a flag for whether the core is
 * initialised. The two are independent: clearing the services leaves the flag as it is.
 */
#include "services/sdk/Core.h"

#include <map>

namespace Talvik {
namespace {

struct Registry {
    std::map<std::type_index, std::shared_ptr<void>> services;
    bool initialized = false;
};

Registry& State() {
    // Built at first use, so static initialisers in other source files can reach it in any order.
    static Registry r;
    return r;
}

}  // namespace

void* Core::Find(std::type_index type) {
    auto& services = State().services;
    auto it = services.find(type);
    // The pointer is borrowed: the registry keeps its share, and replacing or erasing the entry
    // may destroy the service.
    return it != services.end() ? it->second.get() : nullptr;
}

void Core::Store(std::type_index type, std::shared_ptr<void> service) {
    auto& services = State().services;
    if (service)
        services[type] = std::move(service);
    else
        services.erase(type);
}

void Core::ClearServices() {
    State().services.clear();
}

void Core::Initialize() {
    // Set before the event so that listeners already see IsInitialized as true; Deinitialize
    // likewise clears it only after its own event.
    State().initialized = true;
    InitializationSucceeded.Invoke();
}

void Core::Deinitialize() {
    if (!State().initialized) return;
    Deinitializing.Invoke();
    State().initialized = false;
}

bool Core::IsInitialized() {
    return State().initialized;
}

}  // namespace Talvik
