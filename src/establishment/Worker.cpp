/*
 * Keeps a performer's current level, and with it the price for sale, the body on show and the
 * income added. Awake() checks the starting level and sets the first price; Start() shows that
 * level, then lets the base class replay stored payments, which come back in through LevelUp().
 * LevelUp() and ExternalUpgrade() both advance workerLevel, add income and swap the body, but
 * LevelUp() goes on through ShowWorkerLevel() to price the next level. They share
 * dontShowPopupPanel, a one-time mute that FreeUpgrade() sets and the next level shown clears.
 */
#include "establishment/Worker.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/AssetDatabase.h"
#include "establishment/ProgressClock.h"
#include "establishment/WorkerScreen.h"
#include "game/Avatar.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "game/Port.h"
#include "game/ScreenState.h"
#include "money/Collectable.h"
#include "services/game/RemoteData.h"

namespace game {

namespace {

constexpr int kEarnedBanknotes = 3;

}  // namespace

// The divisor grows with the price band and the division drops the remainder: 1999 / 4 gives 499,
// while 2000 falls in the next band and gives 2000 / 8 = 250. Both callers here pass the price
// before the multiplier, so the income does not follow the multiplier.
std::int32_t Worker::WorkerRevenueIncrease(std::int32_t price) {
    std::int32_t divisor = price < 2000    ? 4
                           : price < 5000  ? 8
                           : price < 10000 ? 12
                           : price < 18000 ? 16
                           : price < 27000 ? 20
                                           : 24;
    return price / divisor;
}

void Worker::Describe(engine::ComponentType& t) {
    t.Method("EarnMoney", &Worker::EarnMoney);
    // An upgrade record reaches its listed workers through this registered name, so changing the
    // string would cut them off from their stage's level-ups.
    t.Method("ExternalUpgrade", &Worker::ExternalUpgrade);
    t.Method("ShowWorkerLevel", &Worker::ShowWorkerLevel);
}

void Worker::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "workerData", workerData);
    engine::Field(v, "externalUpgrader", externalUpgrader);
    engine::Field(v, "workerLevel", workerLevel);
    engine::Field(v, "GraphicParent", GraphicParent);
    engine::Field(v, "overrideAnimator", overrideAnimator);
    engine::Field(v, "interactionSpots", interactionSpots);
    engine::State(v, "animator", animator);
    engine::State(v, "emptySpots", emptySpots);
    engine::State(v, "dontShowPopupPanel", dontShowPopupPanel);
}

// A count of 0 makes IsTopLevel() true (0 + 1 >= 0), so code that indexes Levels has to test for
// an empty list separately.
std::int32_t Worker::LevelCount() const {
    return workerData ? static_cast<std::int32_t>(workerData->Levels.size()) : 0;
}

const LevelData* Worker::CurrentLevel() const {
    if (!workerData || workerLevel < 0 || workerLevel >= LevelCount()) return nullptr;
    return &workerData->Levels[static_cast<std::size_t>(workerLevel)];
}

void Worker::Awake() {
    Upgradable::Awake();
    const std::int32_t levels = LevelCount();
    if (levels == 0) {
        engine::Log::Error("Worker '" + gameObject().Path() +
                           "' has no worker levels (workerData); it cannot be paid");
        return;
    }
    if (workerLevel < 0 || workerLevel >= levels) {
        engine::Log::Error("Worker '" + gameObject().Path() + "': starting workerLevel " +
                           std::to_string(workerLevel) + " is outside its " + std::to_string(levels) +
                           " levels; starting at 0");
        // ShowWorkerLevel() indexes Levels from workerLevel without a lower bound check, so the
        // value has to be in range before Start() runs.
        workerLevel = 0;
    }
    // An entry's price is the cost of reaching it, so the level for sale is the one after the
    // current. With 4 levels, a start at 1 sells entry 2, and a start at 3 is clamped from 4 back
    // to 3.
    const std::int32_t next = levels > 1 ? std::min(workerLevel + 1, levels - 1) : workerLevel;
    SetScenePrice(workerData->Levels[static_cast<std::size_t>(next)].LevelPrice);
}

void Worker::Start() {
    if (GameManager* manager = GameManager::Instance.get()) manager->workers.emplace_back(this);
    emptySpots.clear();
    for (std::size_t i = 0; i < interactionSpots.size(); ++i)
        emptySpots.push_back(static_cast<std::int32_t>(i));
    // Has to come before the base Start(): a replayed LevelUp() works out its income from the
    // scene price that this call sets for the level being paid.
    ShowWorkerLevel();
    Upgradable::Start();
    if (progressClock) progressClock->UpdateUnlockLabel(LevelCount() > 1);
}

void Worker::HoldPlayer(bool stop) {
    if (Avatar* avatar = Port<Avatar>::Get()) avatar->HoldPayments(stop);
}

void Worker::ShowBody() {
    if (engine::Transform* parent = GraphicParent.get()) {
        // Bodies of earlier levels shown this frame are still children: they go too.
        std::vector<engine::Transform*> old = parent->children();
        // The loop walks a copy of the child list, so destroying a child cannot change the list
        // under it.
        for (engine::Transform* child : old) engine::Destroy(&child->gameObject());
    }
    // Cleared ahead of the early returns below, so EarnMoney() is not left with the animator of a
    // body that was just destroyed.
    animator.Reset();
    const LevelData* level = CurrentLevel();
    if (level == nullptr) return;
    const engine::GameObject* body = level->LevelObject.get();
    if (body == nullptr) {
        engine::Log::Warning("Worker '" + gameObject().Path() + "': level " + std::to_string(workerLevel) +
                             " has no body");
        return;
    }
    engine::GameObject* instance = engine::Instantiate(*body, GraphicParent.get());
    auto* found = instance->GetComponent<engine::Animator>();
    if (found == nullptr) found = instance->GetComponentInChildren<engine::Animator>(true);
    if (found == nullptr) return;
    animator = found;
    if (!overrideAnimator.empty()) {
        // A missing asset, or one of another kind, leaves the body without a controller.
        found->SetController(engine::AssetDatabase::Load<engine::AnimatorController>(overrideAnimator));
    }
}

