#pragma once
// A control that runs operations when clicked: the scene binds each click to an operation of
// a component by name, optionally with a fixed bool argument, as in
//
//   {"type": "Button", "onClick": [
//       {"target": "Managers/UI", "component": "UIManager", "method": "SoundButton",
//        "argument": "Bool", "boolValue": true}]}
//
// The operation runs through Component::CallMethod, so it must be registered with
// ComponentType::Method. Without a "component", the first component on the target object
// that has an operation of that name and form is called. Calls run in list order; a call that
// cannot be made is logged with the button's path and skipped. Code may also subscribe to
// `clicked`, raised after the bound calls.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

enum class ButtonArgument : std::uint8_t { None, Bool };

inline std::span<const char* const> EnumNames(ButtonArgument*) {
    static constexpr std::array<const char*, 2> kNames{"None", "Bool"};
    return kNames;
}

struct ButtonCall {
    Ref<GameObject> target;
    std::string component;  // a class name; empty: whichever component has the operation
    std::string method;
    ButtonArgument argument = ButtonArgument::None;
    bool boolValue = false;

    void Fields(FieldVisitor& v);
};

class Button final : public Component {
    MANSION_COMPONENT(Button, Component)

public:
    static void Describe(ComponentType& t);
    void Fields(FieldVisitor& v) override;

    // What a tap does (hosts, tests and the bot call it): false, and nothing runs, when the
    // button is not interactable or not active and enabled.
    bool Click();

    bool interactable = true;
    std::vector<ButtonCall> onClick;
    Event<> clicked;

private:
    bool Run(const ButtonCall& call, std::size_t index);
};

}  // namespace engine
