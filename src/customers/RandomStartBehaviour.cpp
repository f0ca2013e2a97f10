/*
 * Draws a new random variant number at each entry into its animator state, with the range and the
 * parameter's name both taken from the behaviour's fields.
 */
#include "customers/RandomStartBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"

namespace game {

void RandomStartBehaviour::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "AnimationCount", AnimationCount);
    engine::Field(v, "RandomParameter", RandomParameter);
}

void RandomStartBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& /*state*/,
                                        int /*layerIndex*/) {
    // The upper bound is left out: an AnimationCount of 3 gives 0, 1 or 2.
    animator.SetInteger(RandomParameter, engine::Random::Range(0, AnimationCount));
}

}  // namespace game
