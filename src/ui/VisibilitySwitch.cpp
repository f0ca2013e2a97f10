#include "ui/VisibilitySwitch.h"

#include "engine/core/GameObject.h"

namespace game {

void VisibilitySwitch::Describe(engine::ComponentType& t) {
    t.Method("Show", &VisibilitySwitch::Show);
    t.Method("Hide", &VisibilitySwitch::Hide);
    t.Method("Toggle", &VisibilitySwitch::Toggle);
}

void VisibilitySwitch::Show() {
    gameObject().SetActive(true);
}
void VisibilitySwitch::Hide() {
    gameObject().SetActive(false);
}
void VisibilitySwitch::Toggle() {
    gameObject().SetActive(!gameObject().activeSelf());
}

}  // namespace game
