#pragma once
// Sways a skirt by swinging the first blend shape of its skinned mesh between about 50 and 99
// at 450 weight units per second (overshooting by one frame's step at each end).
#include "engine/core/Component.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace game {

class Skirt final : public engine::Component {
    MANSION_COMPONENT(Skirt, engine::Component)

public:
    static constexpr float kUpperTurn = 99;
    static constexpr float kLowerTurn = 50;
    static constexpr float kSwayRate = 450;  // [weight units / second]

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    engine::Ref<engine::SkinnedMeshRenderer> meshRenderer;  // the object's own, on the first frame
    bool positive = true;
};

}  // namespace game
