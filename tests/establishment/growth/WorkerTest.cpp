/*
 * Drives a worker in a small test scene through payment, free upgrades, reloads and shows, and
 * checks income, offers, stored keys and the player's hold after it. A test first makes the
 * managers, then the furniture and workers, and only then calls Begin, after which PayLevel or
 * FreeUpgrade moves the levels. Progress lives in PlayerPrefs, so Rebuild can replay it into new
 * objects, while the popup flag is static and is set by hand where a test depends on it. Worker
 * prices are written as pairs of price and whether the level has a portrait to offer.
 */
#include <gtest/gtest.h>

#include "GrowthScene.h"
#include "engine/render/Camera.h"
#include "establishment/Bartender.h"
#include "money/Collectable.h"

namespace growth_test {
namespace {

using game::Worker;

// The divisor grows by 4 per bracket: 4 below 2000, 8 below 5000, 12 below 10000, 16 below 18000,
// 20 below 27000, then 24. Cases sit on both sides of a boundary because income drops there: 1999
// / 4 gives 499, but 2000 / 8 gives 250. The division truncates, so 4999 / 8 is 624 and not 625.
TEST(WorkerIncome, GrowsByThePricePaidDividedByTheWorkerBracket) {
    struct Case {
        std::int32_t price;
        std::int32_t increase;
    };
    for (const Case& c : {Case{1000, 250}, Case{1999, 499}, Case{2000, 250}, Case{3000, 375}, Case{4999, 624},
                          Case{5000, 416}, Case{9999, 833}, Case{10000, 625}, Case{17999, 1124}, Case{18000, 900},
                          Case{26999, 1349}, Case{27000, 1125}, Case{60000, 2500}})
        EXPECT_EQ(Worker::WorkerRevenueIncrease(c.price), c.increase) << "price " << c.price;
}

class WorkerTest : public GrowthScene {};

// Level 0 costs nothing and is held from the start, so two payments reach the top. The shares are
// 1000 / 4 = 250 and 3000 / 8 = 375, added to the starting income of 120.
TEST_F(WorkerTest, PayingEachLevelRaisesIncomeByTheWorkerTableAndTheTopLevelClosesTheWorker) {
    Managers();
    Worker* w = MakeWorker("parlour_singer", WorkerAsset({{0, false}, {1000, false}, {3000, true}}));
    EXPECT_EQ(w->price, 1000) << "on wake the price is the next level's";
    Begin();
    ASSERT_EQ(player->Revenue(), game::PlayerController::kStartingRevenue);
    EXPECT_EQ(w->workerLevel, 0);
    EXPECT_EQ(w->emptySpots, (std::vector<std::int32_t>{0, 1}));
    ASSERT_EQ(manager->workers.size(), 1u);

    player->SetMoney(10000);
    // One step costs a twenty-fifth of the price: 1000 / 25 = 40, and 24 charged steps take 960.
    // After the level the fee follows the new price, 3000 / 25 = 120.
    PayLevel(*w);
    EXPECT_EQ(w->workerLevel, 1);
    EXPECT_EQ(player->Revenue(), 120 + 250);
    EXPECT_EQ(player->Money(), 10000 - 960) << "24 steps of 40; the 25th charges nothing";
    EXPECT_EQ(w->price, 3000);
    EXPECT_EQ(w->fee, 120);
    EXPECT_EQ(w->upgradeLevel, 0) << "a worker's levels are its own, not the level records'";
    // Only the last event is examined, since other events may come before it; the level it carries
    // is the one just reached, as text.
    const auto events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "resource_parlour_singer_upgraded");
    EXPECT_EQ(events.back().parameters.at("level"), "1");
    EXPECT_TRUE(player->stopInteraction);

