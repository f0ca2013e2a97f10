#include "establishment/Upgradable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "establishment/ProgressClock.h"
#include "game/Avatar.h"
#include "game/CustomerSpawner.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "game/Port.h"
#include "game/Prices.h"
#include "money/Collectable.h"
#include "services/game/HapticManager.h"
#include "services/game/RemoteData.h"

namespace game {

namespace {

constexpr engine::Vec3 kCashAbovePlayer{0, 3, 0};
constexpr float kParticleLinger = 2.5f;  // [seconds] finished effects stay before removal

template <class Fn>
void ForEachLive(const std::vector<engine::Ref<engine::ParticleSystem>>& effects, const Fn& fn) {
    for (const auto& e : effects)
        if (e) fn(*e);
}

}  // namespace

// ---- level records ----

void Upgradable::UpgradeData::ChangeMaterialData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "UpgradedMaterial", UpgradedMaterial);
    engine::Field(v, "UpdateMaterialOnThisMesh", UpdateMaterialOnThisMesh);
    engine::Field(v, "RendererMaterialIndex", RendererMaterialIndex);
}

void Upgradable::UpgradeData::ChangeMaterialData::ApplyOnUpgrade() {
    engine::Renderer* renderer = UpdateMaterialOnThisMesh.get();
    if (renderer == nullptr) return;
    std::vector<engine::AssetRef<engine::Material>> materials = renderer->materials();
    if (RendererMaterialIndex < 0 || static_cast<std::size_t>(RendererMaterialIndex) >= materials.size()) {
        engine::Log::Error("Upgradable: material index " + std::to_string(RendererMaterialIndex) +
                           " is outside the " + std::to_string(materials.size()) + " materials of '" +
                           renderer->gameObject().Path() + "'; the material is not changed");
        return;
    }
    materials[static_cast<std::size_t>(RendererMaterialIndex)] = UpgradedMaterial;
    renderer->SetMaterials(std::move(materials));
}

void Upgradable::UpgradeData::ChangeMeshData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "rendererToEnable", rendererToEnable);
    engine::Field(v, "rendererToDisable", rendererToDisable);
}

void Upgradable::UpgradeData::ChangeMeshData::ApplyOnUpgrade() {
    if (rendererToEnable) rendererToEnable->SetEnabled(true);
    if (rendererToDisable) rendererToDisable->SetEnabled(false);
}

void Upgradable::UpgradeData::ChangeGameobjecthData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "gameobjectToEnable", gameobjectToEnable);
    engine::Field(v, "gameobjectToDisable", gameobjectToDisable);
    engine::Field(v, "doScaleOnEnable", doScaleOnEnable);
}

void Upgradable::UpgradeData::ChangeGameobjecthData::ApplyOnUpgrade() {
    if (engine::GameObject* o = gameobjectToEnable.get()) {
        o->SetActive(true);
        if (doScaleOnEnable) {
            // The pop-in belongs to the manager so it outlives whatever triggered it.
            if (GameManager* manager = GameManager::Instance.get())
                manager->StartCoroutine(GameManager::DoScale(&o->transform()));
        }
    }
    if (gameobjectToDisable) gameobjectToDisable->SetActive(false);
}

void Upgradable::UpgradeData::ChangeColliderData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "colliderToEnable", colliderToEnable);
    engine::Field(v, "colliderToDisable", colliderToDisable);
}

void Upgradable::UpgradeData::ChangeColliderData::ApplyOnUpgrade() {
    if (colliderToEnable) colliderToEnable->SetEnabled(true);
    if (colliderToDisable) colliderToDisable->SetEnabled(false);
}

void Upgradable::UpgradeData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "UpgradePrice", UpgradePrice);
    engine::Field(v, "changeMaterialDatas", changeMaterialDatas);
    engine::Field(v, "changeMeshDatas", changeMeshDatas);
    engine::Field(v, "changeGameobjecthDatas", changeGameobjecthDatas);
    engine::Field(v, "changeColliderDatas", changeColliderDatas);
    engine::Field(v, "workerToUpgrade", workerToUpgrade);
}

void Upgradable::UpgradeData::OnUpgrade() {
    for (auto& d : changeMaterialDatas) d.ApplyOnUpgrade();
    for (auto& d : changeMeshDatas) d.ApplyOnUpgrade();
    for (auto& d : changeColliderDatas) d.ApplyOnUpgrade();
    for (auto& d : changeGameobjecthDatas) d.ApplyOnUpgrade();
    for (auto& w : workerToUpgrade)
        if (w) w->CallMethod("ExternalUpgrade");
}

