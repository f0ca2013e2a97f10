// The price multiplier in force: what every level and purchase zone costs, in play and in the
// replay of what a player paid in an earlier sitting.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "SceneSupport.h"
#include "engine/ui/Text.h"
#include "establishment/PurchaseZone.h"
#include "game/Prices.h"

namespace game::testing {
namespace {

// Fixture with a two-level pad (100, then 1000) and a 250 zone that reveals a hidden piano. Each
// StartSitting rebuilds the scene, so `stage`, `zone`, `piano` and `player` must be read afresh
// afterwards. Only the preference store carries over from one sitting to the next, and the replay
// tests rest on that.
class PriceMultiplier : public PlayerScene {
protected:
    // The payer's contract, as the avatar keeps it.
    void Pay(Upgradable& u, int steps) {
        // PayFee returns the charge for one step and leaves taking it to the caller. A completed
        // object returns 0, so surplus steps cost nothing.
        for (int i = 0; i < steps; ++i) player->SetMoney(player->Money() - u.PayFee());
    }
    // A start as the host makes it: class-wide state fresh, then the sitting's multiplier.
    void StartSitting(double multiplier) {
        engine::Engine::Get().Reset();
        host::ResetClassState();
        // The multiplier has to be in force before anything is built and started: by the time
        // StartSitting returns, the pad and the zone already carry multiplied prices.
        Prices::SetMultiplier(multiplier);
        BuildScene();
        stage = Pad("stage", {100, 1000}, {0, 0, 0});
        engine::GameObject* o = engine::GameObject::Create("PianoZone", &level->transform());
        piano = engine::GameObject::Create("Piano", &level->transform());
        piano->SetActive(false);
        auto* label = engine::GameObject::Create("Price", &o->transform())->AddComponent<engine::Text>();
        // The 250 is the scene price. Once started, `zone->price` holds the multiplied amount
        // still due, for example 500 at a multiplier of 2.
        zone = AddConfigured<PurchaseZone>(*o, [&](PurchaseZone& z) {
            z.identifier = "piano_zone";
            z.textMesh = label;
            z.itemToPurchase = piano;
            z.price = 250;
        });
        // Extra objects join before Start, so they go through the same first frames as the stage
        // and the zone.
        AddObjects();
        Start();
    }
    virtual void AddObjects() {}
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
        // Without clearing the store, the second case would replay what the first one paid and
        // begin with a level already bought.
        engine::PlayerPrefs::DeleteAll();
        StartSitting(c.multiplier);
        EXPECT_EQ(stage->price, c.level1);
        Pay(*stage, Upgradable::kSteps);
        EXPECT_EQ(stage->upgradeLevel, 1);
        // A level is paid in 25 steps of its price divided by 25, rounded up. At multiplier 1 the
        // fee is 4, so 24 charged steps leave 3000 - 96 = 2904; at 2 the fee is 8 and 2808 is
        // left.
        const std::int32_t fee = (c.level1 + Upgradable::kSteps - 1) / Upgradable::kSteps;
        // The confirming step charges what is left after the others: nothing for a round price.
        EXPECT_EQ(player->Money(), 3000 - (Upgradable::kSteps - 1) * fee);
        // The income comes from the unmultiplied 100 in each case, so a dearer level earns no more
        // than a cheap one.
        EXPECT_EQ(player->Revenue(), 120 + Upgradable::RevenueIncrease(100))
            << "the income of the scene price";
        EXPECT_EQ(stage->price, c.level2);
        EXPECT_EQ(stage->fee, (c.level2 + Upgradable::kSteps - 1) / Upgradable::kSteps);

