// The price multiplier in force: what every level and purchase zone costs, in play and in the
// replay of what a player paid in an earlier sitting.
#include <gtest/gtest.h>

#include "SceneSupport.h"
#include "engine/ui/Text.h"
#include "establishment/PurchaseZone.h"
#include "game/Prices.h"

namespace game::testing {
namespace {

class PriceMultiplier : public PlayerScene {
protected:
    // The payer's contract, as the avatar keeps it.
    void Pay(Upgradable& u, int steps) {
        for (int i = 0; i < steps; ++i) player->SetMoney(player->Money() - u.PayFee());
    }
    // A start as the host makes it: class-wide state fresh, then the sitting's multiplier.
    void StartSitting(double multiplier) {
        engine::Engine::Get().Reset();
        host::ResetClassState();
        Prices::SetMultiplier(multiplier);
        BuildScene();
        stage = Pad("stage", {100, 1000}, {0, 0, 0});
        engine::GameObject* o = engine::GameObject::Create("PianoZone", &level->transform());
        piano = engine::GameObject::Create("Piano", &level->transform());
        piano->SetActive(false);
        auto* label = engine::GameObject::Create("Price", &o->transform())->AddComponent<engine::Text>();
        zone = AddConfigured<PurchaseZone>(*o, [&](PurchaseZone& z) {
            z.identifier = "piano_zone";
            z.textMesh = label;
            z.itemToPurchase = piano;
            z.price = 250;
        });
        Start();
    }
    Upgradable* stage = nullptr;
    PurchaseZone* zone = nullptr;
    engine::GameObject* piano = nullptr;
};

TEST_F(PriceMultiplier, EachLevelAndZoneCostsItsScenePriceTimesTheMultiplierAndAddsTheSameIncome) {
    struct Case {
        double multiplier;
        std::int32_t level1, level2, zone;
    };
    const Case cases[] = {{1, 100, 1000, 250}, {2, 200, 2000, 500}, {0.5, 50, 500, 125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        engine::PlayerPrefs::DeleteAll();
        StartSitting(c.multiplier);
        EXPECT_EQ(stage->price, c.level1);
        Pay(*stage, Upgradable::kSteps);
        EXPECT_EQ(stage->upgradeLevel, 1);
        const std::int32_t fee = (c.level1 + Upgradable::kSteps - 1) / Upgradable::kSteps;
        // The confirming step charges what is left after the others: nothing for a round price.
        EXPECT_EQ(player->Money(), 3000 - (Upgradable::kSteps - 1) * fee);
        EXPECT_EQ(player->Revenue(), 120 + Upgradable::RevenueIncrease(100))
            << "the income of the scene price";
        EXPECT_EQ(stage->price, c.level2);
        EXPECT_EQ(stage->fee, (c.level2 + Upgradable::kSteps - 1) / Upgradable::kSteps);

        EXPECT_EQ(zone->price, c.zone);
        for (int i = 0; i < 200 && zone->gameObject().activeSelf(); ++i) zone->PayFee();
        const std::int32_t zoneFee = (c.zone + 99) / 100;
        EXPECT_EQ(zone->fee, zoneFee);
        EXPECT_GE(engine::PlayerPrefs::GetInt("piano_zone"), c.zone) << "the whole price is stored";
        EXPECT_LT(engine::PlayerPrefs::GetInt("piano_zone"), c.zone + zoneFee);
        EXPECT_TRUE(piano->activeSelf());
    }
}

TEST_F(PriceMultiplier, ARestartReplaysTheStoredTotalsAtTheDoubledPrices) {
    StartSitting(2);
    Pay(*stage, Upgradable::kSteps + 3);          // level 1 (200), then three steps of 80 into level 2
    for (int i = 0; i < 40; ++i) zone->PayFee();  // 40 of the zone's 100 steps of 5
    ASSERT_EQ(engine::PlayerPrefs::GetInt("stage"), 200 + 3 * 80);
    ASSERT_EQ(engine::PlayerPrefs::GetInt("piano_zone"), 200);
    const std::int32_t revenue = player->Revenue();

    StartSitting(2);
    EXPECT_EQ(stage->upgradeLevel, 1) << "no level more than was paid for";
    EXPECT_EQ(stage->price, 2000);
    EXPECT_EQ(stage->amountDue, 2000 - 3 * 80);
    EXPECT_EQ(stage->sendAmount, 2000 - 3 * 80);
    EXPECT_EQ(player->Revenue(), revenue);
    EXPECT_EQ(zone->price, 500 - 200);
    EXPECT_FALSE(piano->activeSelf());

    // The same totals at the scene's prices buy more: the multiplier must be the one played.
    StartSitting(1);
    EXPECT_EQ(stage->upgradeLevel, 1);
    EXPECT_LT(2 * stage->amountDue, 2000 - 3 * 80) << "a larger share of level 2 reads as paid";
    EXPECT_EQ(zone->price, 250 - 200);
}

}  // namespace
}  // namespace game::testing
