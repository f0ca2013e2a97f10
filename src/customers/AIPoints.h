#pragma once
// A place customers wander to. On its first frame the point adds its world position to the
// spawner's list; points under a tile that is still hidden start, and so register, when the
// tile is shown, so the wandering area grows with the establishment.
#include "engine/core/Component.h"

namespace game {

class AIPoints final : public engine::Component {
    MANSION_COMPONENT(AIPoints, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    // Authoring marker only (the editor draws the point blue when set); nothing reads it.
    bool isOnNavMesh = false;
};

}  // namespace game