// ---- the component ----

std::int32_t Upgradable::RevenueIncrease(std::int32_t price) {
    std::int32_t divisor = price < 2000    ? 3
                           : price < 5000  ? 6
                           : price < 10000 ? 9
                           : price < 18000 ? 12
                           : price < 27000 ? 18
                                           : 24;
    return price / divisor;
}

void Upgradable::Describe(engine::ComponentType& t) {
    t.SetExecutionOrder(kExecutionOrder);
    t.Method("LevelUp", &Upgradable::LevelUp);
    t.Method("UpdateNavMesh", &Upgradable::UpdateNavMesh);
    t.Method("FreeUpgrade", &Upgradable::FreeUpgrade);
    t.Method("ConfirmPay", &Upgradable::ConfirmPay);
}

void Upgradable::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "progressClock", progressClock);
    engine::Field(v, "hearthLock", hearthLock);
    engine::Field(v, "upgradeParticles", upgradeParticles);
    engine::Field(v, "rewardedParticles", rewardedParticles);
    engine::Field(v, "bakeNavMeshOnUpdate", bakeNavMeshOnUpdate);
    engine::Field(v, "InstatiateAIOnUpdate", InstatiateAIOnUpdate);
    engine::State(v, "price", price);
    engine::State(v, "fee", fee);
    engine::State(v, "amountDue", amountDue);
    engine::State(v, "sendAmount", sendAmount);
    engine::Field(v, "upgradeLevel", upgradeLevel);
    engine::Field(v, "identifier", identifier);
    engine::Field(v, "upgradeDatas", upgradeDatas);
    engine::State(v, "pricePaid", pricePaid);
    engine::State(v, "SaveRecall", SaveRecall);
}

void Upgradable::Awake() {
    if (!upgradeDatas.empty()) {
        if (upgradeLevel >= 0 && static_cast<std::size_t>(upgradeLevel) < upgradeDatas.size()) {
            SetScenePrice(upgradeDatas[static_cast<std::size_t>(upgradeLevel)].UpgradePrice);
        } else {
            engine::Log::Error("Upgradable '" + gameObject().Path() + "': starting upgradeLevel " +
                               std::to_string(upgradeLevel) + " is outside its " +
                               std::to_string(upgradeDatas.size()) + " levels");
        }
    }
    if (identifier.empty())
        engine::Log::Warning("Upgradable '" + gameObject().Path() +
                             "' has no identifier; its payments are stored under \"\"");
    pricePaid = engine::PlayerPrefs::GetInt(identifier, 0);
    paidAt_ = Prices::PaidAt(identifier);
}

void Upgradable::SetScenePrice(std::int32_t scenePrice) {
    scenePrice_ = scenePrice;
    price = Prices::Of(scenePrice);
}

void Upgradable::Start() {
    CalculateFee();
    const std::int32_t stored = pricePaid;
    SaveRecall = true;
    if (stored >= 1) {
        // Revenue is rebuilt by this replay and by the tiles it shows, over the next frames.
        if (Avatar* avatar = Port<Avatar>::Get()) avatar->HoldIncomeWhileRestoring();
        if (paidAt_ != Prices::Multiplier())
            ReplayConverted(stored);
        else
            ReplayStored(stored);
    }
    SaveRecall = false;
}

void Upgradable::ReplayStored(std::int32_t stored) {
    // Each PayFee can finish a level and move on to the next level's fee, so the fee is read
    // after the call; the loop ends once the replayed fees cover the stored total.
    std::int64_t replayed = 0;
    std::int64_t sent = 0;  // the fees the steps took: what paying this far stores
    while (fee > 0) {
        const std::uint64_t stepsBefore = stepsSent_;
        const std::int32_t stepFee = fee;
        PayFee();
        if (stepsSent_ == stepsBefore) {
            // No step was taken: the object is complete, or (a locked tile zone) takes no
            // payments yet and replays again once it does. A total above what completing
            // takes comes from older content or an edited store; it is kept as stored.
            if (sendAmount <= 0 && stored > sent) WarnAboveComplete(stored, sent);
            break;
        }
        sent += stepFee;
        replayed += fee;
        if (replayed >= stored) break;
    }
    pricePaid = stored;
}

