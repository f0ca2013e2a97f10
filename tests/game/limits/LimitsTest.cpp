// A long career meets the end of the int32 amounts: cash and income stop at the largest value,
// whatever adds to them, and the stored cash follows.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "GameplayFixture.h"
#include "establishment/Worker.h"
#include "establishment/WorkerData.h"
#include "money/Collectable.h"
#include "money/MoneySpawner.h"

namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vec3;

constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
constexpr Vec3 kAvatarAt{20, 0, 20};

class Limits : public gameplay_test::GameplayFixture {
protected:
    // A fresh scene after its first frame, with income ticks held back until a case runs one.
    void Play() {
        // Runs once per case on top of the fixture's own SetUp, which allows repeated calls. The
        // preferences go first, so that nothing stored by the previous case is there when the new
        // managers and avatar wake.
        prefs.DeleteAll();
        SetUp();
        Managers();
        Avatar(kAvatarAt);
        Frames(1);
        player->revenueTimer = 1e9f;
    }
    void IncomeTick() {
        // With the timer at 0 the next frame pays one tick. The timer is then pushed far out
        // again, so the frames that follow add no income of their own.
        player->revenueTimer = 0;
        Frames(1);
        player->revenueTimer = 1e9f;
    }
    // Physics steps while the avatar stands still, until `done` or a minute has passed.
    static void StandUntil(const std::function<bool()>& done) {
        // At most 60 * 50 = 3000 fixed steps. Running out of them is not reported here, so callers
        // assert the state they waited for.
        for (int i = 0; i < 60 * 50 && !done(); ++i) Frames(1, engine::Time::kFixedDeltaTime);
    }
    // A cash item lying where the avatar stands, worth `reward`.
    static game::Collectable* CashItem(std::int32_t reward) {
        GameObject* o = Inactive("Cash");
        o->SetTag("Collectable");
        // One unit up is the centre of the avatar's trigger, a sphere of radius 0.45 in the
        // fixture, so the two overlap from the start.
        o->transform().SetPosition(kAvatarAt + Vec3{0, 1, 0});
        o->AddComponent<engine::BoxCollider>()->isTrigger = true;
        o->AddComponent<engine::Rigidbody>()->isKinematic = true;
        auto* item = o->AddComponent<game::Collectable>();
        item->reward = reward;
        o->SetActive(true);
        return item;
    }
    // A worker with one level per price (the first is where it starts), paid where the avatar stands.
    game::Worker* Performer(std::vector<std::int32_t> prices, const std::string& tag = "Worker") {
        // The levels are filled before the object is switched on, so the worker wakes with its
        // data. With prices {0, 1000} it starts at level 0, and 1000 pays for level 1.
        auto data = std::make_shared<game::WorkerData>();
        for (std::int32_t p : prices) {
            data->Levels.emplace_back();
            data->Levels.back().LevelPrice = p;
        }
        GameObject* o = Inactive("singer");
        o->SetTag(tag);
        o->transform().SetPosition(kAvatarAt);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = {2.4f, 2, 2.4f};
        auto* w = o->AddComponent<game::Worker>();
        w->identifier = "singer";
        w->workerData.SetAsset(std::move(data));
        o->SetActive(true);
        return w;
    }
};

