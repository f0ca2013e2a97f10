#pragma once
// An animator state that takes its object away: the object shrinks to nothing over the state's
// clip and is deactivated when the state is left (the lock ornament's "Unlock").
#include "engine/anim/StateBehaviour.h"

namespace game {

class ShrinkAwayBehaviour final : public engine::StateBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                      int layerIndex) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                     int layerIndex) override;
};

}  // namespace game
