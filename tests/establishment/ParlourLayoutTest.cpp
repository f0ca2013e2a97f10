/*
 * Loads the parlour layout into a test scene and checks both its data and how it plays. The
 * fixture instantiates the layout, starts the scene and gathers the hall's upgradable objects. The
 * tests then examine identifiers, prices, the zone and the gate, buy every level by calling PayFee
 * directly, and follow one banknote to its target. LoadLayout has to run first, because parlour
 * and objects are empty until then.
 */
#include <gtest/gtest.h>

#include <set>

#include "SceneSupport.h"
#include "establishment/TileUpgrade.h"
#include "establishment/GateController.h"
#include "establishment/PurchaseZone.h"
#include "money/Collectable.h"

namespace game::testing {
namespace {

class Parlour : public PlayerScene {
protected:
    // A failed ASSERT in here returns from this helper only, not from the test that called it. The
    // tests therefore check what they found, such as the size of objects, before relying on it.
    void LoadLayout() {
        BuildScene();
        std::string error;
        const engine::GameObject* layout = engine::Templates::Load("levels/parlour", error);
        ASSERT_NE(layout, nullptr) << error;
        parlour = engine::Instantiate(*layout, &level->transform());
        Start();
        Seconds(0.5);  // the scene start's rebake
        // The hall is the first level's own room; the tiles that grow from it are tested apart.
        engine::Transform* hall = parlour->transform().Find("Hall");
        ASSERT_NE(hall, nullptr);
        for (Upgradable* u : hall->gameObject().GetComponentsInChildren<Upgradable>(true))
            if (dynamic_cast<TileUpgrade*>(u) == nullptr) objects.push_back(u);
    }
    // Succeeds when the nav mesh has a point within 0.3 of p, so a position just off an edge still
    // counts as walkable.
    bool Walkable(engine::Vec3 p) const {
        engine::NavMeshHit hit;
        return engine::NavMesh::SamplePosition(p, hit, 0.3f);
    }
    engine::GameObject* parlour = nullptr;
    std::vector<Upgradable*> objects;
};

TEST_F(Parlour, HasTheFirstLevelsPieces) {
    LoadLayout();
    // Also guards objects.front() further down, which needs a non-empty list.
    ASSERT_GE(objects.size(), 6u);
    std::set<std::string> identifiers;
    int locks = 0, threeLevelClocks = 0, rebakes = 0;
    for (Upgradable* u : objects) {
        EXPECT_TRUE(identifiers.insert(u->identifier).second) << "duplicate identifier " << u->identifier;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test.
        EXPECT_EQ(u->identifier.rfind("parlour_", 0), 0u) << u->identifier;
        EXPECT_EQ(u->gameObject().tag(), "Upgradable");
        EXPECT_GT(u->fee, 0) << u->identifier;
        // Replaying a stored total is exact when no later level has a smaller fee than the first.
        for (std::size_t i = 1; i < u->upgradeDatas.size(); ++i)
            EXPECT_GT(u->upgradeDatas[i].UpgradePrice, u->upgradeDatas[i - 1].UpgradePrice) << u->identifier;
        if (u->hearthLock) ++locks;
        if (u->upgradeDatas.size() == 3 && u->progressClock) ++threeLevelClocks;
        if (u->bakeNavMeshOnUpdate) ++rebakes;
    }
    EXPECT_EQ(locks, 1);
    EXPECT_GE(threeLevelClocks, 1);
    EXPECT_GE(rebakes, 1);
    EXPECT_EQ(objects.front()->upgradeDatas.front().UpgradePrice, 60) << "the first object costs 60";

    auto zones = parlour->GetComponentsInChildren<PurchaseZone>(true);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_TRUE(zones[0]->itemToPurchase);
    EXPECT_FALSE(zones[0]->itemToPurchase->activeSelf());
    EXPECT_EQ(zones[0]->textMesh->text(), "$" + std::to_string(zones[0]->price));

    auto gates = parlour->GetComponentsInChildren<GateController>(true);
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_TRUE(gates[0]->anim);
    EXPECT_TRUE(gates[0]->tutorialHintPanel->activeSelf()) << "a first start shows the hints";
    EXPECT_TRUE(gates[0]->tutorialWayHint->activeSelf());
}

TEST_F(Parlour, BuyingEverythingShowsEveryPieceAndReshapesTheWalkableArea) {
    LoadLayout();
    Upgradable* counter = nullptr;
    for (Upgradable* u : objects)
        if (u->bakeNavMeshOnUpdate) counter = u;
    ASSERT_NE(counter, nullptr);
    // The same point is sampled before and after the purchase, so the change in the answer comes
    // from the rebake and not from a different position.
    const engine::Vec3 behindPad = counter->transform().position() + engine::Vec3{2.5f, 0, 0.5f};
    EXPECT_TRUE(Walkable(behindPad)) << "the counter's place is floor before it is bought";

    // Starts from the revenue a new player has and adds the share of each level; a level priced 60
    // adds 20.
    std::int32_t income = 120;
    for (Upgradable* u : objects) {
        for (const auto& level : u->upgradeDatas) income += Upgradable::RevenueIncrease(level.UpgradePrice);
        // One level takes many PayFee calls, so the loop watches upgradeLevel instead of counting.
        // While a lock opens, sendAmount is already used up but the level has not advanced, so
        // time must run before paying can go on.
        while (u->upgradeLevel < static_cast<std::int32_t>(u->upgradeDatas.size())) {
            if (u->sendAmount <= 0)
                Seconds(1);  // a lock is opening
            else
                player->SetMoney(player->Money() - u->PayFee());
        }
    }
    Seconds(2);
    EXPECT_EQ(player->Revenue(), income);
    for (Upgradable* u : objects) {
        engine::Transform* model = u->transform().Find("Model");
        ASSERT_NE(model, nullptr) << u->identifier;
        EXPECT_TRUE(model->gameObject().activeSelf()) << u->identifier;
        engine::Transform* ghost = u->transform().Find("Ghost");
        ASSERT_NE(ghost, nullptr) << u->identifier;
        EXPECT_FALSE(ghost->gameObject().activeSelf()) << u->identifier;
        EXPECT_FALSE(u->progressClock->gameObject().activeSelf()) << "a completed object hides its clock";
    }
    EXPECT_FALSE(Walkable(behindPad)) << "the counter is cut out after the rebake";
    EXPECT_TRUE(Walkable(counter->transform().position())) << "its pad stays reachable";
}

TEST_F(Parlour, TheCashTemplateFliesIntoTheLockWhileItIsThere) {
    LoadLayout();
    Upgradable* chandelier = nullptr;
    for (Upgradable* u : objects)
        if (u->hearthLock) chandelier = u;
    ASSERT_NE(chandelier, nullptr);
    // Copied before paying, so the final comparison does not depend on the lock still being there.
    const engine::Vec3 lock = chandelier->hearthLock->transform().position();
    chandelier->PayFee();
    auto cash = engine::Engine::Get().FindObjectsOfType<Collectable>();
    ASSERT_EQ(cash.size(), 1u);
    engine::Ref<Collectable> item = cash[0];
    EXPECT_EQ(item->gameObject().tag(), "Collectable");
    engine::Vec3 last;
    for (int i = 0; i < 90 && item; ++i) {
        // Read before the frame advances, so last keeps the final position seen while the banknote
        // existed; the frame after it may destroy the item and end the loop.
        last = item->transform().position();
        Frames(1);
    }
    EXPECT_FALSE(item);
    EXPECT_LT(engine::Distance(last, lock), 0.05f);
}

}  // namespace
}  // namespace game::testing
