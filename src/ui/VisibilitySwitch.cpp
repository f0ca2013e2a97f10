/*
 * Turns its own object on and off by setting the active flag, and Describe registers the four
 * operations by name.
 */
#include "ui/VisibilitySwitch.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace game {

void VisibilitySwitch::Describe(engine::ComponentType& t) {
    t.Method("Show", &VisibilitySwitch::Show);
    t.Method("Hide", &VisibilitySwitch::Hide);
    t.Method("Toggle", &VisibilitySwitch::Toggle);
    t.Method("Close", &VisibilitySwitch::Close);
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

void VisibilitySwitch::Close() {
    auto* animator = GetComponent<engine::Animator>();
    // HasParameter guards the trigger: without that test an animator lacking "Close" would leave
    // the panel on the screen.
    if (animator != nullptr && animator->isActiveAndEnabled() && animator->HasParameter("Close"))
        animator->SetTrigger("Close");
    else
        Hide();
}

}  // namespace game
