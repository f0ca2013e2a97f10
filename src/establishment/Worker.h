#pragma once
// A performer: an upgradable object whose levels come from a WorkerData asset instead of the
// level records. Each level swaps the body under GraphicParent, raises Revenue (by the worker
// table, not the furniture one) and, the first time a level with a portrait shows, opens the
// free-level offer once; its rewarded video pays the next level through FreeUpgrade.
//
// A worker can be raised by another object instead (`externalUpgrader`, e.g. its stage), whose
// level record lists it: that object's level-up calls ExternalUpgrade().
//
// Customers read `interactionSpots`, `emptySpots` (indices of free spots; they take and give
// back entries), `workerData`, `workerLevel`, `price` and the current level's
// `interactionAnimation` (CurrentLevel()), and call EarnMoney() when they reach a spot.
//
// The scene object needs a trigger collider and the tag "Worker" to be paid; the collider is
// disabled once the top level is reached.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Asset.h"
#include "engine/core/Transform.h"
#include "establishment/Upgradable.h"
#include "establishment/WorkerData.h"

namespace game {

class Worker : public Upgradable {
    MANSION_COMPONENT(Worker, Upgradable)

public:
    // Revenue added when a worker level of this price is paid.
    static std::int32_t WorkerRevenueIncrease(std::int32_t price);

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void LevelUp() override;
    void FreeUpgrade() override;

    void EarnMoney();
    void ExternalUpgrade();
    void ShowWorkerLevel();

    // Number of levels of the asset (0 without one) and the current level's record (nullptr
    // without an asset).
    std::int32_t LevelCount() const;
    const LevelData* CurrentLevel() const;
    bool IsTopLevel() const { return workerLevel + 1 >= LevelCount(); }

    // Set in the scene.
    engine::AssetRef<WorkerData> workerData;
    engine::Ref<Upgradable> externalUpgrader;  // none for workers paid directly
    std::int32_t workerLevel = 0;              // index into Levels; never past the last
    engine::Ref<engine::Transform> GraphicParent;
    std::string overrideAnimator;  // animator controller asset for every body; "" none
    std::vector<engine::Ref<engine::Transform>> interactionSpots;
    // Run-time.
    engine::Ref<engine::Animator> animator;  // of the current body
    std::vector<std::int32_t> emptySpots;    // free spot indices, shared with the customers
    bool dontShowPopupPanel = false;         // the next level shown opens no offer

protected:
    // Replaces the body with the current level's and takes its animator.
    void ShowBody();
    // The current level's free-level offer, once per level and install.
    void OfferFreeLevel();
    // Holds the player's payments until the avatar steps away.
    void HoldPlayer(bool stopInteraction);
};

}  // namespace game
