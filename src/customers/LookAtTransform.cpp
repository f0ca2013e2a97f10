#include "customers/LookAtTransform.h"

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace game {

namespace {

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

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

void LookAtTransform::Place(engine::Transform& t) {
    const engine::Transform* parent = t.parent();
    if (parent == nullptr) {
        t.SetRotation(lookRotation_);
        return;
    }
    // The local rotation SetRotation works out depends on the parent's rotation and the look
    // alone, so while both are the same to the bit it is the one kept.
    const engine::Quat parentRotation = parent->rotation();
    if (placed_ && SameBits(parentRotation, placedParentRotation_) && SameBits(lookRotation_, placedLook_)) {
        t.SetLocalRotation(placedLocal_);
        return;
    }
    t.SetRotation(lookRotation_);
    placed_ = true;
    placedLook_ = lookRotation_;
    placedParentRotation_ = parentRotation;
    placedLocal_ = t.localRotation();
}

void LookAtTransform::Update() {
    const engine::Transform* target = toLookAt.get();
    if (target == nullptr) return;
    engine::Transform& t = transform();
    // Transform::LookAt's steps, with the look rotation kept while its inputs are the same.
    const engine::Vec3 from = t.position();
    const engine::Vec3 along = (from + target->forward()) - from;
    const engine::Vec3 up = target->up();
    if (!(along.SqrLength() < 1e-12f)) {  // as LookAt: NaN still turns
        if (!looked_ || !SameBits(along, lookedAlong_) || !SameBits(up, lookedUp_)) {
            lookRotation_ = engine::Quat::LookRotation(along, up);
            lookedAlong_ = along;
            lookedUp_ = up;
            looked_ = true;
        }
        Place(t);
    }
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