        EXPECT_EQ(zone->price, c.zone);
        // The zone hides itself once paid, which ends the loop; the cap of 200 stops a zone that
        // never completes from hanging the test.
        for (int i = 0; i < 200 && zone->gameObject().activeSelf(); ++i) zone->PayFee();
        // A zone is paid in up to 100 steps, again rounded up. 250 gives a fee of 3, and 84 steps
        // come to 252, so the stored total may pass the price by less than one fee.
        const std::int32_t zoneFee = (c.zone + 99) / 100;
        EXPECT_EQ(zone->fee, zoneFee);
        EXPECT_GE(engine::PlayerPrefs::GetInt("piano_zone"), c.zone) << "the whole price is stored";
        EXPECT_LT(engine::PlayerPrefs::GetInt("piano_zone"), c.zone + zoneFee);
        EXPECT_TRUE(piano->activeSelf());
    }
}

TEST_F(PriceMultiplier, ARestartAtTheSameMultiplierReplaysTheStoredTotalsAtItsPrices) {
    StartSitting(2);
    Pay(*stage, Upgradable::kSteps + 3);          // level 1 (200), then three steps of 80 into level 2
    for (int i = 0; i < 40; ++i) zone->PayFee();  // 40 of the zone's 100 steps of 5
    ASSERT_EQ(engine::PlayerPrefs::GetInt("stage"), 200 + 3 * 80);
    ASSERT_EQ(engine::PlayerPrefs::GetInt("piano_zone"), 200);
    // Taken before the restart, because `player` is replaced by the next sitting.
    const std::int32_t revenue = player->Revenue();

    StartSitting(2);
    EXPECT_EQ(stage->upgradeLevel, 1) << "no level more than was paid for";
    EXPECT_EQ(stage->price, 2000);
    // The pad keeps its full price of 2000 and counts down in `amountDue`, here to 1760. The zone
    // counts down `price` itself, from 500 to 300.
    EXPECT_EQ(stage->amountDue, 2000 - 3 * 80);
    EXPECT_EQ(stage->sendAmount, 2000 - 3 * 80);
    EXPECT_EQ(player->Revenue(), revenue);
    EXPECT_EQ(zone->price, 500 - 200);
    EXPECT_FALSE(piano->activeSelf());
}

// A multiplier that changes between two starts: the stored totals were cash at the old prices.
class PriceChange : public PriceMultiplier {
protected:
    // The lamp has a single level, so it can be completed. The bar's 101 does not divide evenly:
    // steps of 5 reach 105 and overshoot by 4. The harp zone is there to be bought outright.
    void AddObjects() override {
        lamp = Pad("lamp", {300}, {0, 0, 10});
        bar = Pad("bar", {101, 240}, {0, 0, 20});
        engine::GameObject* o = engine::GameObject::Create("HarpZone", &level->transform());
        harp = engine::GameObject::Create("Harp", &level->transform());
        harp->SetActive(false);
        harpZone = AddConfigured<PurchaseZone>(*o, [&](PurchaseZone& z) {
            z.identifier = "harp_zone";
            z.itemToPurchase = harp;
            z.price = 200;
        });
    }
    // What the store keeps of the objects: each total and the multiplier it was paid at.
    static std::map<std::string, std::string> Kept() {
        // Restricted to these objects' keys, so other stored values such as the player's cash
        // cannot upset a comparison between sittings.
        std::map<std::string, std::string> kept;
        for (const engine::PreferenceEntry& e : engine::PlayerPrefs::Store().Entries())
            for (const char* id : {"stage", "lamp", "bar", "piano_zone", "harp_zone"})
                if (e.key == id || e.key == Prices::PaidAtKey(id)) kept[e.key] = e.Text();
        return kept;
    }
    // The share of the zone's price paid, as its label counts down what is due.
    static double ShareOf(const PurchaseZone& z, double scenePrice) {
        // `z.price` is what is still due, so the difference is what was paid: 40 steps of 3 out of
        // 250 give 120 / 250 = 0.48.
        const double price = Prices::Of(static_cast<std::int32_t>(scenePrice));
        return (price - z.price) / price;
    }
    Upgradable* lamp = nullptr;
    Upgradable* bar = nullptr;
    PurchaseZone* harpZone = nullptr;
    engine::GameObject* harp = nullptr;
};

TEST_F(PriceChange, WhatWasBoughtStaysBoughtAndOnlyWhatIsStillDueIsPricedAnew) {
    StartSitting(1);
    Pay(*stage, Upgradable::kSteps + 3);  // level 1, then 3 of level 2's 25 steps
    Pay(*lamp, Upgradable::kSteps);       // its one level
    Pay(*bar, 21);                        // level 1: 21 steps of 5 pay its 101
    for (int i = 0; i < 40; ++i) zone->PayFee();
    for (int i = 0; i < 200 && harpZone->gameObject().activeSelf(); ++i) harpZone->PayFee();
    ASSERT_EQ(bar->upgradeLevel, 1);
    ASSERT_TRUE(harp->activeSelf());
    const std::int32_t revenue = player->Revenue();
    const double zoneShare = ShareOf(*zone, 250);
    const auto paidAtOne = Kept();

    auto before = paidAtOne;
    // 2 and 0.5 come twice, so each change of price is followed by a plain restart, and the final
    // 1 returns to the prices first paid.
    for (double multiplier : {2.0, 2.0, 0.5, 0.5, 1.0}) {
        SCOPED_TRACE(multiplier);
        // Must be read before StartSitting, which overwrites the multiplier of the previous
        // sitting.
        const bool same = multiplier == Prices::Multiplier();
        StartSitting(multiplier);
        EXPECT_EQ(stage->upgradeLevel, 1);
        EXPECT_EQ(lamp->upgradeLevel, 1);
        EXPECT_EQ(lamp->PayFee(), 0) << "still complete";
        EXPECT_EQ(bar->upgradeLevel, 1);
        EXPECT_EQ(player->Revenue(), revenue) << "the income of every level bought";
        // Level 2 of the stage has 25 steps at each of these prices: 3 of them stay paid.
        EXPECT_EQ(stage->price, std::lround(1000 * multiplier));
        // The three paid steps keep their count, not their cash: at 2 the fee is 80 and 1760 is
        // due, at 0.5 the fee is 20 and 440 is due.
        EXPECT_EQ(stage->amountDue, stage->price - 3 * stage->fee);
        EXPECT_EQ(stage->sendAmount, stage->amountDue);
        EXPECT_EQ(bar->amountDue, bar->price) << "nothing of the bar's level 2 was paid";
        EXPECT_NEAR(ShareOf(*zone, 250), zoneShare, zone->fee / 2.0 / Prices::Of(250))
            << "the share of the zone's price to the nearest step";
        EXPECT_FALSE(piano->activeSelf());
        EXPECT_TRUE(harp->activeSelf());
        EXPECT_FALSE(harpZone->gameObject().activeSelf());
        // The stored multiplier moves along with the converted total, for the finished harp zone
        // too; a stale one would have the total converted again at the next start.
        EXPECT_EQ(Prices::PaidAt("stage"), multiplier);
        EXPECT_EQ(Prices::PaidAt("harp_zone"), multiplier);
        if (same) {
            EXPECT_EQ(Kept(), before) << "a restart at the same prices changes nothing";
        }
        before = Kept();
    }
    // The stage's 120 towards level 2 becomes 240, then 60, then 120 again, so repeated conversion
    // adds no rounding drift here.
    EXPECT_EQ(before, paidAtOne) << "back at the scene's prices, the totals paid at them";

    StartSitting(2);
    int steps = 0;
    while (stage->upgradeLevel == 1 && steps < 100) {
        Pay(*stage, 1);
        ++steps;
    }
    EXPECT_EQ(steps, Upgradable::kSteps - 3) << "what is left of level 2, at the doubled price";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("stage"), 200 + 2000) << "as paying it at these prices stores";
}

