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
    bool flipXAxis = false;                   // mirror on the local x axis on the first frame
    bool flipYAxis = false;
    bool fixedXAxis = false, fixedYAxis = false, fixedZAxis = false;
    float startXAngle = 0, startYAngle = 0, startZAngle = 0;  // [degrees] on the first frame

private:
    void Place(engine::Transform& t);  // SetRotation(lookRotation_)

    // The last look rotation and what it was worked out from. The direction looked along is
    // the target's forward, which mostly stays the same to the bit while this object walks or
    // turns with its guest (the camera slides without turning), so the rotation is kept.
    bool looked_ = false;
    engine::Vec3 lookedAlong_, lookedUp_;
    engine::Quat lookRotation_;
    // SetRotation's local rotation for the look under a parent, kept with what it came from:
    // the guest's rotation mostly stays the same to the bit from frame to frame too.
    bool placed_ = false;
    engine::Quat placedLook_, placedParentRotation_, placedLocal_;
};

}  // namespace game