    // The first payment leaves stopInteraction set, so a couple of frames pass before the player
    // pays again.
    Frames(2);
    PayLevel(*w);
    EXPECT_EQ(w->workerLevel, 2);
    EXPECT_EQ(player->Revenue(), 120 + 250 + 375);
    EXPECT_FALSE(w->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(w->progressClock->gameObject().activeSelf());
    EXPECT_FALSE(player->stopInteraction) << "the top level lets the player go at once";
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), w) << "level 2 has a portrait: its offer opened";
    // The key is the identifier followed by "Level" and the number. It marks that the level has
    // had its chance to offer, which is what a reload consults.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_singerLevel2"), 1);
    // At the top there is no next price, so a further payment step must take nothing.
    EXPECT_EQ(w->PayFee(), 0);
    Frames(1);
    ASSERT_EQ(w->GraphicParent->childCount(), 1u) << "one body, the top level's";
    EXPECT_NE(w->animator.get(), nullptr);
}

TEST_F(WorkerTest, AReloadReplaysTheLevelsSilentlyAndOffersNoLevelTwice) {
    // The scene is described once in a lambda so that the reload builds exactly the same worker; a
    // different identifier or price table would make the stored progress meaningless.
    auto build = [&] { MakeWorker("parlour_dancer", WorkerAsset({{0, true}, {400, true}, {900, true}})); };
    Managers();
    build();
    Begin();
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("parlour_dancerLevel0"));
    auto* w = engine::Engine::Get().FindObjectOfType<Worker>();
    // Both are cleared so that the offer checked below can only come from level 1: an open popup
    // would block it, and the old reference would already match the worker.
    game::UIManager::isPopupActive = false;  // the player closed level 0's offer
    ui->currentWorkerOnPopup = nullptr;
    player->SetMoney(5000);
    PayLevel(*w);
    ASSERT_EQ(w->workerLevel, 1);
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), w);
    auto workerEvents = [&] {
        std::size_t n = 0;
        // rfind with position 0 matches only at the start of the name, and the comparison adds 1
        // or 0. Counting by prefix catches an event for whichever level a replay might wrongly
        // report.
        for (const auto& name : EventNames()) n += name.rfind("resource_parlour_dancer", 0) == 0;
        return n;
    };
    const std::size_t eventsBefore = workerEvents();
    ASSERT_EQ(eventsBefore, 1u);

    Rebuild(build);
    Frames(2);
    // The rebuild makes a new worker, so the earlier pointer must not be used past this point.
    w = engine::Engine::Get().FindObjectOfType<Worker>();
    EXPECT_EQ(w->workerLevel, 1);
    EXPECT_EQ(w->price, 900);
    // Income is computed again from the levels replayed: 120 + 400 / 4 = 220. Level 0 has price 0
    // and adds nothing.
    EXPECT_EQ(player->Revenue(), 120 + 400 / 4);
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), nullptr) << "both shown levels had their chance";
    EXPECT_EQ(workerEvents(), eventsBefore) << "a replayed worker level sends no event";
}

// A level gets one chance to offer. If the popup gate is closed at that moment the key is still
// written, so the offer does not turn up later on a reload with the gate open.
TEST_F(WorkerTest, ALevelsOfferIsUsedUpEvenWhenAnotherPopupWasOpen) {
    auto build = [&] { MakeWorker("parlour_pianist", WorkerAsset({{0, false}, {300, true}, {600, false}})); };
    Managers();
    build();
    Begin();
    auto* w = engine::Engine::Get().FindObjectOfType<Worker>();
    game::UIManager::isPopupActive = true;
    player->SetMoney(5000);
    PayLevel(*w);
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), nullptr);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_pianistLevel1"), 1);

    game::UIManager::isPopupActive = false;
    Rebuild(build);
    Frames(2);
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), nullptr);
}

