/*
 * Runs cash machines in a simulated scene and checks when they throw items and what those items
 * are worth. A test creates the managers, builds its machines, begins the scene and pays the
 * machines up with PayLevel; then it advances simulated time and looks for the thrown items by
 * their tag. The machines share two pieces of static state, the cash rain timer and the current
 * gold bar. Settings from the remote config are delivered before the scene begins.
 */
#include <gtest/gtest.h>

#include "../../establishment/growth/GrowthScene.h"
#include "establishment/MoneySpawner.h"
#include "money/Collectable.h"

namespace growth_test {
namespace {

using game::MoneySpawner;

TEST(CashMachineItems, AreWorthTheIncomeDividedByItsBracket) {
    struct Case {
        std::int32_t revenue;
        std::int32_t regular;
        std::int32_t rain;
    };
    // The pairs sit on both sides of a bracket edge, where the divisor grows and an item's value
    // drops: 2999 / 20 = 149, but 3000 / 40 = 75. A cash rain item is worth a tenth of a regular
    // one, cut to a whole number, so it is still 0 at 199 and becomes 1 at 200.
    for (const Case& c : {Case{0, 0, 0}, Case{120, 6, 0}, Case{199, 9, 0}, Case{200, 10, 1}, Case{2999, 149, 14},
                          Case{3000, 75, 7}, Case{4499, 112, 11}, Case{4500, 75, 7}, Case{5999, 99, 9},
                          Case{6000, 40, 4}, Case{8999, 59, 5}, Case{9000, 39, 3}, Case{14999, 65, 6},
                          Case{15000, 55, 5}, Case{19999, 74, 7}, Case{20000, 50, 5}, Case{27999, 69, 6},
                          Case{28000, 59, 5}, Case{100000, 212, 21}}) {
        EXPECT_EQ(MoneySpawner::RegularItemValue(c.revenue), c.regular) << "revenue " << c.revenue;
        EXPECT_EQ(MoneySpawner::CashRainItemValue(c.revenue), c.rain) << "revenue " << c.revenue;
    }
}

class MoneySpawnerTest : public GrowthScene {
protected:
    // The object stays inactive until its identifier, prices, landing point and gold bar are set,
    // so that the component does not wake up half configured. The number of prices is the number
    // of levels the machine has to be paid through before it counts as full.
    MoneySpawner* Machine(const std::string& id, std::vector<std::int32_t> prices, engine::Vec3 at) {
        engine::GameObject* o = Inactive(id, &level->transform());
        o->SetTag("Upgradable");
        o->transform().SetPosition(at);
        engine::GameObject* landing = engine::GameObject::Create("Landing", &o->transform());
        landing->transform().SetLocalPosition({0, 0, 2});
        auto* m = o->AddComponent<MoneySpawner>();
        m->identifier = id;
        for (std::int32_t p : prices) {
            m->upgradeDatas.emplace_back();
            m->upgradeDatas.back().UpgradePrice = p;
        }
        m->moneyTargetTransform = &landing->transform();
        // Load hands out a const template while the field takes a mutable pointer, hence the cast;
        // the tests do not change the template through it.
        m->goldBarPrefab = const_cast<engine::GameObject*>(engine::Templates::Load("gold_bar"));
        o->SetActive(true);
        return m;
    }

    // Regular items and cash rain items share the tag "Collectable", so a test that counts one
    // kind has to keep the other away. Gold bars have a tag of their own.
    static std::vector<game::Collectable*> Items(const char* tag) {
        std::vector<game::Collectable*> out;
        for (auto* c : engine::Engine::Get().FindObjectsOfType<game::Collectable>())
            if (c->gameObject().CompareTag(tag)) out.push_back(c);
        return out;
    }

