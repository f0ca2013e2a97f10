#pragma once
// Lets a button show or hide a panel: bind the button to "Show", "Hide", "Toggle" or "Close"
// on the panel's VisibilitySwitch. The switch acts on its own object. "Close" plays the
// panel's closing animation (the animator trigger "Close", whose closing state hides the
// panel when it ends) and hides it at once when the panel has no such animator.
#include "engine/core/Component.h"

namespace game {

class VisibilitySwitch final : public engine::Component {
    MANSION_COMPONENT(VisibilitySwitch, engine::Component)

public:
    static void Describe(engine::ComponentType& t);
    void Show();
    void Hide();
    void Toggle();
    void Close();
};

}  // namespace game
