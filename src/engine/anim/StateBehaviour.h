#pragma once
// Hooks on animator states.
//
// A state behaviour is attached to a state, either in the controller asset by its registered
// type name,
//
//     "behaviours": [{"type": "RandomStartBehaviour", "AnimationCount": 3, "RandomParameter": "Variant"}]
//
// or in code on one animator with Animator::AddBehaviour("Closing", behaviour). OnStateEnter
// runs when the state starts (also the default state when the animator starts), OnStateExit
// when a transition or Play leaves it; disabling the animator exits nothing. A behaviour in an
// asset is shared by every animator that uses the asset, so keep per-animator state on the
// animator's object, not in the behaviour.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    // Fields set in the controller asset next to "type".
    virtual void Fields(FieldVisitor& /*v*/) {}
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                              int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {
    }
};

// Behaviour classes that controller assets may name. Register before loading the assets.
class StateBehaviourRegistry {
public:
    using Factory = std::shared_ptr<StateBehaviour> (*)();
    static void Register(std::string name, Factory factory);
    template <class T>
    static void Register(std::string name) {
        Register(std::move(name), []() -> std::shared_ptr<StateBehaviour> { return std::make_shared<T>(); });
    }
    // nullptr when no class is registered under `name`.
    static std::shared_ptr<StateBehaviour> Create(std::string_view name);
};

// One entry of a state's "behaviours" list: the type name, then that class's own fields.
struct StateBehaviourSlot {
    std::string type;
    std::shared_ptr<StateBehaviour> behaviour;  // nullptr when `type` is not registered
    void Fields(FieldVisitor& v);
};

}  // namespace engine
