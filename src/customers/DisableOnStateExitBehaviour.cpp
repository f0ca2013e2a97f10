/*
 * Responds to the end of an animator state by switching off the animator's whole object and
 * clearing one program-wide flag in ScreenState.
 */
#include "customers/DisableOnStateExitBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/ScreenState.h"

namespace game {

void DisableOnStateExitBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& /*state*/,
                                              int /*layerIndex*/) {
    animator.gameObject().SetActive(false);
    ScreenState::isFlyingRewardActive = false;
}

}  // namespace game