void Upgradable::ReplayConverted(std::int32_t stored) {
    const double was = paidAt_;
    std::int64_t left = stored;  // of the old total, not replayed yet (cash at the old prices)
    std::int64_t sent = 0;       // the fees sent at the prices in force: the converted total
    bool stuck = false;
    // A level costs every fee its steps send, which is more than its price when the fee does
    // not divide it: that is what paying it stored.
    const auto cost = [](std::int32_t levelPrice) {
        const std::int32_t levelFee = FeeOf(levelPrice);
        return levelFee > 0 ? (std::int64_t{levelPrice} + levelFee - 1) / levelFee * levelFee : 0;
    };
    while (left > 0 && fee > 0 && sendAmount > 0 && !stuck) {
        const std::int32_t oldPrice = Prices::Of(scenePrice_, was);
        const bool completed = left >= cost(oldPrice);
        const std::int64_t steps = completed ? (std::int64_t{sendAmount} + fee - 1) / fee
                                             : Prices::StepsOfShare(left, oldPrice, price, fee);
        for (std::int64_t i = 0; i < steps; ++i) {
            const std::uint64_t stepsBefore = stepsSent_;
            const std::int32_t stepFee = fee;
            PayFee();
            if (stepsSent_ == stepsBefore) {
                stuck = true;
                break;
            }
            sent += stepFee;
        }
        left = completed ? left - cost(oldPrice) : 0;
    }
    // A locked tile zone takes no payment yet: its total converts once it opens and replays.
    if (stuck && sent == 0) return;
    if (left > 0) WarnAboveComplete(stored, stored - left);
    // What is above completing has no price to convert by: it is kept as it was.
    pricePaid = static_cast<std::int32_t>(
        std::min<std::int64_t>(sent + left, std::numeric_limits<std::int32_t>::max()));
    paidAt_ = Prices::Multiplier();
    engine::Log::Info("Upgradable '" + gameObject().Path() + "': the " + std::to_string(stored) +
                      " paid under \"" + identifier + "\" at prices times " + Prices::Text(was) + " is " +
                      std::to_string(pricePaid) + " at prices times " + Prices::Text(paidAt_));
    engine::PlayerPrefs::SetInt(identifier, pricePaid);
    Prices::KeepPaidAt(identifier, paidAt_);
}

void Upgradable::WarnAboveComplete(std::int32_t stored, std::int64_t completing) {
    engine::Log::Warning("Upgradable '" + gameObject().Path() + "': the stored total " +
                         std::to_string(stored) + " under \"" + identifier + "\" is above the " +
                         std::to_string(completing) +
                         " that completes it; the rest is not replayed and the stored value is kept");
}

std::int32_t Upgradable::FeeOf(std::int32_t price) {
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(price) / static_cast<float>(kSteps)));
}

void Upgradable::CalculateFee() {
    fee = FeeOf(price);
    amountDue = price;
    sendAmount = price;
    if (progressClock) {
        progressClock->UpdatePriceText(price);
        progressClock->UpdateUnlockLabel(upgradeDatas.size() >= 2 && upgradeLevel != 0);
    }
}

std::int32_t Upgradable::PayFee() {
    if (!enabled()) return 0;
    if (sendAmount <= 0) {
        sendAmount = 0;
        return 0;
    }
    sendAmount -= fee;
    ++stepsSent_;
    // What the payer is charged is decided by this step alone: a level-up further down the
    // chain already sets the next level's amounts, which must not leak into this charge.
    const std::int32_t charged = std::min(sendAmount, fee);
    if (!SaveRecall) {
        pricePaid = SaturatingAdd(pricePaid, fee);
        engine::PlayerPrefs::SetInt(identifier, pricePaid);
        if (paidAt_ != Prices::Multiplier()) {
            // An untouched total (nothing to convert at the start) is now paid at these prices.
            paidAt_ = Prices::Multiplier();
            Prices::KeepPaidAt(identifier, paidAt_);
        }
        ShowMoney();
    } else {
        ConfirmPay();
    }
    return charged;
}

void Upgradable::onProgress() {}

void Upgradable::FreeUpgrade() {
    for (int i = 0; i < kSteps; ++i) PayFee();
    ForEachLive(rewardedParticles, [](engine::ParticleSystem& p) { p.Play(); });
}

