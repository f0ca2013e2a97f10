/*
 * Turns one click into a list of by-name calls on components of other objects. Click decides
 * whether the button may act, then hands the bound entries in order to Run, which resolves the
 * object, the component and the operation before calling it. A step that cannot be resolved is
 * logged with the entry's index and ends that entry alone.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// The argument kind picks which lookup is asked, so the name alone does not make a match.
bool HasOperation(const ComponentType& type, const ButtonCall& call) {
    return call.argument == ButtonArgument::Bool ? type.FindBoolMethod(call.method) != nullptr
                                                 : type.FindMethod(call.method) != nullptr;
}

std::string Signature(const ButtonCall& call) {
    return call.method + (call.argument == ButtonArgument::Bool ? "(bool)" : "()");
}

}  // namespace

void ButtonCall::Fields(FieldVisitor& v) {
    Field(v, "target", target);
    Field(v, "component", component);
    Field(v, "method", method);
    Field(v, "argument", argument);
    Field(v, "boolValue", boolValue);
}

void Button::Describe(ComponentType& t) {
    t.Method("Click", [](Component& c) { static_cast<Button&>(c).Click(); });
}

void Button::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "interactable", interactable);
    Field(v, "onClick", onClick);
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // A bound operation may change this button (hide it, rebind it); run the list as it was.
    Ref<Button> self(this);
    // Run holds a reference into this copy, so an operation that adds to or clears onClick cannot
    // invalidate it during the call.
    std::vector<ButtonCall> calls = onClick;
    for (std::size_t i = 0; i < calls.size(); ++i) Run(calls[i], i);
    // An operation may have destroyed the button; its event must not be touched then.
    if (self) clicked.Invoke();
    // True means the click was accepted, not that the calls worked: what Run returns is dropped.
    return true;
}

bool Button::Run(const ButtonCall& call, std::size_t index) {
    std::string where = "Button '" + gameObject().Path() + "', onClick[" + std::to_string(index) + "]";
    GameObject* target = call.target.get();
    if (target == nullptr) {
        // get() gives null in both cases; IsSet tells a lost target from one never bound.
        Log::Error(where + ": the target object is " + (call.target.IsSet() ? "destroyed" : "not set"));
        return false;
    }
    if (call.method.empty()) {
        Log::Error(where + ": no method named");
        return false;
    }
    Component* receiver = nullptr;
    if (!call.component.empty()) {
        const ComponentType* type = TypeRegistry::Find(call.component);
        if (type == nullptr) {
            Log::Error(where + ": there is no component class '" + call.component + "'");
            return false;
        }
        receiver = target->GetComponent(*type);
        if (receiver == nullptr) {
            Log::Error(where + ": '" + target->Path() + "' has no " + call.component);
            return false;
        }
        // Asked of the found component's own type, not of the type looked up by name.
        if (!HasOperation(receiver->Type(), call)) {
            Log::Error(where + ": " + call.component + " on '" + target->Path() + "' has no operation " +
                       Signature(call));
            return false;
        }
    } else {
        // With several matching components the first in the object's order wins, and the others
        // are not called.
        for (const auto& c : target->components())
            if (HasOperation(c->Type(), call)) {
                receiver = c.get();
                break;
            }
        if (receiver == nullptr) {
            Log::Error(where + ": no component on '" + target->Path() + "' has an operation " + Signature(call));
            return false;
        }
    }
    return call.argument == ButtonArgument::Bool ? receiver->CallMethod(call.method, call.boolValue)
                                                 : receiver->CallMethod(call.method);
}

}  // namespace engine
