#pragma once
// On an animator state: picks one of AnimationCount variants when the state starts by setting
// the animator's int parameter RandomParameter to 0 .. AnimationCount - 1.
#include <cstdint>
#include <string>

#include "engine/anim/StateBehaviour.h"

namespace game {

class RandomStartBehaviour final : public engine::StateBehaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layerIndex) override;

    std::int32_t AnimationCount = 1;
    std::string RandomParameter;
};

}  // namespace game
