#pragma once
// Runs an AnimatorController on an object: parameters, the current state of each layer, its
// normalized time, transitions and the state behaviours' hooks.
//
// Animators step in Phase::AfterUpdate on the game clock, after the frame's Update and
// routines, so parameters set there take effect in the same frame. The animator system plugs
// itself into the frame when the first animator is enabled (again after Engine::Reset); hosts
// may call Animator::Install() at start-up to fix its place among the AfterUpdate systems.
//
// Per layer and step, in this order: a pending Play is applied; a layer that has not started
// enters its default state (OnStateEnter); the state's time advances by
// deltaTime × speed × state speed / clip length; then at most one transition fires (any-state
// transitions first), calling OnStateExit on the old state and OnStateEnter on the new one.
//
// Disabling the animator (or deactivating its object) resets it: parameters return to their
// defaults and every layer starts again from its default state when it is next enabled.
// While it is not active and enabled, parameter changes and Play are ignored.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;
    // Clip lengths played since the state began: 0.5 halfway through the first play; it goes
    // on past 1, also for clips that do not loop.
    float normalizedTime = 0;
    float length = 0;  // [seconds] of the state's clip
    float speed = 1;   // the state's own speed
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
    MANSION_COMPONENT(Animator, Component)

public:
    // Play's default time: keep the time when the state is already playing, else from 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    const AnimatorController* controller() const { return controller_.get(); }
    // Restarts the animator on the new controller (nullptr: none).
    void SetController(std::shared_ptr<AnimatorController> controller);
    float speed() const { return speed_; }
    void SetSpeed(float playbackSpeed) { speed_ = playbackSpeed; }

    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    // A parameter name as a number, the same in every animator and controller of the run: a
    // caller that sets a parameter every frame looks its id up once and passes it to the
    // setters below, which then find the parameter without comparing names. They behave as
    // the setters by name, warnings included.
    static int ParameterId(std::string_view name);
    void SetFloat(int id, float value);
    void SetBool(int id, bool value);
    void SetInteger(int id, int value);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // a trigger reads as set until consumed
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Switches `layer` (-1: the first layer that has the state) to the state at the next step;
    // normalizedTime 0 starts it from the beginning.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    bool IsInState(std::string_view state, int layer = 0) const;
    // Length of the controller's clip of that name [seconds]; 0 (and an error) when there is none.
    float GetClipLength(std::string_view clip) const;
    int layerCount() const;

    // Attaches a behaviour to a state of this animator only (not copied by Instantiate).
    void AddBehaviour(std::string_view state, std::shared_ptr<StateBehaviour> behaviour, int layer = 0);

    static void Install();

private:
    friend class AnimatorSystem;
    struct LayerRun {
        int state = -1;
        float time = 0;  // normalized
        bool entered = false;
        bool hasPending = false;
        int pendingState = -1;
        float pendingTime = 0;
    };
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Attached {
        int layer;
        std::string state;
        std::shared_ptr<StateBehaviour> behaviour;
    };

    void Bind();
    void Unbind();
    void Step(float dt);
    // False when the animator went away or restarted during the hooks.
    bool Enter(int layer);
    bool Exit(int layer);
    bool Hooks(int layer, bool enter);
    bool ExitTimeReached(const AnimatorTransition& t, const AnimatorState& s, float previous,
                         float now) const;
    const AnimatorTransition* PickTransition(int layer, float previous);
    bool ConditionsHold(const AnimatorTransition& t) const;
    // The parameter's slot when it exists and has the expected type; warns once otherwise.
    Value* Param(std::string_view name, AnimatorParameterType type, const char* op);
    const Value* Param(std::string_view name, AnimatorParameterType type, const char* op) const;
    Value* Param(int id, AnimatorParameterType type, const char* op);
    // The slot of the controller's parameter `index` (-1: none) asked for by `name`.
    Value* Slot(int index, std::string_view name, AnimatorParameterType type, const char* op);
    void WarnOnce(const std::string& key, const std::string& text) const;
    std::string Where() const;

    AssetRef<AnimatorController> controller_;
    float speed_ = 1;

    bool bound_ = false;
    std::uint64_t epoch_ = 0;  // moves on at every bind and unbind
    std::vector<Value> values_;
    std::vector<int> parameterIds_;  // ParameterId of each of the controller's parameters
    std::vector<LayerRun> layers_;
    std::vector<Attached> attached_;
    mutable std::unordered_set<std::string> warned_;
};

// Registers the module's component classes with the engine's type registry.
void RegisterAnimTypes();

}  // namespace engine
