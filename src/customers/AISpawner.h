#pragma once
// Creates the scene's customers and numbers them. Customer n of a scene stores its last ground
// position under "AI_" + n; because every scene start creates the same customers in the same
// order (spawn points first, then the ones restored upgradable objects bring back), each new
// customer takes up the number, and so the place, of its predecessor in the previous scene.
//
// The class-wide walk-point list is rebuilt empty by every new spawner and only grows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/CustomerSpawner.h"
#include "services/game/Singleton.h"

namespace game {

class AIController;

class AISpawner final : public engine::Component, public Singleton<AISpawner>, public CustomerSpawner {
    MANSION_COMPONENT(AISpawner, engine::Component)

public:
    static constexpr float kSpawnHeight = 1;  // [units] customers are placed this high and land
    static constexpr const char* kKeyPrefix = "AI_";

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    // A customer from a random template at `position`, numbered AIIndex.
    void SpawnCustomer(engine::Vec3 position);
    // The next-numbered customer where it was last saved, else at the spawner's position
    // (upgradable objects that bring a customer call this, also while restoring).
    void SpawnCustomer() override;

    // "AI_" + index.
    static std::string CustomerKey(std::int32_t index);

    // Set in the scene.
    std::vector<engine::Ref<engine::Transform>> AISpawnPoint;  // one customer each at scene start
    std::vector<engine::Ref<engine::GameObject>> CustomerPrefab;  // at least one; each has an AIController
    std::int32_t AIIndex = 0;  // number of the next customer

    // Class-wide.
    static inline std::vector<engine::Vec3> Points;  // world positions of the registered walk points
    // The VIP whose offer is on screen: set by the avatar's touch, cleared when bought or declined.
    static inline engine::Ref<AIController> currentUnAcquiredVipAIController;

private:
    // The saved ground position under `key` at spawn height; `unsaved` when there is no key;
    // the spawner's own position (with a warning) when the key holds no place. A saved place
    // off this scene's walkable area is found out once the area is baked (AIController).
    engine::Vec3 SavedOr(const std::string& key, engine::Vec3 unsaved) const;
};

}  // namespace game
