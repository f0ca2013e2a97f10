/*
 * Throws cash items and gold bars from a machine that has reached its last level. Update runs
 * three separate countdowns: regular cash, extra cash while the rain boost lasts, and the gold
 * bar. Each throw picks a random landing point, creates the item above the machine and starts its
 * flight with a value taken from the player's revenue. The reference to the current gold bar is
 * shared by the machines, so one machine's bar holds back the others.
 */
#include "establishment/MoneySpawner.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/Avatar.h"
#include "game/GameManager.h"
#include "game/Port.h"
#include "game/ScreenState.h"
#include "services/game/RemoteData.h"

namespace game {

namespace {

constexpr int kFirstItemDelayMin = 2;   // [seconds] added to the first countdown, 2 to 4
constexpr int kFirstItemDelayMax = 4;
constexpr int kGoldBarDelayMin = 12;    // [seconds] between gold-bar attempts, 12 to 24
constexpr int kGoldBarDelayMax = 24;

// Income brackets [cash/minute] and the divisor of an item's value in each; a cash-rain item
// is worth a tenth of a regular one.
struct Bracket {
    // Exclusive upper bound. The table must stay in ascending order, since the first match wins.
    std::int32_t below;
    std::int32_t divisor;
};
constexpr Bracket kBrackets[] = {{3000, 20},  {4500, 40},   {6000, 60},   {9000, 150},
                                 {15000, 230}, {20000, 270}, {28000, 400}};
constexpr std::int32_t kTopDivisor = 470;

// The divisor jumps at a bracket's edge, and so does the value: a revenue of 2999 is divided by 20
// and gives 149, while 3000 is divided by 40 and gives 75.
std::int32_t Divisor(std::int32_t revenue) {
    for (const Bracket& b : kBrackets)
        if (revenue < b.below) return b.divisor;
    return kTopDivisor;
}

bool GoldBarPresent() {
    return static_cast<bool>(Collectable::currentGoldBar);
}

}  // namespace

std::int32_t MoneySpawner::RegularItemValue(std::int32_t revenue) { return revenue / Divisor(revenue); }

// One division by the combined divisor: 5000 / 600 gives 8, where a regular item is worth 5000 /
// 60 = 83. The fraction is dropped, so a revenue below 200 makes a rain item worth 0.
std::int32_t MoneySpawner::CashRainItemValue(std::int32_t revenue) { return revenue / (Divisor(revenue) * 10); }

void MoneySpawner::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "moneySpawnTime", moneySpawnTime);
    engine::Field(v, "goldBarPrefab", goldBarPrefab);
    engine::Field(v, "moneyTargetTransform", moneyTargetTransform);
    engine::Field(v, "randomizeAmount", randomizeAmount);
    engine::Field(v, "moneySpawnTimer", moneySpawnTimer);
    engine::State(v, "goldBarSpawnTimer", goldBarSpawnTimer);
    engine::State(v, "cashRainTimer", cashRainTimer);
}

void MoneySpawner::Start() {
    Upgradable::Start();  // the replay may finish the machine at once
    // Added to the scene's value rather than replacing it, so machines that start together drift
    // apart. The + 1 makes the upper limit itself a possible draw.
    moneySpawnTimer += static_cast<float>(engine::Random::Range(kFirstItemDelayMin, kFirstItemDelayMax + 1));
    goldBarSpawnTimer = static_cast<float>(engine::Random::Range(kGoldBarDelayMin, kGoldBarDelayMax + 1));
}

void MoneySpawner::LevelUp() { Upgradable::LevelUp(); }

// A random point in a square around the target, or around the machine when no target is set.
// Height is fixed at 0, whatever the height of the centre.
engine::Vec3 MoneySpawner::LandingPoint() const {
    const engine::Vec3 c = moneyTargetTransform ? moneyTargetTransform->position() : transform().position();
    const float dx = engine::Random::Range(-randomizeAmount, randomizeAmount);
    const float dz = engine::Random::Range(-randomizeAmount, randomizeAmount);
    return {c.x + dx, 0, c.z + dz};
}

void MoneySpawner::SpawnMoney(std::int32_t _price) {
    const engine::Vec3 landing = LandingPoint();
    GameManager* manager = GameManager::Instance.get();
    if (manager == nullptr || !manager->collectableMoney) {
        engine::Log::Error("MoneySpawner '" + gameObject().Path() + "': no cash template (GameManager.collectableMoney)");
        return;
    }
    engine::GameObject* item =
        engine::Instantiate(*manager->collectableMoney, transform().position() + kThrowOffset, engine::Quat::Identity());
    if (auto* cash = item->GetComponent<Collectable>()) cash->StartFlight(landing, _price);
}

void MoneySpawner::Update() {
    GameManager* manager = GameManager::Instance.get();
    // The countdowns stand still while play is stopped or the machine is not at its last level;
    // they resume where they were.
    if (manager == nullptr || !manager->gameState || !FullyUpgraded()) return;
    const float dt = engine::Time::deltaTime();
    const Avatar* avatar = Port<Avatar>::Get();
    // Without an avatar the revenue is 0, and items are still thrown, worth nothing.
    const std::int32_t revenue = avatar != nullptr ? avatar->Revenue() : 0;

    if (moneySpawnTimer > 0) {
        moneySpawnTimer -= dt;
    } else {
        SpawnMoney(RegularItemValue(revenue));
        moneySpawnTimer = moneySpawnTime;
    }

    // Below zero while no rain runs, so the first rain item comes at once.
    if (ScreenState::cashRainTimer > 0 && cashRainTimer <= 0) {
        SpawnMoney(CashRainItemValue(revenue));
        cashRainTimer = kCashRainInterval;
    } else {
        cashRainTimer -= dt;
    }

    if (!GoldBarPresent() && goldBarSpawnTimer > 0) {
        goldBarSpawnTimer -= dt;
        // Nothing may follow the gold-bar part in this method, as this return would skip it during
        // the countdown.
        return;
    }
    // While a bar exists this only re-draws the timer: the next countdown starts once it is gone.
    if (!GoldBarPresent() && goldBarPrefab && RemoteData::GOLD_BAR_ACTIVE() && !RemoteData::REVIEW_MODE()) {
        const engine::Vec3 landing = LandingPoint();
        engine::GameObject* bar =
            engine::Instantiate(*goldBarPrefab, transform().position() + kThrowOffset, engine::Quat::Identity());
        if (auto* item = bar->GetComponent<Collectable>()) {
            // Registered at once, so machines updated later in the same frame already find a bar
            // and throw none.
            Collectable::currentGoldBar = item;
            item->StartFlight(landing, revenue);
        } else {
            engine::Log::Error("MoneySpawner '" + gameObject().Path() + "': the gold-bar template has no Collectable");
        }
    }
    goldBarSpawnTimer = static_cast<float>(engine::Random::Range(kGoldBarDelayMin, kGoldBarDelayMax + 1));
}

}  // namespace game
