#include <gtest/gtest.h>

#include "SceneSupport.h"
#include "establishment/ProgressClock.h"
#include "establishment/PurchaseZone.h"
#include "money/Collectable.h"

namespace game::testing {
namespace {

int CashInFlight() {
    return static_cast<int>(engine::Engine::Get().FindObjectsOfType<Collectable>().size());
}

TEST_F(PlayerScene, StandingStillPaysALevelInTwentyFiveStepsWithTheRightCharges) {
    BuildScene();
    Upgradable* u = Pad("sofa", {100, 1000}, {0, 0, 0});
    Start();
    ASSERT_EQ(player->Money(), 3000);
    ASSERT_EQ(player->Revenue(), 120);

    StepInto({0, 0, 0});
    int mostCash = 0;
    for (int i = 0; i < 240 && u->upgradeLevel == 0; ++i) {
        Frames(1);
        mostCash = std::max(mostCash, CashInFlight());
    }
    ASSERT_EQ(u->upgradeLevel, 1);
    EXPECT_EQ(u->pricePaid, 25 * 4) << "25 instalments of 4";
    EXPECT_EQ(player->Money(), 3000 - 96);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 3000 - 96);
    EXPECT_EQ(player->Revenue(), 120 + 33);
    EXPECT_GT(mostCash, 0) << "each instalment flies a banknote into the object";

    // The completed level holds the avatar: no more payments while it stands on the spot.
    Seconds(2);
    EXPECT_EQ(u->pricePaid, 100);
    EXPECT_EQ(player->Money(), 2904);

    // Stepping away and back releases it; the next level is paid at its own fee.
    StepInto(kAway);
    Frames(30);
    StepInto({0.3f, 0, 0});
    Seconds(1);
    EXPECT_GT(u->pricePaid, 100);
    EXPECT_EQ((u->pricePaid - 100) % 40, 0);
    EXPECT_EQ(player->Money(), 2904 - (u->pricePaid - 100));
}

TEST_F(PlayerScene, TooLittleCashForAnInstalmentAsksForTheOutOfCashOfferAndPaysNothing) {
    engine::PlayerPrefs::SetInt("Money", 100);
    BuildScene();
    Upgradable* u = Pad("bar", {1000}, {0, 0, 0});  // fee 40
    Start();
    ASSERT_EQ(player->Money(), 100);
    StepInto({0, 0, 0});
    Seconds(1.5);
    EXPECT_EQ(u->pricePaid, 80) << "two whole instalments, never a split one";
    EXPECT_EQ(player->Money(), 20);
    EXPECT_EQ(ui->currentUpgradableOnPopup.get(), u);
    Seconds(1);
    EXPECT_EQ(u->pricePaid, 80);
}

TEST_F(PlayerScene, ThePlayerPaysAPurchaseZoneInAHundredSteps) {
    BuildScene();
    engine::GameObject* piano = engine::GameObject::Create("Gramophone", &level->transform());
    piano->SetActive(false);
    engine::GameObject* o = engine::GameObject::Create("Zone", &level->transform());
    o->SetTag("PurchaseZone");
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {2, 2, 2};
    trigger->center = {0, 1, 0};
    PurchaseZone* zone = AddConfigured<PurchaseZone>(*o, [&](PurchaseZone& z) {
        z.price = 200;
        z.itemToPurchase = piano;
    });
    Start();
    StepInto({0, 0, 0});
    for (int i = 0; i < 1200 && o->activeSelf(); ++i) Frames(1);
    EXPECT_FALSE(o->activeSelf()) << "sold";
    EXPECT_TRUE(piano->activeSelf());
    EXPECT_EQ(zone->price, 0);
    EXPECT_EQ(player->Money(), 3000 - 99 * 2);
}

}  // namespace
}  // namespace game::testing
