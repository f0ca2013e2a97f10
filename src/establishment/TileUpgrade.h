#pragma once
// An unlock zone on a tile's side. It stays locked (showing "bought/total" of its tile's
// objects) until its TileController opens it; then the neighbour's price is paid into it like
// into any upgradable object, each step confirmed a second later when its cash lands, and the
// completed zone reveals the neighbouring tile, removes itself and asks for a rebake.
//
// Only one zone per neighbouring tile survives: the first to wake stores the key
// tileIdentifier + side name; a zone that finds another side's key removes itself on wake.
// The key's existence is what decides, also after reloads.
//
// `unlockedTileCount` counts unlocks (restored ones included) since the process started.
#include <cstdint>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "establishment/TileData.h"
#include "establishment/Upgradable.h"

namespace game {

// Stored as the character code of the side's initial; scenes write the name ("Top").
enum class UpgradeZonePosition : std::int32_t { Top = 84, Bot = 66, Right = 82, Left = 76 };
const char* ZonePositionName(UpgradeZonePosition position);

class TileUpgrade : public Upgradable {
    MANSION_COMPONENT(TileUpgrade, Upgradable)

public:
    static constexpr float kConfirmDelay = 1.0f;        // [seconds] a step's cash is in the air
    static constexpr float kLockShakeCooldown = 0.5f;   // [seconds]
    static constexpr float kLiveBakeDelay = 0.275f;     // [seconds] after a live unlock
    static constexpr float kRestoreBakeDelay = 0.175f;  // [seconds] after a restored unlock
    static constexpr engine::Color kVipColor{1.0f, 0.92f, 0.016f, 1.0f};

    static inline std::int32_t unlockedTileCount = 0;

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    std::int32_t PayFee() override;
    void ShowMoney() override;
    void ConfirmPay() override;
    void LevelUp() override;

    void ActivateZone();
    static engine::Routine DoScale(engine::Ref<engine::Transform> _transform);
    void BakeMesh();

    // Set in the scene.
    engine::AssetRef<TileData> tileData;
    engine::Ref<engine::Transform> targetTransform;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> vipText;
    engine::Ref<engine::SpriteRenderer> frame;
    engine::Ref<engine::SpriteRenderer> moneySpriteRenderer;
    engine::Ref<engine::SpriteRenderer> lockSpriteRenderer;
    UpgradeZonePosition upgradeZonePosition = UpgradeZonePosition::Top;
    // Run-time.
    bool isLocked = true;
    bool isVipOnNext = false;
    float punchTimer = 0;  // [seconds] until the lock may shake again

private:
    void ShowAmountDue();
};

}  // namespace game
