#pragma once
// Keeps an object (a header image, a label) turned the way its target faces, the main camera's
// by default, optionally holding some Euler angles at their values on the first frame.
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
};

}  // namespace game