// Rounding to whole steps is the risk. 20 steps of 5 leave 1 due of the bar's 101; at a tenth the
// level costs about 10, and rounding that share up would give the level away.
TEST_F(PriceChange, ConvertingNeverCompletesALevelNorTakesOneAway) {
    struct Case {
        const char* what;
        double from, to;
        int steps;  // paid at `from` into the bar (levels 101 and 240)
        int levels;
    };
    const Case cases[] = {
        {"all but the last step of a level, at a tenth: fewer steps", 1, 0.1, 20, 0},
        {"a level with an overshoot, at three times", 1, 3, 21, 1},
        {"one step of a level, at a tenth: less than half a step", 1, 0.1, 1, 0},
        {"all but the last step of level 2, at twice", 1, 2, 21 + 23, 1},
        {"a level paid at a hundred times, at a tenth", 100, 0.1, 25, 1},
        {"both levels, at half", 1, 0.5, 21 + 24, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PlayerPrefs::DeleteAll();
        StartSitting(c.from);
        Pay(*bar, c.steps);
        // Level 2 is the bar's last, so only an unfinished bar must still have something due.
        const bool complete = bar->upgradeLevel == 2;
        ASSERT_EQ(bar->upgradeLevel, c.levels);
        StartSitting(c.to);
        EXPECT_EQ(bar->upgradeLevel, c.levels);
        if (!complete) {
            EXPECT_GT(bar->amountDue, 0) << "the level in progress is still due";
        }
        // This second start reads the totals the conversion wrote, which must replay to the same
        // level.
        StartSitting(c.to);
        EXPECT_EQ(bar->upgradeLevel, c.levels) << "and stays so";
    }
}

TEST_F(PriceChange, AStoreFromBeforeTheMultiplierWasPaidAtTheScenePrices) {
    // Totals without a stored multiplier, written before the start that replays them. They count
    // as paid at 1: 120 of the zone's 250 is 48 percent, which becomes 240 of 500.
    engine::PlayerPrefs::SetInt("stage", 100 + 3 * 40);
    engine::PlayerPrefs::SetInt("piano_zone", 120);
    StartSitting(2);
    EXPECT_EQ(stage->upgradeLevel, 1);
    EXPECT_EQ(stage->amountDue, 2000 - 3 * 80);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("stage"), 200 + 3 * 80);
    EXPECT_EQ(zone->price, 500 - 240);
}

}  // namespace
}  // namespace game::testing
