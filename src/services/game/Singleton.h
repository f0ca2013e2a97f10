#pragma once
// The singleton-component rule of the game's managers: on wake a component registers itself
// in its class-wide Instance slot unless a live instance is already there, in which case it
// destroys itself (the component, not its object). A destroyed instance counts as absent, so
// the manager of a reloaded scene takes over from the one that went with the old scene.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace game {

template <class T>
class Singleton {
public:
    static inline engine::Ref<T> Instance;

protected:
    // Call first thing in Awake; false means this component is a duplicate and is going away.
    static bool RegisterInstance(T& self) {
        if (Instance && Instance.get() != &self) {
            engine::Destroy(&self);
            return false;
        }
        Instance = &self;
        return true;
    }
};

}  // namespace game
