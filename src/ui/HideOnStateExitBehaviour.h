#pragma once
// On a closing state: hides the animated object when the state ends. For screen parts that
// are not popups (the boost slots), whose closing must leave the flying reward's flag alone.
#include "engine/anim/StateBehaviour.h"

namespace game {

class HideOnStateExitBehaviour final : public engine::StateBehaviour {
public:
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;
};

}  // namespace game