void Upgradable::ShowMoney() {
    ConfirmPay();
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->LightImpact();

    engine::Transform* target = nullptr;
    if (hearthLock)
        target = &hearthLock->transform();
    else if (fee > 1)
        target = &transform();  // a fee of 1 flies no cash
    GameManager* manager = GameManager::Instance.get();
    Avatar* avatar = Port<Avatar>::Get();
    if (target == nullptr || manager == nullptr || avatar == nullptr || !manager->collectableMoney) return;
    engine::GameObject* cash = engine::Instantiate(*manager->collectableMoney,
                                                   avatar->AvatarTransform().position() + kCashAbovePlayer,
                                                   engine::Quat::Identity());
    if (auto* item = cash->GetComponent<Collectable>()) item->StartFlight(*target);
}

void Upgradable::ConfirmPay() {
    amountDue -= fee;
    if (amountDue <= 0) {
        amountDue = 0;
        LevelUp();
    } else {
        onProgress();
    }
    // After LevelUp: a finished level shows the next price, or 0 while the lock opens.
    if (progressClock) progressClock->UpdatePriceText(amountDue);
}

void Upgradable::LevelUp() {
    const auto levels = static_cast<std::int32_t>(upgradeDatas.size());
    if (SaveRecall) {
        if (hearthLock) engine::Destroy(hearthLock.get());
        hearthLock.Reset();
    } else if (hearthLock) {
        engine::GameObject& lock = *hearthLock;
        auto* animator = lock.GetComponent<engine::Animator>();
        if (animator == nullptr) animator = lock.GetComponentInChildren<engine::Animator>(true);
        if (animator != nullptr) animator->SetTrigger("Unlock");
        hearthLock.Reset();  // its animation takes the ornament away
        if (upgradeLevel + 1 >= levels && progressClock) progressClock->gameObject().SetActive(false);
        Invoke("LevelUp", kLockOpenDelay);
        return;
    }

    if (upgradeLevel < 0 || upgradeLevel >= levels) {
        engine::Log::Error("Upgradable '" + gameObject().Path() + "': level-up at level " +
                           std::to_string(upgradeLevel) + " of " + std::to_string(levels) +
                           "; an object needs a level record per level");
        return;
    }
    upgradeDatas[static_cast<std::size_t>(upgradeLevel)].OnUpgrade();
    ++upgradeLevel;

    Avatar* avatar = Port<Avatar>::Get();
    if (!SaveRecall) {
        if (HapticManager* haptics = HapticManager::Instance.get()) haptics->HeavyImpact();
        ForEachLive(upgradeParticles, [](engine::ParticleSystem& p) { p.Play(); });
        if (avatar != nullptr) {
            // Holds further payments until the avatar steps away (the player's gating).
            avatar->HoldPayments(true);
            avatar->SetInteract(false);
        }
    }
    if (raisesRevenue && avatar != nullptr)
        avatar->SetRevenue(SaturatingAdd(avatar->Revenue(), RevenueIncrease(scenePrice_)));

    if (upgradeLevel < levels) {
        SetScenePrice(upgradeDatas[static_cast<std::size_t>(upgradeLevel)].UpgradePrice);
        CalculateFee();
        RemoteData::SendEvent("resource_" + identifier + "_upgraded",
                              {"level", std::to_string(upgradeLevel)});
    } else {
        // The burst just played outlives the object's last level where it stands, and removes
        // itself once it and its sparks are done (the linger below only takes its own system).
        ForEachLive(upgradeParticles, [](engine::ParticleSystem& p) { p.Detach(); });
        RemoteData::SendEvent("resource_" + identifier + (levels < 2 ? "_unlocked" : "_completed"));
        LevelsUpgraded();
    }
    if (bakeNavMeshOnUpdate) Invoke("UpdateNavMesh", kNavMeshUpdateDelay);
}

void Upgradable::LevelsUpgraded() {
    if (progressClock) progressClock->gameObject().SetActive(false);
    ForEachLive(upgradeParticles, [](engine::ParticleSystem& p) { engine::Destroy(&p, kParticleLinger); });
    if (InstatiateAIOnUpdate) SpawnCustomer();
}

void Upgradable::UpdateNavMesh() {
    GameManager::UpdateNavMeshRequest();
}

void Upgradable::SpawnCustomer() {
    // The customer spawner sits beside this layer and is reached through its port.
    if (CustomerSpawner* spawner = Port<CustomerSpawner>::Get()) {
        spawner->SpawnCustomer();
        return;
    }
    engine::Log::Warning("Upgradable '" + gameObject().Path() + "': no live AISpawner to spawn a customer");
}

}  // namespace game
