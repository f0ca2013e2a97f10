/*
 * Pins down the arithmetic and side effects of paying for an upgradable object, without a player
 * in the scene. Tables give the fee, the number of steps and the charges for single prices, and
 * the income each price adds. The remaining tests call PayFee or FreeUpgrade by hand and watch the
 * level, the stored total, the clock's captions and the scene changes. Two totals run side by side
 * and differ: what the payer is charged, and pricePaid, which is also written to PlayerPrefs under
 * the object's identifier.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "EstablishmentTestSupport.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "establishment/ProgressClock.h"
#include "establishment/Upgradable.h"

namespace game::testing {
namespace {

// ---- fees and charges per price ----

struct ChargeCase {
    std::int32_t price;
    // One twenty-fifth of the price, rounded up: 100 gives 4, while 101 gives 4.04 and so 5.
    std::int32_t fee;
    int steps;              // PayFee calls until the level completes
    std::int32_t charged;   // what the payer is charged over all of them
    std::int32_t lastStep;  // the charge of the completing step
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the case in its
// output; without it the struct would be printed as raw bytes.
void PrintTo(const ChargeCase& c, std::ostream* os) {
    *os << "price " << c.price;
}

// EngineTest already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class FeesAndCharges : public EngineTest, public ::testing::WithParamInterface<ChargeCase> {};

// Each call returns what is left after the step, capped at the fee. For 101 with fee 5, nineteen
// steps return 5 and leave 6, the twentieth leaves and returns 1, and the last leaves -4 and
// returns that as money back. The sum is 95 + 1 - 4 = 92, while the stored total is 21 × 5 = 105.
TEST_P(FeesAndCharges, OneLevelTakesItsStepsAndChargesTheRemainderCappedAtTheFee) {
    const ChargeCase& c = GetParam();
    Upgradable* u = MakeUpgradable("table_object", {c.price});
    Frames(1);
    ASSERT_EQ(u->fee, c.fee);

    // The cap of 200 calls ends the loop if the level never completes, so the test fails on the
    // step count instead of hanging.
    std::vector<std::int32_t> charges;
    while (u->upgradeLevel == 0 && charges.size() < 200) charges.push_back(u->PayFee());

    ASSERT_EQ(static_cast<int>(charges.size()), c.steps);
    EXPECT_EQ(std::accumulate(charges.begin(), charges.end(), 0), c.charged);
    EXPECT_EQ(charges.back(), c.lastStep);
    EXPECT_EQ(u->amountDue, 0);
    // The stored total always grows by whole fees, whatever the payer was charged.
    EXPECT_EQ(u->pricePaid, c.fee * c.steps);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("table_object"), c.fee * c.steps);
    // Completed: nothing more is taken.
    EXPECT_EQ(u->PayFee(), 0);
    EXPECT_EQ(u->pricePaid, c.fee * c.steps);
}

INSTANTIATE_TEST_SUITE_P(Table, FeesAndCharges,
                         ::testing::Values(ChargeCase{100, 4, 25, 96, 0},   // 4 × 24, then nothing
                                           ChargeCase{110, 5, 22, 105, 0},  // 5 × 21, then nothing
                                           ChargeCase{101, 5, 21, 92, -4},  // 5 × 19, 1, then 4 back
                                           ChargeCase{99, 4, 25, 94, -1},   // 4 × 23, 3, then 1 back
                                           ChargeCase{68, 3, 23, 64, -1},   // 3 × 21, 2, then 1 back
                                           ChargeCase{60, 3, 20, 57, 0},
                                           ChargeCase{24, 1, 24, 23, 0},  // ceil(0.96) = 1
                                           ChargeCase{1, 1, 1, 0, 0}, ChargeCase{2500, 100, 25, 2400, 0}));

class Payments : public EngineTest {};

// The fee of a zero price is zero, so repeated calls change neither the level nor the stored
// total.
TEST_F(Payments, APriceOfZeroCanNeverBeCompletedByPayments) {
    Upgradable* u = MakeUpgradable("free_object", {0});
    Frames(1);
    EXPECT_EQ(u->fee, 0);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(u->PayFee(), 0);
    EXPECT_EQ(u->upgradeLevel, 0);
    EXPECT_EQ(u->pricePaid, 0);
}

TEST_F(Payments, ADisabledObjectTakesNothing) {
    Upgradable* u = MakeUpgradable("disabled_object", {100});
    Frames(1);
    u->SetEnabled(false);
    EXPECT_EQ(u->PayFee(), 0);
    EXPECT_EQ(u->sendAmount, 100);
    EXPECT_EQ(u->pricePaid, 0);
}

// The 25th call both finishes the first level and switches price and fee to the second. It must
// return 0, the remainder of the 100, and not 40, the fee that is in place once it returns.
TEST_F(Payments, TheLevelCompletingStepChargesItsOwnRemainderNotTheNextLevelsFee) {
    Upgradable* u = MakeUpgradable("two_levels", {100, 1000});
    Frames(1);
    std::int32_t charged = 0;
    for (int i = 0; i < 25; ++i) charged += u->PayFee();
    EXPECT_EQ(charged, 96);
    EXPECT_EQ(u->upgradeLevel, 1);
    EXPECT_EQ(u->price, 1000);
    EXPECT_EQ(u->fee, 40);
    EXPECT_EQ(u->PayFee(), 40);
    EXPECT_EQ(u->sendAmount, 960);
}

// ---- income per level ----

struct IncomeCase {
    std::int32_t price;
    std::int32_t increase;
};

class IncomePerLevel : public ::testing::TestWithParam<IncomeCase> {};

// The rows fit integer division by 3 below 2000, by 6 from 2000, 9 from 5000, 12 from 10000, 18
// from 18000 and 24 from 27000. Income can therefore drop at a band's edge: 1999 gives 666 but
// 2000 gives 333.
TEST_P(IncomePerLevel, DividesThePriceByItsBand) {
    EXPECT_EQ(Upgradable::RevenueIncrease(GetParam().price), GetParam().increase);
}

INSTANTIATE_TEST_SUITE_P(Table, IncomePerLevel,
                         ::testing::Values(IncomeCase{60, 20}, IncomeCase{100, 33}, IncomeCase{1999, 666},
                                           IncomeCase{2000, 333}, IncomeCase{3000, 500},
                                           IncomeCase{4999, 833}, IncomeCase{5000, 555},
                                           IncomeCase{9999, 1111}, IncomeCase{10000, 833},
                                           IncomeCase{17999, 1499}, IncomeCase{18000, 1000},
                                           IncomeCase{26999, 1499}, IncomeCase{27000, 1125},
                                           IncomeCase{100000, 4166}));

// ---- captions, scene changes, free upgrade ----

class Chain : public EngineTest {
protected:
    // Pays until the level number changes, so it also works on a level that is already partly
    // paid. The cap of 100 calls leaves ample room for the usual 25 steps and stops a level that
    // cannot complete.
    static void PayLevel(Upgradable& u) {
        int level = u.upgradeLevel;
        for (int i = 0; i < 100 && u.upgradeLevel == level; ++i) u.PayFee();
    }
};

TEST_F(Chain, AThreeLevelClockReadsUnlockThenUpgradeAndHidesWhenDone) {
    engine::GameObject* root = engine::GameObject::Create("Bar");
    ProgressClock* clock = MakeClock(root->transform());
    auto* u = AddConfigured<Upgradable>(*root, [&](Upgradable& x) {
        x.identifier = "bar_counter";
        x.upgradeDatas = Levels({100, 250, 1000});
        x.progressClock = clock;
    });
    Frames(1);
    EXPECT_EQ(clock->unlockLabel->text(), "Unlock");
    EXPECT_EQ(clock->priceText->text(), "100");
    u->PayFee();
    // The clock shows the amount still to pay, 100 - 4, and not the level's full price.
    EXPECT_EQ(clock->priceText->text(), "96");

    PayLevel(*u);
    EXPECT_EQ(clock->unlockLabel->text(), "Upgrade");
    EXPECT_EQ(clock->priceText->text(), "250");  // the next level's price, once the level is done
    PayLevel(*u);
    EXPECT_EQ(clock->priceText->text(), "1.00k");
    EXPECT_TRUE(clock->gameObject().activeSelf());
    PayLevel(*u);
    EXPECT_EQ(u->upgradeLevel, 3);
    EXPECT_FALSE(clock->gameObject().activeSelf());
}

TEST_F(Chain, ASingleLevelObjectKeepsTheUnlockCaption) {
    engine::GameObject* root = engine::GameObject::Create("Lamp");
    ProgressClock* clock = MakeClock(root->transform());
    AddConfigured<Upgradable>(*root, [&](Upgradable& x) {
        x.identifier = "lamp";
        x.upgradeDatas = Levels({60});
        x.upgradeLevel = 0;
        x.progressClock = clock;
    });
    Frames(1);
    EXPECT_EQ(clock->unlockLabel->text(), "Unlock");
    clock->UpdateUnlockLabel(true);
    EXPECT_EQ(clock->unlockLabel->text(), "Upgrade");
    clock->UpdateUnlockLabel(false);
    EXPECT_EQ(clock->unlockLabel->text(), "Unlock");
}

TEST_F(Chain, ALevelAppliesMaterialsMeshesCollidersAndObjects) {
    auto velvet = std::make_shared<engine::Material>();
    auto plain = std::make_shared<engine::Material>();
    engine::AssetRef<engine::Material> velvetRef, plainRef;
    velvetRef.SetAsset(velvet);
    plainRef.SetAsset(plain);

    engine::GameObject* root = engine::GameObject::Create("Sofa");
    auto* body = engine::GameObject::Create("Body", &root->transform())->AddComponent<engine::MeshRenderer>();
    body->SetMaterials({plainRef, plainRef});
    auto* oldShape =
        engine::GameObject::Create("Old", &root->transform())->AddComponent<engine::MeshRenderer>();
    auto* newShape =
        engine::GameObject::Create("New", &root->transform())->AddComponent<engine::MeshRenderer>();
    // The shapes, blocker, cushions and sheet all start in the opposite state to the one asserted
    // later, so every check proves a change made by the level.
    newShape->SetEnabled(false);
    auto* blocker = root->AddComponent<engine::BoxCollider>();
    engine::GameObject* cushions = engine::GameObject::Create("Cushions", &root->transform());
    cushions->SetActive(false);
    engine::GameObject* sheet = engine::GameObject::Create("DustSheet", &root->transform());

    auto* u = AddConfigured<Upgradable>(*root, [&](Upgradable& x) {
        x.identifier = "sofa";
        x.upgradeDatas = Levels({100});
        auto& level = x.upgradeDatas[0];
        // The 1 picks the material slot: slot 0 must keep the plain material. In the mesh,
        // collider and object entries the first member is switched on and the second off, and the
        // collider entry shows that the first may be null.
        level.changeMaterialDatas.push_back({velvetRef, body, 1});
        level.changeMeshDatas.push_back({newShape, oldShape});
        level.changeColliderDatas.push_back({nullptr, blocker});
        level.changeGameobjecthDatas.push_back({cushions, sheet, false});
    });
    Frames(1);
    PayLevel(*u);

    ASSERT_EQ(body->materialCount(), 2u);
    EXPECT_EQ(body->materials()[0].get(), plain.get());
    EXPECT_EQ(body->materials()[1].get(), velvet.get());
    EXPECT_TRUE(newShape->enabled());
    EXPECT_FALSE(oldShape->enabled());
    EXPECT_FALSE(blocker->enabled());
    EXPECT_TRUE(cushions->activeSelf());
    EXPECT_FALSE(sheet->activeSelf());
}

// The figures follow from 25 steps per free upgrade. The first is 25 × 4 = 100. The payment of 16
// then leaves 384 of the 400, which takes 24 steps, and the 25th falls on the third level at its
// fee of 40, leaving 960.
TEST_F(Chain, AFreeUpgradeStoresAWholeLevelWithoutAPayer) {
    Upgradable* u = MakeUpgradable("gift", {100, 400, 1000});
    Frames(1);
    u->FreeUpgrade();
    EXPECT_EQ(u->upgradeLevel, 1);
    EXPECT_EQ(u->pricePaid, 100);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("gift"), 100);

    // Partly paid: the step left over after the level runs on into the next one.
    u->PayFee();
    u->FreeUpgrade();
    EXPECT_EQ(u->upgradeLevel, 2);
    EXPECT_EQ(u->pricePaid, 100 + 400 + 40);
    EXPECT_EQ(u->sendAmount, 960);
}

}  // namespace
}  // namespace game::testing
