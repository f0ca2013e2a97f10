#pragma once
// The publisher framework's service lookup. Services are registered by their interface type
// and looked up on every use, so a service replaced at run time is seen at once.
//
//     Talvik::Core::RegisterService<Talvik::Privacy::IConsentService>(consent);
//     if (auto* consent = Talvik::Core::GetService<Talvik::Privacy::IConsentService>()) ...
//
// Main thread only.
#include <memory>
#include <typeindex>

#include "engine/core/Event.h"

namespace Talvik {

class Core {
public:
    template <class T>
    static T* GetService() {
        return static_cast<T*>(Find(std::type_index(typeid(T))));
    }
    // nullptr removes the service.
    template <class T>
    static void RegisterService(std::shared_ptr<T> service) {
        Store(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(service)));
    }
    static void ClearServices();

    // The framework's own start and end; listeners re-subscribe to services on Initialized.
    static void Initialize();
    static void Deinitialize();
    static bool IsInitialized();
    static inline engine::Event<> InitializationSucceeded;
    static inline engine::Event<> Deinitializing;

private:
    static void* Find(std::type_index type);
    static void Store(std::type_index type, std::shared_ptr<void> service);
};

}  // namespace Talvik
