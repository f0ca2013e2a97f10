#pragma once
// The state machine an Animator runs: parameters, clips (name, length, loop), and layers of
// states with transitions. Loaded from content/assets/<name>.json:
//
//     {"type": "AnimatorController", "fields": {
//        "parameters": [{"name": "Close", "type": "Trigger"}, {"name": "Speed", "type": "Float"}],
//        "clips": [{"name": "PopupOpen", "length": 0.35}, {"name": "PopupIdle", "length": 1, "loop": true}],
//        "layers": [{"name": "Base", "defaultState": "Open", "states": [
//            {"name": "Open", "clip": "PopupOpen",
//             "transitions": [{"destination": "Idle", "hasExitTime": true, "exitTime": 1}]},
//            ...]}]}}
//
// Transitions are instantaneous (there is no pose blending to wait for); a state's transitions
// are tried in order after the layer's any-state transitions, and the first whose conditions
// all hold (and whose exit time has come, when it has one) fires. Triggers are consumed by the
// transition they fire. "toExit" leaves through the layer's exit, into its default state.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Asset.h"

namespace engine {

enum class AnimatorParameterType : std::uint8_t { Float, Int, Bool, Trigger };
std::span<const char* const> EnumNames(AnimatorParameterType*);

enum class AnimatorConditionMode : std::uint8_t {
    If,        // bool or trigger set
    IfNot,     // bool clear
    Greater,   // float or int above threshold
    Less,      // float or int below threshold
    Equals,    // int equal to threshold
    NotEqual,  // int not equal to threshold
};
std::span<const char* const> EnumNames(AnimatorConditionMode*);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    void Fields(FieldVisitor& v);
};

struct AnimationClip {
    std::string name;
    float length = 1;  // [seconds]
    bool loop = false;
    void Fields(FieldVisitor& v);
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    void Fields(FieldVisitor& v);
};

struct AnimatorTransition {
    std::string destination;  // a state of the same layer; unused with toExit
    bool toExit = false;
    bool hasExitTime = false;
    // Normalized time of the source state from which the transition may fire. Below 1 on a
    // looping clip it is a point that comes round once per loop: the conditions are tested
    // only in the step that passes it.
    float exitTime = 1;
    bool canTransitionToSelf = false;  // any-state transitions only
    std::vector<AnimatorCondition> conditions;
    void Fields(FieldVisitor& v);

    int destinationIndex = -1;             // resolved by Validate
    std::vector<int> conditionParameters;  // resolved by Validate
};

struct AnimatorState {
    std::string name;
    std::string clip;  // "" for a state without motion: it counts as finished at once
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    std::vector<StateBehaviourSlot> behaviours;
    void Fields(FieldVisitor& v);
    void AddBehaviour(std::shared_ptr<StateBehaviour> behaviour);

    float length = 0;  // [seconds], resolved by Validate
    bool loop = false;
};

struct AnimatorLayer {
    std::string name;
    std::string defaultState;  // "" for the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    void Fields(FieldVisitor& v);

    int defaultIndex = 0;  // resolved by Validate
};

class AnimatorController : public Asset {
    MANSION_ASSET(AnimatorController)

public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorLayer> layers;

    void Fields(FieldVisitor& v) override;
    // Checks every name and resolves them; animators call it again when they take the
    // controller, so one built in code needs no extra step.
    bool Validate(std::string& error) override;

    const AnimationClip* FindClip(std::string_view name) const;
    int FindParameter(std::string_view name) const;         // -1 when absent
    int FindState(int layer, std::string_view name) const;  // -1 when absent
};

}  // namespace engine