    // Hands the JSON straight to the receiving method, so no network is involved.
    static void Remote(const std::string& json) {
        engine::GameObject* o = engine::GameObject::Create("FirebaseRemoteConfig");
        o->AddComponent<sdk::FirebaseRemoteConfig>()->ConfigJsonReceiver(json);
    }
};

TEST_F(MoneySpawnerTest, AMachineOneLevelShortThrowsNothingEvenDuringCashRain) {
    Managers();
    MoneySpawner* m = Machine("parlour_tip_jar", {100, 250}, {0, 0, 0});
    Begin();
    player->SetMoney(1000);
    PayLevel(*m);
    ASSERT_EQ(m->upgradeLevel, 1);
    game::UIManager::cashRainTimer = 10;
    // A full machine would have thrown its first item after 4 s at the latest, so 8 s without one
    // shows that the missing second level holds back regular items and rain alike.
    Seconds(8);
    EXPECT_TRUE(Items("Collectable").empty());
}

TEST_F(MoneySpawnerTest, AFullyUpgradedMachineThrowsAnItemEveryIntervalAndAddsNoIncome) {
    Managers();
    MoneySpawner* m = Machine("parlour_safe", {3000}, {0, 0, 0});
    m->moneySpawnTime = 5;
    Begin();
    player->SetMoney(5000);
    PayLevel(*m);
    EXPECT_EQ(player->Revenue(), 120) << "a cash machine earns by throwing cash";
    Seconds(1.9);
    EXPECT_TRUE(Items("Collectable").empty()) << "the first item comes after 2 to 4 s";
    Seconds(2.2);
    ASSERT_EQ(Items("Collectable").size(), 1u);
    EXPECT_EQ(Items("Collectable")[0]->reward, 6) << "120 / 20";
    // The first item came between 2 and 4 s, so the second is due between 7 and 9 s. This check
    // falls at 1.9 + 2.2 + 5.05 = 9.15 s, after the second item and well before a third, which
    // cannot come before 12 s.
    Seconds(5.05);
    EXPECT_EQ(Items("Collectable").size(), 2u);
}

TEST_F(MoneySpawnerTest, StoppedPlayStopsTheCountdown) {
    Managers();
    MoneySpawner* m = Machine("parlour_safe", {100}, {0, 0, 0});
    Begin();
    PayLevel(*m);
    manager->gameState = false;
    Seconds(10);
    EXPECT_TRUE(Items("Collectable").empty());
    manager->gameState = true;
    // 4.1 s is just over the longest first wait of 4 s, so the item must be there once play
    // resumes.
    Seconds(4.1);
    EXPECT_EQ(Items("Collectable").size(), 1u);
}

TEST_F(MoneySpawnerTest, CashRainAddsOneItemEveryFourTenthsOfASecondToEachFullMachine) {
    Managers();
    MoneySpawner* first = Machine("parlour_safe", {100}, {0, 0, 0});
    MoneySpawner* second = Machine("parlour_tip_jar", {100}, {10, 0, 0});
    first->moneySpawnTime = second->moneySpawnTime = 1000;
    first->moneySpawnTimer = second->moneySpawnTimer = 1000;  // regular items out of the way
    Begin();
    player->SetMoney(1000);
    PayLevel(*first);
    PayLevel(*second);
    player->SetRevenue(4000);
    Seconds(1.5);  // the payments' cash has flown into the machines
    ASSERT_TRUE(Items("Collectable").empty());
    game::UIManager::cashRainTimer = 2;  // counted down by the play screen; held here
    // Stops short of 2.0 s, when a sixth drop would be due at steps of 0.4 s.
    Seconds(1.95);
    const auto rain = Items("Collectable");
    EXPECT_EQ(rain.size(), 2u * 5u) << "at 0, 0.4, 0.8, 1.2 and 1.6 s on both machines";
    for (const auto* item : rain) EXPECT_EQ(item->reward, 10) << "4000 / 400";
}

TEST_F(MoneySpawnerTest, TwoMachinesNeverHaveTwoGoldBarsInTheSceneAtOnce) {
    Managers();
    Remote(R"({"GOLD_BAR_ACTIVE": "true"})");
    MoneySpawner* first = Machine("parlour_safe", {100}, {0, 0, 0});
    MoneySpawner* second = Machine("ballroom_safe", {100}, {8, 0, 0});
    Begin();
    PayLevel(*first);
    PayLevel(*second);
    player->SetRevenue(2400);
    int bars = 0;
    game::Collectable* last = nullptr;
    // Two minutes at 60 frames per second, checked frame by frame, since even a single frame with
    // two bars breaks the rule.
    for (int frame = 0; frame < 120 * 60; ++frame) {
        Frames(1);
        const auto present = Items("GoldBar");
        ASSERT_LE(present.size(), 1u) << "at " << frame / 60.0 << " s";
        // A bar lies in the scene for many frames; it is counted and checked when it first shows
        // up.
        if (!present.empty() && present[0] != last) {
            ++bars;
            last = present[0];
            EXPECT_EQ(game::Collectable::currentGoldBar.get(), last);
            EXPECT_EQ(last->reward, 2400) << "a gold bar is worth the whole income";
        }
    }
    EXPECT_GE(bars, 2) << "a new bar comes after the last one expired";
}

TEST_F(MoneySpawnerTest, NoGoldBarComesWhenTheRemoteSwitchIsOffOrInReviewMode) {
    for (const char* config : {"{}", R"({"GOLD_BAR_ACTIVE": "true", "REVIEW_MODE_ANDROID": "1.1"})"}) {
        SCOPED_TRACE(config);
        // These calls come on top of the ones gtest makes around the test, so SetUp and TearDown
        // must bear being run repeatedly. They give the second config a fresh scene.
        SetUp();
        Managers();
        Remote(config);
        MoneySpawner* m = Machine("parlour_safe", {100}, {0, 0, 0});
        Begin();
        PayLevel(*m);
        Seconds(30);
        EXPECT_TRUE(Items("GoldBar").empty());
        // Shows that the machine was running, so the missing bar is due to the config.
        EXPECT_FALSE(Items("Collectable").empty());
        TearDown();
    }
}

}  // namespace
}  // namespace growth_test
