/*
 * Moves one blend shape weight up or down each frame. Only the direction is remembered here; the
 * weight itself is read back from the mesh.
 */
#include "customers/Skirt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

void Skirt::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "meshRenderer", meshRenderer);
    engine::State(v, "positive", positive);
}

void Skirt::Start() { meshRenderer = GetComponent<engine::SkinnedMeshRenderer>(); }

void Skirt::Update() {
    engine::SkinnedMeshRenderer* mesh = meshRenderer.get();
    if (mesh == nullptr || mesh->blendShapeCount() == 0) return;
    float w = mesh->GetBlendShapeWeight(0);
    // Between the two turning points the direction stays as it was. With a frame of 0.01 s the
    // step is 4.5, so 95 rises to 99.5 and the next frame turns it down.
    if (w > kUpperTurn) positive = false;
    else if (w < kLowerTurn) positive = true;
    float step = kSwayRate * engine::Time::deltaTime();
    mesh->SetBlendShapeWeight(0, positive ? w + step : w - step);
}

}  // namespace game
