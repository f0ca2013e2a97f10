#pragma once
// Keeps an object (a header image, a label) turned the way its target faces, the main camera's
// by default, optionally holding some Euler angles at their values on the first frame.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace game {

class LookAtTransform final : public engine::Component {
    MANSION_COMPONENT(LookAtTransform, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    engine::Ref<engine::Transform> toLookAt;  // none: the main camera's, taken on the first frame
    bool flipXAxis = false;  // mirror on the local x axis on the first frame
    bool flipYAxis = false;
    bool fixedXAxis = false, fixedYAxis = false, fixedZAxis = false;
    float startXAngle = 0, startYAngle = 0, startZAngle = 0;  // [degrees] on the first frame

private:
    // What the last turn was worked out from. The turn depends only on this object's world
    // position and its parent's rotation (both seen through its move count), the target's world
    // rotation and the holds; while none of them changed, turning again would set the same value.
    struct Inputs {
        engine::Handle target;
        std::uint32_t moves = 0;
        std::array<std::uint32_t, 4> targetRotation{};  // bits: -0 and 0 may turn differently
        std::array<std::uint32_t, 3> start{};           // bits
        std::array<bool, 3> fixed{};
        bool operator==(const Inputs&) const = default;
    };
    Inputs InputsNow(const engine::Transform& target) const;
    Inputs turnedFor_;
    bool turned_ = false;
};

}  // namespace game