// The stage's record 0 and record 1 both name the worker, so each stage level lifts it by one. A
// free upgrade on such a worker has to go through the stage, or the two would fall out of step.
TEST_F(WorkerTest, AFreeUpgradePaysTheStageWhichRaisesItsWorkerWithoutAnOfferAndResumesPlay) {
    Managers();
    game::Upgradable* stage = Furniture("parlour_side_stage", {500, 800});
    Worker* w = MakeWorker("parlour_stage_singer", WorkerAsset({{0, true}, {1200, true}, {2400, true}}), nullptr, stage);
    stage->upgradeDatas[0].workerToUpgrade.emplace_back(w);
    stage->upgradeDatas[1].workerToUpgrade.emplace_back(w);
    Begin();
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), w) << "level 0 has a portrait";
    ui->currentWorkerOnPopup = nullptr;
    manager->gameState = false;  // an offer is open, play paused
    // Far less than the stage's 500, so an unchanged 50 also shows that the upgrade does not
    // depend on what the player can afford.
    player->SetMoney(50);

    // The offer's reward calls it by name on its worker.
    ASSERT_TRUE(w->CallMethod("FreeUpgrade"));
    EXPECT_EQ(stage->upgradeLevel, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_side_stage"), 500);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_stage_singer"), 0) << "the worker itself was not paid";
    EXPECT_EQ(w->workerLevel, 1);
    EXPECT_EQ(player->Money(), 50) << "nothing is charged";
    // Both divisions truncate: 120 + 166 + 300 = 586.
    EXPECT_EQ(player->Revenue(), 120 + 500 / 3 + 1200 / 4) << "the stage's share and the worker's own price's";
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), nullptr) << "the level a free upgrade reaches opens no offer";
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("parlour_stage_singerLevel1"));
    // The flag that holds back the offer must be down again after the call, or the next level the
    // player pays for would stay silent too.
    EXPECT_FALSE(w->dontShowPopupPanel);
    EXPECT_TRUE(manager->gameState);

    // The next level, paid by the player into the stage, offers again once the gate is open.
    game::UIManager::isPopupActive = false;
    player->SetMoney(5000);
    Frames(2);
    PayLevel(*stage);
    EXPECT_EQ(w->workerLevel, 2);
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), w);
}

// Each level a stage raises its worker to adds the worker's share of that level's price, so the
// income does not depend on when the game was restarted between the stage's levels.
TEST_F(WorkerTest, AStageRaisedWorkersIncomeFollowsItsLevelsAcrossRestarts) {
    auto build = [&] {
        game::Upgradable* stage = Furniture("parlour_side_stage", {500, 800});
        Worker* w = MakeWorker("parlour_stage_singer", WorkerAsset({{0, false}, {1200, false}, {3000, false}}), nullptr,
                               stage);
        stage->upgradeDatas[0].workerToUpgrade.emplace_back(w);
        stage->upgradeDatas[1].workerToUpgrade.emplace_back(w);
    };
    // The stage is looked up by identifier on each call because a rebuild replaces it, and a
    // pointer kept from the first build would dangle.
    auto payStage = [&] {
        for (auto* u : engine::Engine::Get().FindObjectsOfType<game::Upgradable>())
            if (u->identifier == "parlour_side_stage") PayLevel(*u);
    };
    Managers();
    build();
    Begin();
    player->SetMoney(5000);
    payStage();
    Rebuild(build);  // the player comes back between the stage's two levels
    Frames(2);
    player->SetMoney(5000);
    payStage();
    ASSERT_EQ(engine::Engine::Get().FindObjectOfType<Worker>()->workerLevel, 2);
    // The stage's shares (price / 3) and the worker's (1200 / 4, then 3000 / 8).
    const std::int32_t expected = 120 + 500 / 3 + 1200 / 4 + 800 / 3 + 3000 / 8;
    EXPECT_EQ(player->Revenue(), expected);

    Rebuild(build);
    Frames(2);
    EXPECT_EQ(engine::Engine::Get().FindObjectOfType<Worker>()->workerLevel, 2);
    EXPECT_EQ(player->Revenue(), expected) << "a restart restores the income the player had";
}

// With no stage behind it, the worker's own next price is stored as paid under its own identifier.
// Level 1 has a portrait, yet no offer opens, because a free upgrade reached it.
TEST_F(WorkerTest, AFreeUpgradeOfAWorkerPaidDirectlyPaysItsOwnNextLevel) {
    Managers();
    Worker* w = MakeWorker("parlour_crooner", WorkerAsset({{0, false}, {250, true}, {700, true}}));
    Begin();
    w->FreeUpgrade();
    EXPECT_EQ(w->workerLevel, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_crooner"), 250);
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), nullptr);
    EXPECT_EQ(w->price, 700);
}

