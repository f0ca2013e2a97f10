#include "customers/DisableOnStateExitBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "ui/UIManager.h"

namespace game {

void DisableOnStateExitBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& /*state*/,
                                              int /*layerIndex*/) {
    animator.gameObject().SetActive(false);
    UIManager::isFlyingRewardActive = false;
}

}  // namespace game
