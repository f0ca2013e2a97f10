#pragma once
// On the closing state of a popup: when the state ends, hides the animated object and lets the
// next flying reward appear (whichever popup it was).
#include "engine/anim/StateBehaviour.h"

namespace game {

class DisableOnStateExitBehaviour final : public engine::StateBehaviour {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
};

}  // namespace game
