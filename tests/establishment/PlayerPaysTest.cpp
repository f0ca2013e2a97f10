/*
 * Lets a real avatar stand on pads and zones and checks what is taken from its cash, what is
 * stored and what appears in the scene. The first tests run in a single scene. The ZoneScene tests
 * rebuild the level through a scene loader, so that a restart or a level change creates new
 * objects which must recover their state from PlayerPrefs. Cash and stored totals are compared
 * separately, because the completing instalment adds a whole fee to the total but charges only the
 * remainder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneSupport.h"
#include "engine/core/Log.h"
#include "establishment/ProgressClock.h"
#include "establishment/PurchaseZone.h"
#include "money/Collectable.h"

namespace game::testing {
namespace {

// Counts the banknotes existing at this moment; callers sample it every frame because each one
// lives only briefly.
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
    // Payment happens as frames pass, so the loop advances one at a time and stops on the frame
    // the level completes; 240 frames is the limit.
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
    // The number of instalments paid in a second is left open; only whole steps of 40 are
    // required. Cash and stored total move by equal amounts here because the second level is still
    // far from its completing step.
    EXPECT_EQ((u->pricePaid - 100) % 40, 0);
    EXPECT_EQ(player->Money(), 2904 - (u->pricePaid - 100));
}

// Cash goes from 100 to 60 to 20. The third instalment of 40 is not covered, so the object is
// handed to the popup and the 20 stays untouched, even after another second on the pad.
TEST_F(PlayerScene, TooLittleCashForAnInstalmentAsksForTheOutOfCashOfferAndPaysNothing) {
    // Stored before the scene is built, so the player starts with 100 and not the usual 3000.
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
    // The price of 200 is split into 100 steps of 2, and the completing step charges the remainder
    // of 0, so only 99 steps cost anything.
    EXPECT_EQ(player->Money(), 3000 - 99 * 2);
}

// ---- purchase zones over restarts and level changes ----

// The level scene as its file would give it, loaded by name: two layouts, the first with a
// purchase zone (its item hidden) and a one-level sofa, both paid by standing in them.
class ZoneScene : public PlayerScene {
protected:
    // The two spots are 8 apart while the zone's box reaches only 1 from its centre, so an avatar
    // at the sofa does not pay into the zone.
    static constexpr engine::Vec3 kZoneAt{0, 0, 0};
    static constexpr engine::Vec3 kSofaAt{8, 0, 0};

    void SetUp() override {
        PlayerScene::SetUp();
        InstallLoader();
    }
    // The loader ignores the requested name and builds the same level every time. Restart has to
    // install it again after resetting the engine, before it calls Load.
    void InstallLoader() {
        engine::Engine::Get().SetSceneLoader([this](const std::string&, std::string&) {
            Build();
            return true;
        });
    }
    // Runs on every scene load and points zone, item, label and sofa at the new objects. A test
    // must read these members again after a load and not keep older copies of the pointers.
    void Build() {
        BuildScene();
        engine::GameObject* second = engine::GameObject::Create("Level2");
        second->SetActive(false);
        manager->levels.emplace_back(second);
        item = engine::GameObject::Create("Gramophone", &level->transform());
        item->SetActive(false);
        engine::GameObject* o = engine::GameObject::Create("GramophoneZone", &level->transform());
        o->SetTag("PurchaseZone");
        o->transform().SetPosition(kZoneAt);
        auto* trigger = o->AddComponent<engine::BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {2, 2, 2};
        trigger->center = {0, 1, 0};
        label = engine::GameObject::Create("Price", &o->transform())->AddComponent<engine::Text>();
        zone = AddConfigured<PurchaseZone>(*o, [&](PurchaseZone& z) {
            // The key under which PlayerPrefs keeps the zone's paid total; it must stay the same
            // between loads for the zone to find its state again.
            z.identifier = "parlour_gramophone";
            z.price = 200;
            z.textMesh = label;
            z.itemToPurchase = item;
        });
        sofa = Pad("parlour_sofa", {100}, kSofaAt);
    }
    void Load() {
        std::string error;
        ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("level", error)) << error;
        Start();
    }
    // The game closed and started again over the same store.
    void Restart() {
        engine::Engine::Get().Reset();
        engine::Platform::Install();
        InstallAnalytics();
        InstallLoader();
        Load();
    }
    // "Next level": the level counter goes up and the scene is loaded again.
    void NextLevel() {
        manager->OnGameFinished();
        Frames(1);  // the scene is loaded at the end of the frame
        player->revenueTimer = 1e9f;
        Frames(2);
    }
    // Stands in the zone until it is sold or `steps` instalments are paid.
    void StandInZone(int steps) {
        StepInto(kZoneAt);
        const std::int32_t start = zone->price;
        for (int i = 0;
             i < 1200 && zone && zone->gameObject().activeSelf() && (start - zone->price) / zone->fee < steps;
             ++i)
            Frames(1);
        StepInto(kAway);
        Frames(5);
    }
    // Requires all signs of a sale together: both objects exist, the zone is hidden, its item is
    // shown and nothing is left to pay.
    bool Sold() const {
        return zone && !zone->gameObject().activeSelf() && item && item->activeSelf() && zone->price <= 0;
    }

    engine::Ref<PurchaseZone> zone;
    engine::Ref<engine::GameObject> item;
    engine::Text* label = nullptr;
    Upgradable* sofa = nullptr;
};

TEST_F(ZoneScene, AZonePaidInFullComesBackSoldAfterARestartAndWhenItsLayoutComesRoundAgain) {
    Load();
    StandInZone(100);
    ASSERT_TRUE(Sold());
    EXPECT_EQ(player->Money(), 3000 - 99 * 2);
    // Pays the sofa by hand, 25 steps for a price of 100, so that a normal upgradable goes through
    // the same restart and level changes as the zone.
    for (int i = 0; i < 25; ++i) player->SetMoney(player->Money() - sofa->PayFee());
    ASSERT_EQ(sofa->upgradeLevel, 1);
    const std::int32_t cash = player->Money();

    Restart();
    EXPECT_TRUE(Sold()) << "paid in full before the restart";
    EXPECT_EQ(sofa->upgradeLevel, 1);
    StepInto(kZoneAt);
    Seconds(1);
    EXPECT_EQ(player->Money(), cash) << "a sold zone takes nothing";

    // "Next level" shows the second layout; the one after wraps round to the first, where the
    // zone, like the sofa, keeps what was paid into it.
    NextLevel();
    EXPECT_FALSE(level->activeSelf());
    NextLevel();
    ASSERT_TRUE(level->activeSelf());
    EXPECT_EQ(sofa->upgradeLevel, 1);
    EXPECT_TRUE(Sold());
}

TEST_F(ZoneScene, APartlyPaidZoneGoesOnFromWhereItWasAfterARestart) {
    Load();
    StandInZone(40);
    ASSERT_FALSE(Sold());
    // Read back from the zone, since it is the value the restarted scene must show again in both
    // price and label.
    const std::int32_t left = zone->price;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 200);
    const std::int32_t paid = 3000 - player->Money();
    EXPECT_EQ(paid, 200 - left);

    Restart();
    EXPECT_EQ(zone->price, left);
    EXPECT_EQ(zone->fee, 2) << "the steps stay those of the zone's whole price";
    EXPECT_EQ(label->text(), "$" + std::to_string(left));
    EXPECT_FALSE(item->activeSelf());
    // Fewer than 100 steps remain, so this call ends with the sale and not with the step count.
    StandInZone(100);
    EXPECT_TRUE(Sold());
    EXPECT_EQ(3000 - player->Money(), 99 * 2) << "the two sessions together cost the zone's price";
}

TEST_F(ZoneScene, ANegativeStoredTotalIsReportedAndTheZoneIsOfferedAtItsWholePrice) {
    std::vector<std::string> warnings;
    // The listener is added before Load, when the stored total is read, and removed straight
    // after, because it writes to a local vector by reference.
    const auto listener = engine::Log::AddListener([&](const engine::LogMessage& m) {
        if (m.type == engine::LogType::Warning) warnings.push_back(m.text);
    });
    engine::PlayerPrefs::SetInt("parlour_gramophone", -50);
    Load();
    engine::Log::RemoveListener(listener);
    const auto about = std::count_if(warnings.begin(), warnings.end(), [](const std::string& w) {
        return w.find("\"parlour_gramophone\"") != std::string::npos && w.find("-50") != std::string::npos;
    });
    EXPECT_EQ(about, 1);
    EXPECT_EQ(zone->price, 200);
    EXPECT_EQ(label->text(), "$200");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_gramophone"), -50) << "left as found until a step is paid";
    StandInZone(1);
    // The first step replaces the bad total with its own fee of 2; adding to what was stored would
    // have given -48.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_gramophone"), 2);
}

}  // namespace
}  // namespace game::testing
