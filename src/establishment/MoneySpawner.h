#pragma once
// A cash machine: bought and upgraded like any upgradable object (it adds no income); once at
// its last level it throws a cash item every `moneySpawnTime` seconds of play, one more every
// 0.4 s while the cash-rain boost runs, and now and then a gold bar. Item values follow the
// player's Revenue, scaled down in steps as the income grows.
//
// At most one gold bar exists in the scene at a time, whatever the number of machines
// (Collectable::currentGoldBar); the countdown to the next one starts once it is gone.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "establishment/Upgradable.h"
#include "money/Collectable.h"

namespace game {

class MoneySpawner : public Upgradable {
    MANSION_COMPONENT(MoneySpawner, Upgradable)

public:
    static constexpr float kCashRainInterval = 0.4f;  // [seconds]
    static constexpr engine::Vec3 kThrowOffset{0, 1, 0};

    // Value of one item for the income `revenue` [cash/minute].
    static std::int32_t RegularItemValue(std::int32_t revenue);
    static std::int32_t CashRainItemValue(std::int32_t revenue);

    MoneySpawner() { raisesRevenue = false; }

    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void LevelUp() override;

    void SpawnMoney(std::int32_t _price);

    // Set in the scene.
    float moneySpawnTime = 7;  // [seconds]
    engine::Ref<engine::GameObject> goldBarPrefab;
    engine::Ref<engine::Transform> moneyTargetTransform;
    float randomizeAmount = 1;  // [units] half-width of the landing square
    // Run-time countdowns [seconds].
    float moneySpawnTimer = 0;
    float goldBarSpawnTimer = 0;
    float cashRainTimer = 0;

private:
    engine::Vec3 LandingPoint() const;
    bool FullyUpgraded() const { return upgradeLevel >= static_cast<std::int32_t>(upgradeDatas.size()); }
};

}  // namespace game
