/*
 * Moves its object toward a target's position, with pinned axes zeroed and the offset added. Start
 * tweens smoothness while Update runs, and Smooth turns its current value into the frame's step.
 * Without a target the object stays put.
 */
#include "player/CameraController.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

using namespace engine;

void CameraController::Describe(ComponentType& t) {
    // After the avatar has moved in its own Update, so the camera does not trail it by a frame.
    t.SetExecutionOrder(100);
}

void CameraController::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "target", target);
    Field(v, "smoothness", smoothness);
    Field(v, "offset", offset);
    Field(v, "fixXAxis", fixXAxis);
    Field(v, "fixYAxis", fixYAxis);
    Field(v, "fixZAxis", fixZAxis);
}

void CameraController::Start() {
    Tweens::To([this] { return smoothness; }, [this](float s) { smoothness = s; }, kRampedSmoothness, kRampSeconds)
        .SetTarget(*this);
}

void CameraController::Update() {
    Transform* t = target.get();
    if (t == nullptr) return;
    Vec3 p = t->position();
    Vec3 desired = Vec3{fixXAxis ? 0.0f : p.x, fixYAxis ? 0.0f : p.y, fixZAxis ? 0.0f : p.z} + offset;
    transform().SetPosition(Smooth(desired));
}

// The clamp stops a long frame from overshooting: at smoothness 20, a 0.01 s frame covers 0.2 of
// the distance and 0.05 s all of it.
Vec3 CameraController::Smooth(Vec3 desiredPosition) const {
    return Lerp(transform().position(), desiredPosition, Clamp01(smoothness * Time::deltaTime()));
}
