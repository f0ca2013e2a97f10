/*
 * Ties an object's disappearance to an animator state: a tween started on entry shrinks it, and
 * leaving the state switches it off.
 */
#include "establishment/ShrinkAwayBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace game {

void ShrinkAwayBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                       int) {
    // A 1 s clip at speed 2 shrinks in 0.5 s.
    engine::Tweens::Scale(animator.transform(), engine::Vec3::Zero(), state.length / state.speed)
        .SetEase(engine::Ease::InBack);
}

void ShrinkAwayBehaviour::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    animator.gameObject().SetActive(false);
}

}  // namespace game
