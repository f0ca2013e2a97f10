#pragma once
// An animator state that slides one child of the animator's object to a local position (a
// door panel rising on "Open" and coming down on "Closed").
#include <string>

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Math.h"

namespace game {

class SlideChildBehaviour final : public engine::StateBehaviour {
public:
    void Fields(engine::FieldVisitor& v) override;
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                      int layerIndex) override;

    std::string child;           // path below the animator's object
    engine::Vec3 localPosition;  // where the child goes [units, local]
    float duration = 0.35f;      // [seconds]
};

}  // namespace game