void Worker::OfferFreeLevel() {
    const LevelData* level = CurrentLevel();
    // Leaves before the key is stored, so a level that is given a portrait later can still make
    // its offer.
    if (level == nullptr || level->LevelImage.empty()) return;
    // Identifier "Dancer" at level 2 gives "DancerLevel2". The stored key also stops the replay at
    // later starts from offering that level again.
    const std::string key = identifier + "Level" + std::to_string(workerLevel);
    if (engine::PlayerPrefs::HasKey(key)) return;
    if (!ScreenState::isPopupActive && !dontShowPopupPanel) {
        if (WorkerScreen* screen = Port<WorkerScreen>::Get()) {
            // Before the next level's price is set: after a level-up it is the price just paid.
            const std::int32_t shownPrice = externalUpgrader ? externalUpgrader->price : price;
            screen->ShowFreeLevelPopup(*this, level->LevelImage, level->LevelName, workerLevel, shownPrice,
                                       IsTopLevel());
        }
    }
    // The level has had its one chance, whether or not the offer could show.
    engine::PlayerPrefs::SetInt(key, 1);
}

void Worker::ShowWorkerLevel() {
    if (LevelCount() == 0) return;
    // LevelUp() puts the hold on before it calls this function, so at the top level the
    // ResumePayments() here has the last word.
    if (IsTopLevel()) {
        if (progressClock) progressClock->gameObject().SetActive(false);
        if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(false);
        if (Avatar* avatar = Port<Avatar>::Get()) avatar->ResumePayments();
    }
    ShowBody();
    OfferFreeLevel();
    if (!IsTopLevel()) {
        // Below the top level workerLevel + 1 is a valid index: with 4 levels, level 2 reads entry
        // 3, and level 3 counts as top and skips this block.
        SetScenePrice(workerData->Levels[static_cast<std::size_t>(workerLevel) + 1].LevelPrice);
        amountDue = sendAmount = price;
        // The fee is rounded up so that 25 of them cover the price: 1010 gives 41, and 25 * 41 =
        // 1025.
        fee = FeeOf(price);
    }
    dontShowPopupPanel = false;
}

void Worker::LevelUp() {
    if (LevelCount() == 0) return;
    if (!SaveRecall) {
        // Sent before workerLevel moves, hence the + 1: going from level 1 to 2 reports "2".
        RemoteData::SendEvent("resource_" + identifier + "_upgraded",
                              {"level", std::to_string(workerLevel + 1)});
        for (const auto& p : upgradeParticles)
            if (p) p->Play();
        HoldPlayer(true);
    }
    // Must run before ShowWorkerLevel(), which replaces the scene price just paid with that of the
    // next level.
    if (Avatar* avatar = Port<Avatar>::Get())
        avatar->SetRevenue(SaturatingAdd(avatar->Revenue(), WorkerRevenueIncrease(scenePrice())));
    if (!IsTopLevel()) ++workerLevel;
    ShowWorkerLevel();
}

void Worker::ExternalUpgrade() {
    if (LevelCount() == 0) return;
    if (!IsTopLevel()) ++workerLevel;
    // The stage's payment moved the avatar's focus here, also while restoring.
    HoldPlayer(true);
    // The income follows the level reached. This worker's own price is not refreshed by a
    // stage's payments, and a restore replays them in another order than they were made, so
    // income taken from it depended on when the game had last been started.
    const std::int32_t reachedPrice = workerData->Levels[static_cast<std::size_t>(workerLevel)].LevelPrice;
    if (Avatar* avatar = Port<Avatar>::Get())
        avatar->SetRevenue(SaturatingAdd(avatar->Revenue(), WorkerRevenueIncrease(reachedPrice)));
    // Calls the two display steps directly instead of ShowWorkerLevel(), so this worker's own
    // price, amounts due, progress clock and collider stay as they are.
    ShowBody();
    OfferFreeLevel();
    dontShowPopupPanel = false;
}

void Worker::FreeUpgrade() {
    // Set before any fee is sent, so the level this payment reaches opens no further offer.
    dontShowPopupPanel = true;
    // For a worker raised by another object the fees go to that object, whose level-up then raises
    // this worker through ExternalUpgrade().
    Upgradable* payee = externalUpgrader ? externalUpgrader.get() : this;
    for (int i = 0; i < kSteps; ++i) payee->PayFee();
    for (const auto& p : rewardedParticles)
        if (p) p->Play();
    if (GameManager* manager = GameManager::Instance.get()) manager->gameState = true;
}

void Worker::EarnMoney() {
    const LevelData* level = CurrentLevel();
    if (engine::Animator* anim = animator.get(); anim != nullptr && level != nullptr)
        anim->Play(level->interactionAnimation.name, 0, 0);
    const engine::GameObject& shown = animator ? animator->gameObject() : gameObject();
    const auto* renderer = shown.GetComponentInChildren<engine::Renderer>();
    // The animation has already been started by now; an off-screen body only skips the thrown
    // cash.
    if (renderer == nullptr || !renderer->isVisible()) return;
    GameManager* manager = GameManager::Instance.get();
    if (manager == nullptr) return;
    // Decorative: the worker's income reaches the player through Revenue only.
    StartCoroutine(Collectable::InstantiateCollectable(kEarnedBanknotes, transform().position(),
                                                       manager->collectableMoney, nullptr));
}

}  // namespace game
