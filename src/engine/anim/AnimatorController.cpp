/*
 * Describes the fields of a state machine asset to a FieldVisitor and turns the names in it into
 * indices and copied values. Validate does the second part with the Find functions and stores its
 * results in the same structs, beside the loaded fields. The Fields functions don't visit those
 * results, so they exist only after Validate has run and go stale when the lists are edited later.
 * Checking stops at the first problem, which is reported as text.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <unordered_set>

namespace engine {

// The pointer argument only selects the overload, so callers pass a typed nullptr. The names must
// stay in enumerator order, since Validate indexes them by value: Int is 1 and gives "Int".
std::span<const char* const> EnumNames(AnimatorParameterType*) {
    static constexpr const char* names[] = {"Float", "Int", "Bool", "Trigger"};
    return names;
}

// Same order rule as above: Greater has value 2 and must find "Greater" at index 2.
std::span<const char* const> EnumNames(AnimatorConditionMode*) {
    static constexpr const char* names[] = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
    return names;
}

void AnimatorParameter::Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "type", type);
    Field(v, "defaultFloat", defaultFloat);
    Field(v, "defaultInt", defaultInt);
    Field(v, "defaultBool", defaultBool);
}

void AnimationClip::Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "length", length);
    Field(v, "loop", loop);
}

void AnimatorCondition::Fields(FieldVisitor& v) {
    Field(v, "parameter", parameter);
    Field(v, "mode", mode);
    Field(v, "threshold", threshold);
}

void AnimatorTransition::Fields(FieldVisitor& v) {
    Field(v, "destination", destination);
    Field(v, "toExit", toExit);
    Field(v, "hasExitTime", hasExitTime);
    Field(v, "exitTime", exitTime);
    Field(v, "canTransitionToSelf", canTransitionToSelf);
    Field(v, "conditions", conditions);
}

void AnimatorState::Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "clip", clip);
    Field(v, "speed", speed);
    Field(v, "transitions", transitions);
    Field(v, "behaviours", behaviours);
}

// The type name stays empty because the object already exists. StateBehaviourSlot::Fields then
// creates nothing and just visits the behaviour's own fields. A null behaviour makes Validate
// fail.
void AnimatorState::AddBehaviour(std::shared_ptr<StateBehaviour> behaviour) {
    behaviours.push_back({"", std::move(behaviour)});
}

void AnimatorLayer::Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "defaultState", defaultState);
    Field(v, "states", states);
    Field(v, "anyStateTransitions", anyStateTransitions);
}

void AnimatorController::Fields(FieldVisitor& v) {
    Field(v, "parameters", parameters);
    Field(v, "clips", clips);
    Field(v, "layers", layers);
}

// The result points into `clips`, so it's valid only until that vector changes. Validate copies
// length and loop out of it instead of keeping the pointer.
const AnimationClip* AnimatorController::FindClip(std::string_view clipName) const {
    for (const AnimationClip& c : clips)
        if (c.name == clipName) return &c;
    return nullptr;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(int layer, std::string_view stateName) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (layer < 0 || static_cast<std::size_t>(layer) >= layers.size()) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

namespace {

// Decides which tests make sense for a parameter type. A trigger can only be tested for being set,
// a float has no equality tests, and an int takes all four comparisons but neither If nor IfNot.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
    using M = AnimatorConditionMode;
    switch (type) {
        case AnimatorParameterType::Trigger:
            return mode == M::If;
        case AnimatorParameterType::Bool:
            return mode == M::If || mode == M::IfNot;
        case AnimatorParameterType::Float:
            return mode == M::Greater || mode == M::Less;
        case AnimatorParameterType::Int:
            return mode != M::If && mode != M::IfNot;
    }
    return false;
}

}  // namespace

// Can be run again on the same controller, because each resolved value is overwritten or cleared
// first. After a false return some layers may be resolved and others not, so the indices count
// only after true.
bool AnimatorController::Validate(std::string& error) {
    std::string where = "AnimatorController '" + name() + "'";
    // Returns false so that a check can set the message and leave in one statement.
    auto fail = [&error, &where](const std::string& what) {
        error = where + ": " + what;
        return false;
    };

    std::unordered_set<std::string> seen;
    for (const AnimatorParameter& p : parameters) {
        if (p.name.empty()) return fail("a parameter has no name");
        if (!seen.insert(p.name).second) return fail("parameter '" + p.name + "' is declared twice");
    }
    seen.clear();
    for (const AnimationClip& c : clips) {
        if (c.name.empty()) return fail("a clip has no name");
        if (!seen.insert(c.name).second) return fail("clip '" + c.name + "' is declared twice");
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused as well. Infinity passes that test and is caught by isfinite. A length of 0 is
        // accepted.
        if (!(c.length >= 0) || !std::isfinite(c.length))
            return fail("clip '" + c.name + "' has length " + std::to_string(c.length) +
                        " s; it must be >= 0");
    }
    if (layers.empty()) return fail("there are no layers");

    for (std::size_t li = 0; li < layers.size(); ++li) {
        AnimatorLayer& layer = layers[li];
        // A layer without a name is reported by its index, so the second one appears as layer '1'.
        std::string layerWhere = "layer '" + (layer.name.empty() ? std::to_string(li) : layer.name) + "'";
        if (layer.states.empty()) return fail(layerWhere + " has no states");
        // Emptied for each layer: state names must be unique within a layer, but two layers may
        // both have an "Idle".
        seen.clear();
        for (const AnimatorState& s : layer.states) {
            if (s.name.empty()) return fail(layerWhere + ": a state has no name");
            if (!seen.insert(s.name).second)
                return fail(layerWhere + ": state '" + s.name + "' is declared twice");
        }
        // Must be settled before any transition is resolved, because toExit copies this index. An
        // empty name selects state 0, which exists since empty layers were refused above.
        layer.defaultIndex =
            layer.defaultState.empty() ? 0 : FindState(static_cast<int>(li), layer.defaultState);
        if (layer.defaultIndex < 0)
            return fail(layerWhere + ": the default state '" + layer.defaultState + "' does not exist");

        // Resolves one transition of the current layer; `from` serves only the error text. It
        // returns false with the error already set, so the callers below just pass the failure on.
        auto resolve = [&](AnimatorTransition& t, const std::string& from, bool anyState) -> bool {
            std::string tw = layerWhere;
            tw += ", transition from ";
            tw += from;
            if (t.toExit) {
                if (anyState) return fail(tw + ": any-state transitions cannot lead to the exit");
                // Leaving through the exit becomes an ordinary jump to the default state, and
                // `destination` isn't looked at.
                t.destinationIndex = layer.defaultIndex;
            } else {
                t.destinationIndex = FindState(static_cast<int>(li), t.destination);
                if (t.destinationIndex < 0) return fail(tw + ": no state '" + t.destination + "' to go to");
            }
            // An empty condition list counts as fulfilled, so with no exit time either, nothing
            // would hold the transition back.
            if (!t.hasExitTime && t.conditions.empty())
                return fail(tw + " to '" + (t.toExit ? "exit" : t.destination) +
                            "' needs a condition or an exit time");
            // Refuses negative values and NaN. Values above 1 are fine: 2.5 means halfway through
            // the third play.
            if (t.hasExitTime && !(t.exitTime >= 0)) return fail(tw + ": exit time must be >= 0");
            // Without this, a second Validate would append to the old list, and two conditions
            // would end up with four indices. Entry i must belong to condition i.
            t.conditionParameters.clear();
            for (const AnimatorCondition& c : t.conditions) {
                int p = FindParameter(c.parameter);
                if (p < 0) return fail(tw + ": no parameter '" + c.parameter + "'");
                AnimatorParameterType type = parameters[static_cast<std::size_t>(p)].type;
                if (!ModeFits(c.mode, type)) {
                    auto modeName = EnumNames(
                        static_cast<AnimatorConditionMode*>(nullptr))[static_cast<std::size_t>(c.mode)];
                    auto typeName = EnumNames(
                        static_cast<AnimatorParameterType*>(nullptr))[static_cast<std::size_t>(type)];
                    return fail(tw + ": condition mode " + modeName + " does not apply to the " + typeName +
                                " parameter '" + c.parameter + "'");
                }
                t.conditionParameters.push_back(p);
            }
            return true;
        };

        for (AnimatorTransition& t : layer.anyStateTransitions)
            if (!resolve(t, "any state", true)) return false;
        for (AnimatorState& s : layer.states) {
            std::string sw = layerWhere + ", state '" + s.name + "'";
            // Zero and negative speeds pass; only NaN and infinities are refused.
            if (!std::isfinite(s.speed)) return fail(sw + ": speed is not a number");
            // A state without a clip keeps these values. Resetting them also drops what an earlier
            // Validate copied from a clip that has since been removed from the state.
            s.length = 0;
            s.loop = false;
            if (!s.clip.empty()) {
                const AnimationClip* c = FindClip(s.clip);
                if (c == nullptr) return fail(sw + ": no clip '" + s.clip + "'");
                s.length = c->length;
                s.loop = c->loop;
            }
            for (AnimatorTransition& t : s.transitions)
                if (!resolve(t, "'" + s.name + "'", false)) return false;
            // The pointer is null when the registry had no class for the type name at the time the
            // slot's fields were read.
            for (const StateBehaviourSlot& b : s.behaviours)
                if (!b.behaviour)
                    return fail(sw + ": unknown state behaviour '" + b.type +
                                "' (register its class with StateBehaviourRegistry before loading)");
        }
    }
    error.clear();
    return true;
}

}  // namespace engine