TEST_F(WorkerTest, EarningMoneyPlaysTheLevelsClipAndThrowsBanknotesOnlyWhenSeen) {
    for (bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "in view" : "off screen");
        // Each pass needs a fresh scene, so the fixture is cycled by hand. The framework also runs
        // SetUp before the body and TearDown after it, so both must tolerate being repeated.
        SetUp();
        Managers();
        // The camera is the only difference between the passes: without one, nothing counts as
        // seen and no banknotes are made, though the clip still plays.
        if (seen) {
            engine::GameObject* cam = engine::GameObject::Create("Main Camera");
            cam->SetTag("MainCamera");
            cam->transform().SetPosition({0, 10, -10});
            cam->transform().LookAt({0, 0, 0});
            cam->AddComponent<engine::Camera>();
        }
        Worker* w = MakeWorker("parlour_dj", WorkerAsset({{0, false}, {100, false}}));
        Begin();
        w->EarnMoney();
        Frames(1);
        EXPECT_TRUE(w->animator->IsInState("Sing0"));
        Seconds(0.6);
        const auto notes = engine::Engine::Get().FindObjectsOfType<game::Collectable>();
        EXPECT_EQ(notes.size(), seen ? 3u : 0u);
        for (const auto* n : notes) EXPECT_EQ(n->reward, 0) << "banknotes of a show are worth nothing";
        EXPECT_EQ(player->Revenue(), 120);
        TearDown();
    }
}

// The bartender ignores the worker table. One payment applies every upgrade record, workerLevel
// stays 0, and income stays at 120 although 900 / 4 would give an ordinary worker 225.
TEST_F(WorkerTest, ABartenderIsBoughtOnceAppliesAllItsRecordsAndAddsNoIncome) {
    Managers();
    engine::GameObject* bottles = engine::GameObject::Create("Bottles");
    engine::GameObject* lights = engine::GameObject::Create("Lights");
    // Both objects start hidden, so finding both active after a single payment proves that the
    // second record was applied along with the first.
    bottles->SetActive(false);
    lights->SetActive(false);
    auto* b = MakeWorker<game::Bartender>("parlour_bartender", WorkerAsset({{0, false}, {900, false}}));
    b->upgradeDatas.resize(2);
    b->upgradeDatas[0].changeGameobjecthDatas.push_back({bottles, nullptr, false});
    b->upgradeDatas[1].changeGameobjecthDatas.push_back({lights, nullptr, false});
    Begin();
    EXPECT_EQ(b->price, 900);
    player->SetMoney(2000);
    PayLevel(*b);
    EXPECT_TRUE(bottles->activeSelf());
    EXPECT_TRUE(lights->activeSelf());
    EXPECT_EQ(player->Revenue(), 120);
    EXPECT_EQ(b->workerLevel, 0);
    EXPECT_FALSE(b->GetComponent<engine::Collider>()->enabled());
    EXPECT_FALSE(b->progressClock->gameObject().activeSelf());
    EXPECT_FALSE(player->stopInteraction);
    // The step is 900 / 25 = 36, so 24 steps take 864 and leave 1136.
    EXPECT_EQ(player->Money(), 2000 - 24 * 36);
}

// There is no next level to price, so the price stays at the only level's 500, and the collider is
// off before the player could start a payment.
TEST_F(WorkerTest, AWorkerWithASingleLevelIsAtTheTopOnItsFirstFrameAndCannotBePaid) {
    Managers();
    Worker* w = MakeWorker("parlour_statue", WorkerAsset({{500, false}}));
    Begin();
    EXPECT_FALSE(w->GetComponent<engine::Collider>()->enabled());
    EXPECT_EQ(w->price, 500);
    EXPECT_EQ(w->workerLevel, 0);
}

}  // namespace
}  // namespace growth_test
