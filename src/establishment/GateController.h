#pragma once
// An automatic door: open while at least one non-cash collider is inside its trigger. It also
// carries the first-run tutorial hints, gone for good once anything walks through.
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class GateController : public engine::Component {
    MANSION_COMPONENT(GateController, engine::Component)

public:
    static constexpr const char* kTutorialKey = "Tutorial_Complate";

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    engine::Ref<engine::Animator> anim;
    std::int32_t actorCount = 0;
    engine::Ref<engine::GameObject> tutorialHintPanel;
    engine::Ref<engine::GameObject> tutorialWayHint;
};

}  // namespace game
