#pragma once
// Sits on the camera and follows a target (the avatar) at a fixed offset, easing toward it
// every frame. The follow strength ramps up from almost nothing over the scene's first five
// seconds, so the camera drifts onto the avatar at level start and then follows tightly. The
// camera's rotation is never touched.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

class CameraController : public engine::Component {
    MANSION_COMPONENT(CameraController, engine::Component)

public:
    static constexpr float kRampedSmoothness = 20.0f;
    static constexpr float kRampSeconds = 5.0f;

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // The position to take this frame on the way to `desiredPosition`.
    engine::Vec3 Smooth(engine::Vec3 desiredPosition) const;

    engine::Ref<engine::Transform> target;
    float smoothness = 0.05f;  // fraction of the remaining distance covered per second
    engine::Vec3 offset;       // added to the target's position
    // A pinned axis takes 0 instead of the target's coordinate, before the offset is added.
    bool fixXAxis = false;
    bool fixYAxis = false;
    bool fixZAxis = false;
};