TEST_F(Limits, CashStopsAtTheLargestAmountWhateverAddsToIt) {
    struct Case {
        const char* name;
        // Must not exceed what the case adds, or the cash stays short of the limit: a tick on an
        // income of 6000 has to bring at least 50, and one with both boosts at least 250.
        std::int32_t below;  // how far under the limit the cash starts
        std::function<void()> add;
    };
    // Built before the first Play call, which works because the lambdas capture this and read
    // player and ui only when run: each Play replaces both pointers.
    const Case cases[] = {
        {"an income tick", 50,
         [this] {
             player->SetRevenue(6000);
             IncomeTick();
         }},
        {"an income tick with both boosts", 250,
         [this] {
             player->SetRevenue(6000);
             player->doubleCurrencyTimer = 10;
             player->doubleTimeTimer = 10;
             IncomeTick();
         }},
        {"a cash item picked up", 10,
         [this] {
             CashItem(1000);
             Frames(2);
         }},
        {"a gold bar cashed", 10,
         [this] {
             game::MoneySpawner::currentGoldBar = CashItem(5000);
             ui->OnGoldBarRewarded();
         }},
        {"the instant-cash reward", 10,
         [this] {
             ui->flyingRewardInstantCashRewardAmount = 5000;
             ui->OnFlyingRewardInstantCashRewarded();
         }},
        // 24 instalments of 2 overpay a price of 49 by one, which the 25th gives back.
        {"the refund of a level's last instalment", 0,
         [this] {
             game::Upgradable* sofa = Object("sofa", {49}, kAvatarAt);
             player->SetMoney(10000);
             StandUntil([&] { return sofa->sendAmount == 1; });
             ASSERT_EQ(sofa->sendAmount, 1);
             // Topping up only now puts the cash at the limit for the final step, with no room
             // left for what it gives back.
             player->SetMoney(kTop);
             StandUntil([&] { return sofa->upgradeLevel == 1; });
             ASSERT_EQ(sofa->upgradeLevel, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play();
        player->SetMoney(kTop - c.below);
        c.add();
        // The amount in memory, the stored one and the label have to agree; the label shows
        // 2147483647 in thousands with one decimal.
        EXPECT_EQ(player->Money(), kTop);
        EXPECT_EQ(PlayerPrefs::GetInt("Money"), kTop);
        EXPECT_EQ(ui->coinTextGamePlayPanel->text(), "2147483.6k");
    }
}

TEST_F(Limits, IncomeStopsAtTheLargestAmountWhateverRaisesIt) {
    struct Case {
        const char* name;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"furniture reaching its next level",
         [this] {
             game::Upgradable* sofa = Object("sofa", {3000, 6000}, kAvatarAt);
             StandUntil([&] { return sofa->upgradeLevel == 1; });
             ASSERT_EQ(sofa->upgradeLevel, 1);
         }},
        {"a worker paid to its next level",
         [this] {
             game::Worker* w = Performer({0, 1000});
             StandUntil([&] { return w->workerLevel == 1; });
             ASSERT_EQ(w->workerLevel, 1);
         }},
        {"a worker raised by the stage it performs on",
         [this] {
             game::Worker* w = Performer({0, 1000}, "Untagged");
             game::Upgradable* stage = Object("stage", {500, 900}, kAvatarAt);
             stage->upgradeDatas[0].workerToUpgrade.emplace_back(w);
             StandUntil([&] { return w->workerLevel == 1; });
             ASSERT_EQ(w->workerLevel, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play();
        player->SetMoney(100000);
        // Only 10 below the limit, so even a small rise overshoots it. The cash set just before
        // covers the dearest first step, 3000.
        player->SetRevenue(kTop - 10);
        c.raise();
        EXPECT_EQ(player->Revenue(), kTop);
        EXPECT_EQ(ui->revenueText->text(), "2147483.6k/min");
    }
}

TEST_F(Limits, TheBoostedIncomeShownStopsAtTheLargestAmount) {
    Play();
    // The boosts go on before the income is set, as no frame runs afterwards to refresh the label.
    // The income itself is in range at 1073741823; four times that is 4294967292, which would wrap
    // to -4 in 32 bits.
    player->doubleCurrencyTimer = 10;
    player->doubleTimeTimer = 10;
    player->SetRevenue(kTop / 2);
    EXPECT_EQ(player->BoostedRevenue(), kTop);
    EXPECT_EQ(ui->revenueText->text(), "2147483.6k/min") << "four times the income, not a wrapped negative 0";
}

}  // namespace
