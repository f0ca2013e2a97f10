/*
 * Turns payments into a revealed neighbouring tile. Awake settles the zone's storage key and price
 * before the base class loads the stored total, Start replays that total, and ActivateZone runs
 * Start again once payments are accepted. A live step goes from PayFee through the base class to
 * ShowMoney, and a second later to ConfirmPay, which ends in LevelUp when nothing is due; a
 * replayed step skips ShowMoney and the wait. LevelUp shows the tile, hides the zone and schedules
 * BakeMesh.
 */
#include "establishment/TileUpgrade.h"

#include <array>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "game/Avatar.h"
#include "game/GameManager.h"
#include "game/Port.h"
#include "money/Collectable.h"
#include "money/MyExtensions.h"
#include "services/game/HapticManager.h"
#include "services/game/RemoteData.h"

namespace game {

namespace {

// Scenes write sides by name; the field keeps the stored character code.
constexpr std::array<UpgradeZonePosition, 4> kSides{UpgradeZonePosition::Top, UpgradeZonePosition::Bot,
                                                    UpgradeZonePosition::Right, UpgradeZonePosition::Left};
// Same order as kSides, since both are read with one index. The names also end the preference
// keys, so renaming one orphans the totals stored under it.
constexpr std::array<const char*, 4> kSideNames{"Top", "Bot", "Right", "Left"};

// A code that matches no side counts as index 0, Top.
int SideIndex(UpgradeZonePosition position) {
    for (std::size_t i = 0; i < kSides.size(); ++i)
        if (kSides[i] == position) return static_cast<int>(i);
    return 0;
}

constexpr engine::Vec3 kCashAbovePlayer{0, 3, 0};
constexpr engine::Vec3 kLockPunch{0.5f, 0.5f, 0.5f};
constexpr float kLockPunchTime = 0.25f;  // [seconds]
constexpr int kLockPunchVibrato = 10;
constexpr std::int32_t kTilesPerIncomeEvent = 5;

}  // namespace

const char* ZonePositionName(UpgradeZonePosition position) {
    return kSideNames[static_cast<std::size_t>(SideIndex(position))];
}

// Invoke finds BakeMesh by this name. ConfirmPay is registered by Upgradable; a pointer to a
// virtual member still reaches the override here.
void TileUpgrade::Describe(engine::ComponentType& t) {
    t.Method("BakeMesh", &TileUpgrade::BakeMesh);
    t.Method("ActivateZone", &TileUpgrade::ActivateZone);
}

void TileUpgrade::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "tileData", tileData);
    engine::Field(v, "targetTransform", targetTransform);
    engine::Field(v, "priceText", priceText);
    engine::Field(v, "vipText", vipText);
    engine::Field(v, "frame", frame);
    engine::Field(v, "moneySpriteRenderer", moneySpriteRenderer);
    engine::Field(v, "lockSpriteRenderer", lockSpriteRenderer);
    // The visitor works on an index, not on the character code: "Left" is index 3 and is stored as
    // 76. An index outside the table leaves the field unchanged.
    int side = SideIndex(upgradeZonePosition);
    v.VisitEnum("upgradeZonePosition", side, kSideNames, engine::FieldKind::Serialized);
    if (side >= 0 && static_cast<std::size_t>(side) < kSides.size())
        upgradeZonePosition = kSides[static_cast<std::size_t>(side)];
    engine::State(v, "isLocked", isLocked);
    engine::State(v, "isVipOnNext", isVipOnNext);
    engine::State(v, "punchTimer", punchTimer);
}

void TileUpgrade::Awake() {
    const TileData* data = tileData.get();
    if (data == nullptr) {
        engine::Log::Error("TileUpgrade '" + gameObject().Path() +
                           "' has no tileData; the zone leads nowhere");
        Upgradable::Awake();
        return;
    }
    identifier = data->tileIdentifier;
    // Upgradable::Awake sets a price just when there are level records, so without them the tile's
    // price stands.
    SetScenePrice(data->tilePrice);
    isVipOnNext = data->isVipOnThisTile;
    for (UpgradeZonePosition other : kSides) {
        if (other == upgradeZonePosition) continue;
        if (engine::PlayerPrefs::HasKey(data->tileIdentifier + ZonePositionName(other))) {
            // Another side already leads to this tile. The object leaves at the end of the
            // frame; inactive until then, it never starts and its tile skips it.
            gameObject().SetActive(false);
            engine::Destroy(&gameObject());
            return;
        }
    }
    identifier = data->tileIdentifier + ZonePositionName(upgradeZonePosition);
    // Even a total of 0 claims the tile: sides that wake later look for the key, not its value.
    if (!engine::PlayerPrefs::HasKey(identifier)) engine::PlayerPrefs::SetInt(identifier, 0);
    // Must follow the final identifier, because the base class reads the stored total under it.
    Upgradable::Awake();
}

// Runs on the first frame and again from ActivateZone. While the zone is locked the replay takes
// no step and leaves the stored total as it is.
void TileUpgrade::Start() {
    Upgradable::Start();
    ShowAmountDue();
}

void TileUpgrade::Update() {
    punchTimer -= engine::Time::deltaTime();
}

void TileUpgrade::ShowAmountDue() {
    if (engine::Text* label = priceText.get()) label->SetText("$" + MyExtensions::ToPriceText(amountDue));
}

