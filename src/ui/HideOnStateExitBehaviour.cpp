/*
 * Switches off the animator's whole object when the state is left, whichever state or layer it
 * was.
 */
#include "ui/HideOnStateExitBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace game {

void HideOnStateExitBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& /*state*/,
                                           int /*layerIndex*/) {
    animator.gameObject().SetActive(false);
}

}  // namespace game
