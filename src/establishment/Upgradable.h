#pragma once
// The base of everything bought with cash: furniture, cash machines, tile unlock zones, workers.
//
// A level is paid in 25 steps while the avatar stands in the object's trigger. The payer calls
// PayFee() and subtracts the result from Money; PayFee sends one `fee` at once and ShowMoney /
// ConfirmPay confirm it (tiles confirm a second later); the confirming step of the last fee
// levels up: scene changes, more Revenue, an analytics event, the next level's price.
//
// Only `pricePaid` (all fees ever sent) is stored, under `identifier`. Every scene start
// replays it through the same PayFee -> ConfirmPay -> LevelUp chain with SaveRecall set
// (restore mode: no cash flies, no haptics, no particles, the player is not touched, the lock
// ornament is destroyed instead of animated), which rebuilds level, scene changes and income.
// The replay ends where the object takes no more steps (complete, or a zone still locked); a
// stored total above what completing takes is kept as stored and reported once.
//
// A total paid at another price multiplier than the one in force (Prices::PaidAt) is replayed
// level by level instead: each level it completed at its old price is completed again, the
// level it was paying gets the same share of its new price, and the total the new prices make
// of that is stored with the multiplier in force.
//
// The class runs its first frame after the player's (execution order), so the player's reset
// of Revenue to 120 comes before the replay adds the objects' shares back.
//
// Subclasses (MoneySpawner, TileUpgrade, Worker, Bartender) override the virtual operations;
// every call inside the chain goes through the virtual slot.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace game {

class ProgressClock;

class Upgradable : public engine::Component {
    MANSION_COMPONENT(Upgradable, engine::Component)

public:
    static constexpr int kSteps = 25;                   // instalments per level
    static constexpr int kExecutionOrder = 100;         // after the player's first frame
    static constexpr float kLockOpenDelay = 0.9f;       // [seconds] "LevelUp" after the lock opens
    static constexpr float kNavMeshUpdateDelay = 1.2f;  // [seconds] "UpdateNavMesh" after a level-up

    struct UpgradeData {
        struct ChangeMaterialData {
            engine::AssetRef<engine::Material> UpgradedMaterial;
            engine::Ref<engine::Renderer> UpdateMaterialOnThisMesh;
            std::int32_t RendererMaterialIndex = 0;
            void Fields(engine::FieldVisitor& v);
            void ApplyOnUpgrade();
        };
        struct ChangeMeshData {
            engine::Ref<engine::Renderer> rendererToEnable;
            engine::Ref<engine::Renderer> rendererToDisable;
            void Fields(engine::FieldVisitor& v);
            void ApplyOnUpgrade();
        };
        struct ChangeGameobjecthData {
            engine::Ref<engine::GameObject> gameobjectToEnable;
            engine::Ref<engine::GameObject> gameobjectToDisable;
            bool doScaleOnEnable = false;
            void Fields(engine::FieldVisitor& v);
            void ApplyOnUpgrade();
        };
        struct ChangeColliderData {
            engine::Ref<engine::Collider> colliderToEnable;
            engine::Ref<engine::Collider> colliderToDisable;
            void Fields(engine::FieldVisitor& v);
            void ApplyOnUpgrade();
        };

        std::int32_t UpgradePrice = 0;
        std::vector<ChangeMaterialData> changeMaterialDatas;
        std::vector<ChangeMeshData> changeMeshDatas;
        std::vector<ChangeGameobjecthData> changeGameobjecthDatas;
        std::vector<ChangeColliderData> changeColliderDatas;
        // Workers raised one level by this level; each gets ExternalUpgrade() (by name, so any
        // upgradable class that registers that operation can be listed).
        std::vector<engine::Ref<Upgradable>> workerToUpgrade;

        void Fields(engine::FieldVisitor& v);
        // Materials, meshes, colliders, objects, then workers (colliders before objects).
        void OnUpgrade();
    };

    // Revenue added when a level of this price completes (the furniture table; workers have
    // their own).
    static std::int32_t RevenueIncrease(std::int32_t price);
    // ceil(price / 25), in single precision as the game has always worked it out.
    static std::int32_t FeeOf(std::int32_t price);

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;

    // The virtual operations, in slot order.
    void Awake() override;
    void Start() override;
    virtual void CalculateFee();
    virtual std::int32_t PayFee();
    virtual void onProgress();
    virtual void FreeUpgrade();
    virtual void ShowMoney();
    virtual void ConfirmPay();
    virtual void LevelUp();
    virtual void LevelsUpgraded();

    // Set in the scene.
    engine::Ref<ProgressClock> progressClock;
    engine::Ref<engine::GameObject> hearthLock;
    std::vector<engine::Ref<engine::ParticleSystem>> upgradeParticles;
    std::vector<engine::Ref<engine::ParticleSystem>> rewardedParticles;
    bool bakeNavMeshOnUpdate = false;
    bool InstatiateAIOnUpdate = false;
    // Worked out at run time.
    std::int32_t price = 0;       // of the level being paid
    std::int32_t fee = 0;         // ceil(price / 25)
    std::int32_t amountDue = 0;   // not yet confirmed
    std::int32_t sendAmount = 0;  // not yet sent
    // Set in the scene (normally 0), then the number of completed levels.
    std::int32_t upgradeLevel = 0;
    std::string identifier;  // preference key of pricePaid; unique in the game
    std::vector<UpgradeData> upgradeDatas;
    std::int32_t pricePaid = 0;  // all fees sent, over all levels; stored
    bool SaveRecall = false;     // restore mode, during the first-frame replay

protected:
    // The level for sale costs `scenePrice` as the scene gives it, times the multiplier in
    // force (Prices); the income it adds is worked out from the scene price.
    void SetScenePrice(std::int32_t scenePrice);
    std::int32_t scenePrice() const { return scenePrice_; }

    // Cash machines earn by throwing cash, not through Revenue.
    bool raisesRevenue = true;

private:
    void UpdateNavMesh();
    void SpawnCustomer();
    // The first-frame replay of the stored total, paid at the multiplier in force, and of one
    // paid at another, which stores the converted total with the multiplier in force.
    void ReplayStored(std::int32_t stored);
    void ReplayConverted(std::int32_t stored);
    void WarnAboveComplete(std::int32_t stored, std::int64_t completing);

    // Steps PayFee has taken; the replay ends on a call that takes none.
    std::uint64_t stepsSent_ = 0;
    std::int32_t scenePrice_ = 0;  // of the level being paid, before the multiplier
    double paidAt_ = 1;            // the multiplier pricePaid was paid at
};

}  // namespace game