// A locked zone charges 0 and takes no step, which is how the base class's replay notices that it
// must stop.
std::int32_t TileUpgrade::PayFee() {
    if (!isLocked) {
        ShowAmountDue();
        return Upgradable::PayFee();
    }
    // The timer starts at 0, which does not pass this test, so a replay before the first Update
    // shakes nothing.
    if (punchTimer < 0) {
        if (engine::SpriteRenderer* lock = lockSpriteRenderer.get())
            engine::Tweens::PunchScale(lock->transform(), kLockPunch, kLockPunchTime, kLockPunchVibrato, 1);
        punchTimer = kLockShakeCooldown;
    }
    return 0;
}

// Replaces the base version, which confirms at once. The step is already stored and taken off
// sendAmount here, while amountDue follows on landing: at a price of 250 the fee is 3, so
// sendAmount is 247 while the label still shows 250 for a second.
void TileUpgrade::ShowMoney() {
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->LightImpact();
    GameManager* manager = GameManager::Instance.get();
    Avatar* avatar = Port<Avatar>::Get();
    engine::SpriteRenderer* icon = moneySpriteRenderer.get();
    // If any of these is absent, just the flying cash is left out; the step is still confirmed.
    if (manager != nullptr && avatar != nullptr && manager->collectableMoney && icon != nullptr) {
        engine::GameObject* cash = engine::Instantiate(
            *manager->collectableMoney, avatar->AvatarTransform().position() + kCashAbovePlayer,
            engine::Quat::Identity());
        if (auto* item = cash->GetComponent<Collectable>()) item->StartFlight(icon->transform());
    }
    // The step counts once its cash has landed.
    Invoke("ConfirmPay", kConfirmDelay);
}

void TileUpgrade::ConfirmPay() {
    Upgradable::ConfirmPay();
    ShowAmountDue();
}

// Call it once, on a locked zone: Start resets the amounts to the full price and replays the
// stored total, so a step still waiting for ConfirmPay would be subtracted twice.
void TileUpgrade::ActivateZone() {
    if (lockSpriteRenderer) lockSpriteRenderer->gameObject().SetActive(false);
    if (moneySpriteRenderer) moneySpriteRenderer->gameObject().SetActive(true);
    if (isVipOnNext) {
        if (priceText) priceText->SetColor(kVipColor);
        if (frame) frame->SetColor(kVipColor);
        if (vipText) vipText->gameObject().SetActive(true);
    }
    isLocked = false;
    // Through the virtual slot: the replay now reaches a zone that accepts payments, so a zone
    // paid in an earlier scene completes here, in restore mode.
    Start();
}

// Does not call the base version, so a zone needs no level records and raises no revenue. Without
// a target the unlock still counts and the zone still hides.
void TileUpgrade::LevelUp() {
    ++unlockedTileCount;
    engine::GameObject* tile = targetTransform ? &targetTransform->gameObject() : nullptr;
    if (tile == nullptr)
        engine::Log::Error("TileUpgrade '" + gameObject().Path() +
                           "' has no targetTransform; no tile is shown");
    // A replayed unlock shows the tile at full size, with no haptics, effects or events.
    if (SaveRecall) {
        if (tile != nullptr) tile->SetActive(true);
        gameObject().SetActive(false);
        Invoke("BakeMesh", kRestoreBakeDelay);
        return;
    }
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->HeavyImpact();
    // The zone hides below, which would cut its effects short: they move out into the world
    // first. The level-up burst plays where the zone was, a rewarded effect still in flight
    // (a free unlock) finishes there, and each removes itself once it has finished.
    for (const auto& p : upgradeParticles)
        if (p) {
            p->Detach();
            p->Play();
        }
    for (const auto& p : rewardedParticles)
        if (p && p->IsAlive()) p->Detach();
    RemoteData::SendEvent("tile_" + identifier + "_unlocked");
    RemoteData::SendEvent("tile_" + std::to_string(unlockedTileCount) + "_unlocked");
    // The tenth unlock sends "income_2". Restored unlocks advance the count without sending, so
    // after five restored ones the next income event is that tenth.
    if (unlockedTileCount > 0 && unlockedTileCount % kTilesPerIncomeEvent == 0) {
        const Avatar* avatar = Port<Avatar>::Get();
        const std::int32_t revenue = avatar != nullptr ? avatar->Revenue() : 0;
        RemoteData::SendEvent("income_" + std::to_string(unlockedTileCount / kTilesPerIncomeEvent),
                              {"revenue", std::to_string(revenue)});
    }
    if (tile != nullptr) {
        tile->SetActive(true);
        // The pop-in's tweens outlive this routine, which stops when the zone is hidden below.
        StartCoroutine(DoScale(targetTransform));
    }
    gameObject().SetActive(false);
    // The delay outlasts the 0.25 s growth in DoScale, so the tile is no longer near zero size
    // when the bake is requested.
    Invoke("BakeMesh", kLiveBakeDelay);
}

// Grows from nothing to 1.1 times the tile's own scale, then settles back, 0.35 s in all: a scale
// of 2 peaks at 2.2.
engine::Routine TileUpgrade::DoScale(engine::Ref<engine::Transform> _transform) {
    engine::Transform* t = _transform.get();
    if (t == nullptr) co_return;
    // Read before the scale is zeroed, or both tweens would end at zero.
    const engine::Vec3 scale = t->localScale();
    t->SetLocalScale(engine::Vec3::Zero());
    engine::Sequence pop = engine::Tweens::NewSequence()
                               .Append(engine::Tweens::Scale(*t, scale * 1.1f, 0.25f))
                               .Append(engine::Tweens::Scale(*t, scale, 0.1f));
    co_await pop.WaitForCompletion();
}

void TileUpgrade::BakeMesh() {
    GameManager::UpdateNavMeshRequest();
}

}  // namespace game
