#pragma once
// A place customers wander to. On its first frame the point adds its world position to the
// spawner's list; points under a tile that is still hidden start, and so register, when the
// tile is shown, so the wandering area grows with the establishment. A tile shown live pops in
// from nothing, so its points start out bunched at its centre: each point keeps its entry in
// the list where it now stands.
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class AIPoints final : public engine::Component {
    MANSION_COMPONENT(AIPoints, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    // Authoring marker only (the editor draws the point blue when set); nothing reads it.
    bool isOnNavMesh = false;

private:
    std::size_t index_ = 0;    // of its entry in AISpawner::Points
    engine::Vec3 registered_;  // what that entry holds
};

}  // namespace game
