/*
 * Checks how a tile opens its zones, how a paid zone shows the next tile, and how both come back
 * from stored totals. Each scene is built target first, since a zone needs the tile it leads to:
 * MakeTile keeps the root inactive while Zone and MakeWorker fill it, then wakes it complete.
 * Control then runs from bought objects to the tile's count, from the count to the zone's lock,
 * and from the paid zone to the next tile. The reload tests run the same build code again through
 * Rebuild, so only the preferences and the class-wide unlock count carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GrowthScene.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/tween/Tweens.h"
#include "money/MyExtensions.h"

namespace growth_test {
namespace {

using game::TileController;
using game::TileData;
using game::TileUpgrade;
using game::UpgradeZonePosition;

// Returned as a shared pointer so that several zones can lead to one tile with the very same data,
// as the branching test does.
std::shared_ptr<TileData> Data(const std::string& id, std::int32_t price, bool vip = false) {
    auto d = std::make_shared<TileData>();
    d->tileIdentifier = id;
    d->tilePrice = price;
    d->isVipOnThisTile = vip;
    return d;
}

class TileTest : public GrowthScene {
protected:
    struct Tile {
        engine::GameObject* root = nullptr;
        std::vector<game::Upgradable*> objects;
    };

    // A tile root with one single-level object per price; hidden tiles stay inactive until a
    // zone shows them. `finish` adds zones and the like before the tile wakes.
    Tile MakeTile(const std::string& name, std::vector<std::int32_t> prices, bool shown,
                  const std::function<void(Tile&)>& finish = {}) {
        // The root goes under the level root and its objects are named after it, so tests can find
        // them again after a rebuild by a path such as "Level/Hall/Hall_object0".
        Tile t;
        t.root = Inactive(name, &level->transform());
        t.root->AddComponent<TileController>();
        for (std::size_t i = 0; i < prices.size(); ++i)
            t.objects.push_back(Furniture(name + "_object" + std::to_string(i), {prices[i]}, &t.root->transform()));
        if (finish) finish(t);
        t.root->SetActive(shown);
        return t;
    }

    // A zone on `on` leading to `to`, with its labels and icons as a scene would give it.
    TileUpgrade* Zone(Tile& on, UpgradeZonePosition side, std::shared_ptr<TileData> data, const Tile& to) {
        // The side is part of the object's name, as in "Level/Hall/ZoneRight", and also ends the
        // key its paid total is stored under, as in "barTop". Two zones on one tile therefore need
        // different sides.
        engine::GameObject* o = Inactive(std::string("Zone") + game::ZonePositionName(side), &on.root->transform());
        o->SetTag("Upgradable");
        Trigger(*o);
        auto* z = o->AddComponent<TileUpgrade>();
        z->tileData.SetAsset(std::move(data));
        z->upgradeZonePosition = side;
        z->targetTransform = &to.root->transform();
        z->priceText = Label("Price", o->transform());
        // The caption and the money icon start hidden and the lock starts shown, which is the look
        // of a locked zone. Opening has to switch them, and the tests read that switch.
        engine::GameObject* vip = engine::GameObject::Create("Vip", &o->transform());
        z->vipText = vip->AddComponent<engine::Text>();
        vip->SetActive(false);
        z->frame = engine::GameObject::Create("Frame", &o->transform())->AddComponent<engine::SpriteRenderer>();
        engine::GameObject* money = engine::GameObject::Create("Money", &o->transform());
        z->moneySpriteRenderer = money->AddComponent<engine::SpriteRenderer>();
        money->SetActive(false);
        z->lockSpriteRenderer = engine::GameObject::Create("Lock", &o->transform())->AddComponent<engine::SpriteRenderer>();
        // Activated last, when data, target and labels are all in place, so the zone does not wake
        // half wired.
        o->SetActive(true);
        return z;
    }

    void PayAll(const Tile& t) {
        for (game::Upgradable* u : t.objects) PayLevel(*u);
    }

    // Pays a zone's price and waits for the last step's cash to land.
    void Unlock(TileUpgrade& z) {
        // PayLevel takes all steps within one frame, but a step counts only after kConfirmDelay.
        // The extra 0.1 s, six frames, carries the clock past the last one.
        PayLevel(z);
        Seconds(TileUpgrade::kConfirmDelay + 0.1);
    }

    std::size_t TileEvents() const {
        std::size_t n = 0;
        // The search is tied to position 0, so it matches only names that begin with the prefix;
        // each match adds one.
        for (const auto& name : EventNames()) n += name.rfind("tile_", 0) == 0 || name.rfind("income_", 0) == 0;
        return n;
    }
};

TEST_F(TileTest, ZonesCountTheBoughtObjectsAndAllOpenOnTheTickTheLastOneIsBought) {
    Managers();
    Tile next = MakeTile("Bar", {100}, false);
    TileUpgrade* right = nullptr;
    TileUpgrade* top = nullptr;
    Tile hall = MakeTile("Hall", {60, 68, 78, 89, 101}, true, [&](Tile& t) {
        // The singer still has a level to buy for 500, so a count that took workers in would stay
        // short of full and keep both zones locked.
        MakeWorker("hall_singer", WorkerAsset({{0, false}, {500, false}}), &t.root->transform());
        right = Zone(t, UpgradeZonePosition::Right, Data("bar", 1500), next);
        top = Zone(t, UpgradeZonePosition::Top, Data("lounge", 2250), next);
    });
    Begin();
    // Zones carry the tag "Upgradable" just as furniture does, so the tag alone cannot be what
    // decides who is counted.
    EXPECT_EQ(hall.root->GetComponent<TileController>()->StartingCount, 5) << "the worker and the zones do not count";
    EXPECT_EQ(right->priceText->text(), "0/5");
    EXPECT_TRUE(right->isLocked);

    player->SetMoney(10000);
    for (int i = 0; i < 3; ++i) PayLevel(*hall.objects[static_cast<std::size_t>(i)]);
    // The tile counts on its tick, so the labels follow one frame after the payments.
    Frames(1);
    EXPECT_EQ(right->priceText->text(), "3/5");
    EXPECT_EQ(top->priceText->text(), "3/5");
    EXPECT_TRUE(right->isLocked);

    PayLevel(*hall.objects[3]);
    PayLevel(*hall.objects[4]);
    Frames(1);
    EXPECT_FALSE(right->isLocked);
    EXPECT_FALSE(top->isLocked);
    EXPECT_EQ(right->priceText->text(), "$" + game::MyExtensions::ToPriceText(1500));
    EXPECT_EQ(top->priceText->text(), "$2.25k");
    EXPECT_FALSE(right->lockSpriteRenderer->gameObject().activeSelf());
    EXPECT_TRUE(right->moneySpriteRenderer->gameObject().activeSelf());
    // With its zones open the controller has nothing left to count and switches itself off.
    EXPECT_FALSE(hall.root->GetComponent<TileController>()->enabled());
}

TEST_F(TileTest, ATileWithoutQualifyingObjectsOpensItsZonesOnItsFirstTick) {
    Managers();
    Tile next = MakeTile("Terrace", {}, false);
    TileUpgrade* zone = nullptr;
    MakeTile("Stage", {}, true, [&](Tile& t) { zone = Zone(t, UpgradeZonePosition::Bot, Data("terrace", 900), next); });
    // Zero of zero objects bought counts as complete; without that, a tile holding no furniture
    // would end the chain.
    Frames(1);
    EXPECT_FALSE(zone->isLocked);
}

TEST_F(TileTest, PayingALockedZoneChargesNothingAndShakesTheLockAtMostEveryHalfSecond) {
    Managers();
    Tile next = MakeTile("Bar", {100}, false);
    TileUpgrade* zone = nullptr;
    MakeTile("Hall", {60}, true, [&](Tile& t) { zone = Zone(t, UpgradeZonePosition::Top, Data("bar", 900), next); });
    Begin();
    player->SetMoney(1000);
    int shakes = 0;
    float before = zone->punchTimer;
    // 120 frames are two seconds, so one shake per half second gives four, though a payment is
    // tried on every frame.
    for (int frame = 0; frame < 120; ++frame) {
        EXPECT_EQ(zone->PayFee(), 0);
        // A shake is recognised by the timer standing higher than at the last reading; on frames
        // without one it must not rise.
        if (zone->punchTimer > before) ++shakes;
        before = zone->punchTimer;
        Frames(1);
    }
    EXPECT_EQ(shakes, 4);
    EXPECT_EQ(zone->pricePaid, 0);
    // A refused payment must leave the stored total alone too, or the next load would replay money
    // that was never paid.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("barTop"), 0);
    EXPECT_FALSE(next.root->activeSelf());
}

TEST_F(TileTest, AZoneConfirmsEachStepASecondLaterThenShowsItsTileWithAPopInAndSendsItsEvents) {
    Managers();
    // Given a surface so that showing the tile can lead to a rebake, which is compared with the
    // earlier count further down.
    manager->navMesh = manager->gameObject().AddComponent<engine::NavMeshSurface>();
    Tile next = MakeTile("Bar", {100}, false);
    // A scale other than 1 tells a pop-in that returns to the tile's own scale from one that ends
    // at a fixed size.
    next.root->transform().SetLocalScale({2, 2, 2});
    TileUpgrade* zone = nullptr;
    MakeTile("Hall", {60}, true, [&](Tile& t) { zone = Zone(t, UpgradeZonePosition::Right, Data("parlour_bar", 250), next); });
    Begin();
    player->SetMoney(5000);
    PayLevel(*engine::Engine::Get().Find("Level/Hall/Hall_object0")->GetComponent<game::Upgradable>());
    Frames(1);
    ASSERT_FALSE(zone->isLocked);
    // Cleared after the furniture was paid, so the heavy impact looked for at the end can only
    // come from the zone or its tile.
    Haptics().ClearRecord();
    const std::int64_t rebakes = game::GameManager::rebakeCount;

    const std::int32_t cash = player->Money();
    PayLevel(*zone);
    EXPECT_EQ(player->Money(), cash - 240) << "24 steps of 10; the 25th charges nothing";
    EXPECT_EQ(zone->amountDue, 250) << "nothing confirmed while the cash is in the air";
    // The stored total runs ahead of amountDue: it already holds all 25 steps of 10, including the
    // last one that charged nothing, while no step is confirmed yet. A reload in this second would
    // find the zone paid in full.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("parlour_barRight"), 250);
    Seconds(0.5);
    EXPECT_FALSE(next.root->activeSelf());
    // Together with the half second before, 1.1 s have passed: the steps are confirmed but the
    // pop-in is still under way.
    Seconds(0.6);
    EXPECT_TRUE(next.root->activeSelf());
    EXPECT_FALSE(zone->gameObject().activeSelf());
    EXPECT_EQ(TileUpgrade::unlockedTileCount, 1);
    EXPECT_LT(next.root->transform().localScale().x, 2.2f) << "popping in";
    // One unlock is reported twice, once under the zone's storage key and once under the running
    // number of unlocks.
    const auto names = EventNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "tile_parlour_barRight_unlocked"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "tile_1_unlocked"), names.end());
    Seconds(0.6);
    EXPECT_EQ(next.root->transform().localScale(), (engine::Vec3{2, 2, 2}));
    EXPECT_GT(game::GameManager::rebakeCount, rebakes);
    bool heavy = false;
    for (const auto& p : Haptics().played()) heavy = heavy || p.type == engine::HapticType::HeavyImpact;
    EXPECT_TRUE(heavy);
}

TEST_F(TileTest, EveryFifthLiveUnlockSinceStartReportsTheIncome) {
    struct Case {
        std::int32_t before;
        const char* event;  // nullptr: none
    };
    // The count goes up before it is tested: 4 becomes 5 and reports income_1, 9 becomes 10 and
    // reports income_2, while 5 becomes 6 and 0 becomes 1 and report nothing.
    for (const Case& c : {Case{4, "income_1"}, Case{9, "income_2"}, Case{5, nullptr}, Case{0, nullptr}}) {
        SCOPED_TRACE(c.before);
        // SetUp sets the unlock count to 0, so the row's own count must be written after it. It
        // also starts a new events file, which keeps one row's income events out of the next.
        SetUp();
        TileUpgrade::unlockedTileCount = c.before;
        Managers();
        Tile next = MakeTile("Bar", {}, false);
        TileUpgrade* zone = nullptr;
        // Without furniture the hall opens its zone during Begin, so nothing has to be bought and
        // the revenue set below stays as it is.
        MakeTile("Hall", {}, true, [&](Tile& t) { zone = Zone(t, UpgradeZonePosition::Left, Data("bar", 100), next); });
        Begin();
        player->SetRevenue(4321);
        player->SetMoney(1000);
        Unlock(*zone);
        EXPECT_EQ(TileUpgrade::unlockedTileCount, c.before + 1);
        std::vector<Event> income;
        for (const Event& e : Events())
            if (e.name.rfind("income_", 0) == 0) income.push_back(e);
        if (c.event == nullptr) {
            EXPECT_TRUE(income.empty());
        } else {
            ASSERT_EQ(income.size(), 1u);
            EXPECT_EQ(income[0].name, c.event);
            EXPECT_EQ(income[0].parameters.at("revenue"), "4321");
        }
        TearDown();
    }
}

TEST_F(TileTest, AZoneToAVipTileTurnsYellowWithItsCaptionOnlyOnceItOpens) {
    Managers();
    Tile vip = MakeTile("VipSalon", {}, false);
    TileUpgrade* zone = nullptr;
    Tile hall = MakeTile("Hall", {80}, true, [&](Tile& t) { zone = Zone(t, UpgradeZonePosition::Top, Data("vip", 3000, true), vip); });
    Begin();
    // The zone knows early that its target is a VIP tile, but caption and colour must wait until
    // it opens.
    EXPECT_TRUE(zone->isVipOnNext);
    EXPECT_FALSE(zone->vipText->gameObject().activeSelf());
    EXPECT_NE(zone->frame->color(), TileUpgrade::kVipColor);
    player->SetMoney(1000);
    PayLevel(*hall.objects[0]);
    Frames(1);
    EXPECT_TRUE(zone->vipText->gameObject().activeSelf());
    EXPECT_EQ(zone->frame->color(), TileUpgrade::kVipColor);
    EXPECT_EQ(zone->priceText->color(), TileUpgrade::kVipColor);
}

TEST_F(TileTest, OfTwoZonesToOneTileOnlyTheFirstToWakeSurvivesAlsoAfterReloads) {
    // Both zones share this data, so their keys differ only in the side:
    // "parlour_dance_floorRight" and "parlour_dance_floorTop".
    std::shared_ptr<TileData> dance = Data("parlour_dance_floor", 700);
    TileUpgrade* fromBar = nullptr;
    TileUpgrade* fromLounge = nullptr;
    auto build = [&](bool barFirst) {
        Tile floor = MakeTile("DanceFloor", {}, false);
        auto bar = [&] {
            MakeTile("Bar", {}, true, [&](Tile& t) { fromBar = Zone(t, UpgradeZonePosition::Right, dance, floor); });
        };
        auto lounge = [&] {
            MakeTile("Lounge", {}, true, [&](Tile& t) { fromLounge = Zone(t, UpgradeZonePosition::Top, dance, floor); });
        };
        if (barFirst) {
            bar();
            lounge();
        } else {
            lounge();
            bar();
        }
    };
    Managers();
    build(true);
    Frames(2);
    // The surviving zone's key exists although nothing was paid. That key is the mark by which the
    // choice between the two outlives a reload.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("parlour_dance_floorRight"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("parlour_dance_floorTop"));
    EXPECT_NE(engine::Engine::Get().Find("Level/Bar/ZoneRight"), nullptr);
    EXPECT_EQ(engine::Engine::Get().Find("Level/Lounge/ZoneTop"), nullptr);
    auto zonesOf = [](const char* tile) {
        return engine::Engine::Get().Find(std::string("Level/") + tile)->GetComponent<TileController>()->tileUpgradeZones.size();
    };
    EXPECT_EQ(zonesOf("Bar"), 1u);
    EXPECT_EQ(zonesOf("Lounge"), 0u) << "the removed zone is not one of its tile's";

    // The lounge now wakes first, so waking order alone would keep the wrong zone; a player who
    // had paid at the bar would find that zone gone.
    Rebuild([&] { build(false); });
    Frames(2);
    EXPECT_NE(engine::Engine::Get().Find("Level/Bar/ZoneRight"), nullptr);
    EXPECT_EQ(engine::Engine::Get().Find("Level/Lounge/ZoneTop"), nullptr) << "the stored key decides, not the order";
}

TEST_F(TileTest, ARestoredChainOfTilesComesBackInRestoreModeAfterAReload) {
    auto build = [&] {
        Tile c = MakeTile("Lounge", {300}, false);
        Tile b = MakeTile("Bar", {150}, false, [&](Tile& t) {
            // Its second level is never bought, which must not hold up the bar's zone, neither in
            // play nor on restore.
            MakeWorker("bar_bartender_like", WorkerAsset({{0, false}, {400, false}}), &t.root->transform());
            Zone(t, UpgradeZonePosition::Top, Data("chain_lounge", 600), c);
        });
        b.root->transform().SetLocalScale({3, 1, 3});
        MakeTile("Hall", {60, 70}, true, [&](Tile& t) { Zone(t, UpgradeZonePosition::Right, Data("chain_bar", 200), b); });
    };
    auto find = [](const char* path) { return engine::Engine::Get().Find(path); };
    auto upgradable = [&](const char* path) { return find(path)->GetComponent<game::Upgradable>(); };
    Managers();
    build();
    Begin();
    player->SetMoney(10000);
    PayLevel(*upgradable("Level/Hall/Hall_object0"));
    PayLevel(*upgradable("Level/Hall/Hall_object1"));
    Frames(1);
    // The bar's furniture can be paid only once the bar is shown, so the chain has to be bought
    // hop by hop with frames in between.
    Unlock(*find("Level/Hall/ZoneRight")->GetComponent<TileUpgrade>());
    Frames(2);
    PayLevel(*upgradable("Level/Bar/Bar_object0"));
    Frames(1);
    Unlock(*find("Level/Bar/ZoneTop")->GetComponent<TileUpgrade>());
    Frames(2);
    ASSERT_NE(find("Level/Lounge"), nullptr);
    const std::int32_t revenue = player->Revenue();
    // Rebuild keeps the events file and appends to it, so an unchanged number after the reload
    // means that restoring sent no tile or income event.
    const std::size_t tileEvents = TileEvents();
    ASSERT_EQ(TileUpgrade::unlockedTileCount, 2);

    Rebuild(build);
    Haptics().ClearRecord();
    engine::GameObject* bar = nullptr;
    engine::GameObject* lounge = nullptr;
    // Looks after each single frame, so a scale animation on the bar would be caught in the act. A
    // hidden tile is not found, which is why the pointers stay null until their hop is done; six
    // frames are the most the chain may take.
    for (int frame = 0; frame < 6 && lounge == nullptr; ++frame) {
        Frames(1);
        bar = find("Level/Bar");
        lounge = find("Level/Lounge");
        if (bar != nullptr) {
            EXPECT_EQ(bar->transform().localScale(), (engine::Vec3{3, 1, 3})) << "no pop-in";
        }
    }
    ASSERT_NE(lounge, nullptr) << "each hop takes a frame";
    EXPECT_EQ(find("Level/Hall/ZoneRight"), nullptr);
    EXPECT_EQ(find("Level/Bar/ZoneTop"), nullptr);
    // Rebuild does not reset this class-wide count, so the two restored unlocks come on top of the
    // two from before: 2 + 2.
    EXPECT_EQ(TileUpgrade::unlockedTileCount, 4) << "restored unlocks count too";
    EXPECT_EQ(TileEvents(), tileEvents) << "restored unlocks send no events";
    for (const auto& p : Haptics().played())
        EXPECT_TRUE(p.type != engine::HapticType::LightImpact && p.type != engine::HapticType::HeavyImpact)
            << "restoring pays and unlocks silently";
    EXPECT_EQ(player->Revenue(), revenue) << "every shown tile's objects replayed their income";
    EXPECT_EQ(upgradable("Level/Lounge/Lounge_object0")->upgradeLevel, 0) << "the last tile was never bought";
}

TEST_F(TileTest, TheFirstIncomeTickAfterARestartPaysTheWholeRestoredIncome) {
    // Each hop of the restored chain (hall, bar, lounge) takes a frame or more.
    auto build = [&] {
        Tile lounge = MakeTile("Lounge", {3000}, false);
        Tile bar = MakeTile("Bar", {1500}, false, [&](Tile& t) {
            Zone(t, UpgradeZonePosition::Top, Data("income_lounge", 300), lounge);
        });
        MakeTile("Hall", {600, 900}, true,
                 [&](Tile& t) { Zone(t, UpgradeZonePosition::Right, Data("income_bar", 200), bar); });
    };
    auto find = [](const char* path) { return engine::Engine::Get().Find(path); };
    auto upgradable = [&](const char* path) { return find(path)->GetComponent<game::Upgradable>(); };
    Managers();
    build();
    Begin();
    player->SetMoney(100000);
    PayLevel(*upgradable("Level/Hall/Hall_object0"));
    PayLevel(*upgradable("Level/Hall/Hall_object1"));
    Frames(1);
    Unlock(*find("Level/Hall/ZoneRight")->GetComponent<TileUpgrade>());
    Frames(2);
    PayLevel(*upgradable("Level/Bar/Bar_object0"));
    Frames(1);
    Unlock(*find("Level/Bar/ZoneTop")->GetComponent<TileUpgrade>());
    Frames(2);
    PayLevel(*upgradable("Level/Lounge/Lounge_object0"));
    const std::int32_t revenue = player->Revenue();
    // The sum is 120 + 200 + 300 + 500 + 500 = 1620, so a full income tick pays 1620 / 60 = 27.
    ASSERT_EQ(revenue, 120 + 600 / 3 + 900 / 3 + 1500 / 3 + 3000 / 6);
    const std::int32_t cash = player->Money();

    // A real start: the income is not held back.
    Rebuild(build);
    int frame = 0;
    // Runs a frame before the first comparison, because the avatar starts in the first frames, and
    // gives up after 30 frames. A tick that came with only the hall restored would pay 620 / 60 =
    // 10, and with the bar 1120 / 60 = 18, so paying too early shows in the amount.
    do Frames(1);
    while (player->Money() == cash && ++frame < 30);
    EXPECT_EQ(player->Money() - cash, revenue / 60) << "the first tick pays the whole restored income";
    EXPECT_EQ(player->Revenue(), revenue);
}

// Counts the payment steps asked of it, so a replay that runs on shows.
class CountedZone : public TileUpgrade {
    MANSION_COMPONENT(CountedZone, TileUpgrade)

public:
    // Counts before passing the call on, so steps that are refused or charge nothing are counted
    // as well.
    std::int32_t PayFee() override {
        ++payFeeCalls;
        return TileUpgrade::PayFee();
    }
    int payFeeCalls = 0;
};

TEST_F(TileTest, AZoneStoredFarAboveItsPriceReplaysNothingWhileLockedAndStopsOnceItCompletes) {
    std::vector<std::string> warnings;
    const auto listener = engine::Log::AddListener([&](const engine::LogMessage& m) {
        if (m.type == engine::LogType::Warning) warnings.push_back(m.text);
    });
    // Stored before the scene is built, since the zone takes its total from there when it wakes.
    // At 10 a step, replaying it in full would take 200 million calls.
    prefs.SetInt("edited_barRight", 2'000'000'000);
    Managers();
    Tile bar = MakeTile("Bar", {}, false);
    CountedZone* zone = nullptr;
    MakeTile("Hall", {100}, true, [&](Tile& t) {
        engine::GameObject* o = Inactive("ZoneRight", &t.root->transform());
        o->SetTag("Upgradable");
        // Built by hand because Zone() adds a plain TileUpgrade. Labels, icons and trigger are
        // left out, so opening and completing also have to work without them.
        zone = o->AddComponent<CountedZone>();
        zone->tileData.SetAsset(Data("edited_bar", 240));
        zone->upgradeZonePosition = UpgradeZonePosition::Right;
        zone->targetTransform = &bar.root->transform();
        o->SetActive(true);
    });
    Begin();
    ASSERT_TRUE(zone->isLocked);
    EXPECT_LE(zone->payFeeCalls, 1) << "a locked zone takes no step, so its first replay ends at once";

    player->SetMoney(1000);
    PayLevel(*engine::Engine::Get().Find("Level/Hall/Hall_object0")->GetComponent<game::Upgradable>());
    // Taken after the furniture is paid but before the tile's next tick, so the difference covers
    // just the replay that opening sets off.
    const int before = zone->payFeeCalls;
    // Two frames are far shorter than the confirm delay, so a zone that completes here cannot have
    // waited for cash to land.
    Frames(2);
    EXPECT_FALSE(zone->gameObject().activeSelf()) << "opened and completed in restore mode";
    EXPECT_TRUE(bar.root->activeSelf());
    EXPECT_LE(zone->payFeeCalls - before, 24 + 1) << "24 steps of 10 and the one that finds it complete";
    std::vector<std::string> about;
    // Other warnings may be logged along the way; only those quoting this key count, and exactly
    // one is expected although the replay is tried both while locked and once open.
    for (const auto& w : warnings)
        if (w.find("\"edited_barRight\"") != std::string::npos) about.push_back(w);
    ASSERT_EQ(about.size(), 1u);
    EXPECT_NE(about[0].find("2000000000"), std::string::npos) << about[0];
    EXPECT_NE(about[0].find("240"), std::string::npos) << about[0];
    EXPECT_EQ(prefs.GetInt("edited_barRight", 0), 2'000'000'000) << "the stored value is kept";
    engine::Log::RemoveListener(listener);
}

}  // namespace
}  // namespace growth_test
