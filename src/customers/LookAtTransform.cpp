#include "customers/LookAtTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace game {

void LookAtTransform::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "toLookAt", toLookAt);
    engine::Field(v, "flipXAxis", flipXAxis);
    engine::Field(v, "flipYAxis", flipYAxis);
    engine::Field(v, "fixedXAxis", fixedXAxis);
    engine::Field(v, "fixedYAxis", fixedYAxis);
    engine::Field(v, "fixedZAxis", fixedZAxis);
    engine::State(v, "startXAngle", startXAngle);
    engine::State(v, "startYAngle", startYAngle);
    engine::State(v, "startZAngle", startZAngle);
}

void LookAtTransform::Start() {
    engine::Transform& t = transform();
    engine::Vec3 start = t.eulerAngles();
    startXAngle = start.x;
    startYAngle = start.y;
    startZAngle = start.z;
    if (!toLookAt)
        if (engine::Camera* camera = engine::Camera::main()) toLookAt = &camera->transform();
    engine::Vec3 scale = t.localScale();
    if (flipXAxis) scale.x = -scale.x;
    if (flipYAxis) scale.y = -scale.y;
    t.SetLocalScale(scale);
}

void LookAtTransform::Update() {
    const engine::Transform* target = toLookAt.get();
    if (target == nullptr) return;
    engine::Transform& t = transform();
    t.LookAt(t.position() + target->forward(), target->up());
    // Each hold reads the rotation the step before left.
    if (fixedXAxis) {
        engine::Vec3 e = t.eulerAngles();
        t.SetEulerAngles({startXAngle, e.y, e.z});
    }
    if (fixedYAxis) {
        engine::Vec3 e = t.eulerAngles();
        t.SetEulerAngles({e.x, startYAngle, e.z});
    }
    if (fixedZAxis) {
        engine::Vec3 e = t.eulerAngles();
        t.SetEulerAngles({e.x, e.y, startZAngle});
    }
}

}  // namespace game
