#pragma once
// Lets a button show or hide a panel: bind the button to "Show", "Hide" or "Toggle" on the
// panel's VisibilitySwitch. The switch acts on its own object.
#include "engine/core/Component.h"

namespace game {

class VisibilitySwitch final : public engine::Component {
    MANSION_COMPONENT(VisibilitySwitch, engine::Component)

public:
    static void Describe(engine::ComponentType& t);
    void Show();
    void Hide();
    void Toggle();
};

}  // namespace game
