#pragma once
// How a gameplay folder reaches a component of a folder above it without naming it: the lower
// folder declares a small interface and calls it through Port<Interface>::Get(); the upper
// component implements the interface and binds itself when it wakes (where it takes its
// Instance slot). A binding reads as empty once its component is destroyed, exactly like a Ref,
// so the component of a reloaded scene takes over when it binds.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

template <class Interface>
class Port {
public:
    // The bound implementation, or nullptr when none is bound or its component is gone.
    static Interface* Get() { return owner_ ? implementation_ : nullptr; }
    static void Bind(engine::Component& owner, Interface& implementation) {
        owner_ = &owner;
        implementation_ = &implementation;
    }
    static void Reset() {
        owner_.Reset();
        implementation_ = nullptr;
    }

private:
    static inline engine::Ref<engine::Component> owner_;
    static inline Interface* implementation_ = nullptr;
};

}  // namespace game
