#pragma once
// A worker's levels, shared by every worker that uses the same asset
// (content/assets/workers/<name>.json, type "WorkerData").
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"

namespace game {

struct LevelData {
    std::int32_t LevelPrice = 0;                  // price of reaching this level
    std::string LevelName;                        // shown in the free-level offer
    std::string LevelImage;                       // portrait sprite; "" never opens the free-level offer
    engine::Ref<engine::GameObject> LevelObject;  // body template shown at this level
    // `name` is the animator state the body plays when a customer visits; `length` [seconds]
    // is how long the customer watches.
    engine::AnimationClip interactionAnimation;

    void Fields(engine::FieldVisitor& v);
};

class WorkerData : public engine::Asset {
    MANSION_ASSET(WorkerData)

public:
    std::vector<LevelData> Levels;  // at least one

    void Fields(engine::FieldVisitor& v) override;
    bool Validate(std::string& error) override;
};

}  // namespace game
