/*
 * Plays upgradable objects through payment, lock opening and scene reloads. Pay takes steps on the
 * player's behalf, and the tests then watch levels, clock labels, revenue, analytics events and
 * navmesh rebakes as simulated time passes. The replay tests store a total, or play a scene and
 * rebuild it from the preference store alone, and check that the same state returns. Objects under
 * `level` need BuildScene first, and Start follows once they are all built.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "SceneSupport.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace game::testing {
namespace {

using Event = std::pair<std::string, std::string>;

// The controller is loaded from the asset database, because the tests depend on its real "Locked"
// state, its "Unlock" parameter and the animation that hides the ornament.
engine::Animator* AddLock(engine::Transform& parent) {
    engine::GameObject* lock = engine::GameObject::Create("HeartLock", &parent);
    auto* anim = lock->AddComponent<engine::Animator>();
    anim->SetController(engine::AssetDatabase::Load<engine::AnimatorController>("animators/HeartLock"));
    return anim;
}

// The payer's contract, as the avatar keeps it.
void Pay(PlayerController& player, Upgradable& u, int steps) {
    // PayFee keeps the object's own books and returns what the payer owes for the step. A step
    // that returns 0 leaves the money unchanged.
    for (int i = 0; i < steps; ++i) player.SetMoney(player.Money() - u.PayFee());
}

// ---- the lock ornament ----

class Ornament : public PlayerScene {};

TEST_F(Ornament, TheConfirmingStepOpensTheLockAndTheLevelUpFollowsPointNineSecondsLater) {
    BuildScene();
    engine::GameObject* root = engine::GameObject::Create("Chandelier", &level->transform());
    ProgressClock* clock = MakeClock(root->transform());
    engine::Animator* lock = AddLock(root->transform());
    // A second reference, held by the test. The upgradable drops its own at the confirming step,
    // and this one still shows what becomes of the ornament afterwards.
    engine::Ref<engine::GameObject> lockObject = &lock->gameObject();
    Upgradable* u = AddConfigured<Upgradable>(*root, [&](Upgradable& x) {
        x.identifier = "chandelier";
        x.upgradeDatas = Levels({100, 250});
        x.progressClock = clock;
        x.hearthLock = lockObject;
    });
    Start();
    // A price of 100 has a fee of 4, so 24 steps pay 96 and the 25th completes the price.
    Pay(*player, *u, 24);
    Frames(1);
    ASSERT_TRUE(lock->IsInState("Locked"));

    Pay(*player, *u, 1);  // the confirming step
    EXPECT_FALSE(u->hearthLock) << "the ornament is let go at once";
    EXPECT_TRUE(lock->GetBool("Unlock"));
    EXPECT_EQ(u->upgradeLevel, 0);
    EXPECT_EQ(clock->priceText->text(), "0");
    EXPECT_TRUE(clock->gameObject().activeSelf()) << "more levels follow";
    // The level has not risen yet, so without this rule a player who keeps standing there would go
    // on paying for a level that is already covered.
    EXPECT_EQ(u->PayFee(), 0) << "nothing is taken while the lock opens";
    EXPECT_EQ(u->pricePaid, 100);

    // Time is read from the engine and advances by whole frames, hence the tolerance of one and a
    // half frames. The two-second limit ends the wait if the level-up never comes.
    const double opened = engine::Time::time();
    while (u->upgradeLevel == 0 && engine::Time::time() - opened < 2) Frames(1);
    EXPECT_NEAR(engine::Time::time() - opened, 0.9, 1.5 * kFrame);
    // The scene starts with a revenue of 120, and a level adds a third of its price in whole
    // numbers: 100 / 3 is 33.
    EXPECT_EQ(player->Revenue(), 120 + 33);
    EXPECT_EQ(clock->priceText->text(), "250");
    EXPECT_EQ(clock->unlockLabel->text(), "Upgrade");
    // The confirming step returned 0, so the payer has given 24 times 4 while pricePaid stands at
    // the full 100.
    EXPECT_EQ(player->Money(), 3000 - 96);
    // The ornament's own animation takes it away; it is never destroyed in play.
    Frames(10);
    ASSERT_TRUE(lockObject);
    EXPECT_FALSE(lockObject->activeSelf());
}

// A price of 50 has a fee of 2, so 25 steps complete it. With no further level to sell, the clock
// goes at once, while the level itself still waits for the lock.
TEST_F(Ornament, ASingleLevelLockHidesTheClockAsItStartsOpening) {
    BuildScene();
    engine::GameObject* root = engine::GameObject::Create("Safe", &level->transform());
    ProgressClock* clock = MakeClock(root->transform());
    engine::Animator* lock = AddLock(root->transform());
    Upgradable* u = AddConfigured<Upgradable>(*root, [&](Upgradable& x) {
        x.identifier = "safe";
        x.upgradeDatas = Levels({50});
        x.progressClock = clock;
        x.hearthLock = &lock->gameObject();
    });
    Start();
    Pay(*player, *u, 25);
    EXPECT_FALSE(clock->gameObject().activeSelf());
    EXPECT_EQ(u->upgradeLevel, 0);
    Seconds(1);
    EXPECT_EQ(u->upgradeLevel, 1);
    // An object with a single level sends "unlocked" alone, with neither the "upgraded" nor the
    // "completed" event of objects with several levels.
    EXPECT_EQ(Events(), (std::vector<Event>{{"resource_safe_unlocked", ""}}));
}

// ---- events and the rebake ----

TEST_F(PlayerScene, AThreeLevelObjectSendsUpgradedTwiceAndCompletedOnce) {
    BuildScene();
    Upgradable* u = Pad("parlour_piano", {101, 253, 632}, {0, 0, 0});
    Start();
    // The fees are 5, 11 and 26, which take 21, 23 and 25 steps. That makes 69, so 75 steps finish
    // all three levels and the last six must add no event.
    Pay(*player, *u, 75);
    EXPECT_EQ(u->upgradeLevel, 3);
    EXPECT_EQ(Events(), (std::vector<Event>{{"resource_parlour_piano_upgraded", "1"},
                                            {"resource_parlour_piano_upgraded", "2"},
                                            {"resource_parlour_piano_completed", ""}}));
}

TEST_F(PlayerScene, ALevelUpThatBringsARebakeRequestsItAfterOnePointTwoSeconds) {
    BuildScene();
    Upgradable* u = Pad("counter", {100}, {0, 0, 0});
    u->bakeNavMeshOnUpdate = true;
    Start();
    Seconds(0.5);  // the scene start's own rebake
    // The count is read after the start-up rebake, so the wait below ends only on a rebake that
    // the level-up caused.
    const auto bakes = GameManager::rebakeCount;
    Pay(*player, *u, 25);
    ASSERT_EQ(u->upgradeLevel, 1);
    const double done = engine::Time::time();
    while (GameManager::rebakeCount == bakes && engine::Time::time() - done < 3) Frames(1);
    // 1.2 s to the request, then the manager's 0.1 s debounce.
    EXPECT_NEAR(engine::Time::time() - done, 1.2 + 0.1, 3 * kFrame);
}

// ---- the replay at scene start ----

TEST_F(PlayerScene, AStoredTotalIsReplayedIntoLevelsIncomeAndEvents) {
    engine::PlayerPrefs::SetInt("stage", 220);
    // Made before the avatar, as a scene file may list it: the avatar's reset of Revenue must
    // still come first.
    Upgradable* u = MakeUpgradable("stage", {100, 1000});
    BuildScene();
    Start();
    // Of the stored 220, the first 100 buys level 1 and the other 120 goes towards the second
    // price: 1000 - 120 = 880. The new fee is 1000 / 25 = 40.
    EXPECT_EQ(u->upgradeLevel, 1);
    EXPECT_EQ(u->amountDue, 880);
    EXPECT_EQ(u->sendAmount, 880);
    EXPECT_EQ(u->fee, 40);
    EXPECT_EQ(u->pricePaid, 220);
    EXPECT_FALSE(u->SaveRecall);
    EXPECT_EQ(player->Revenue(), 120 + 33);
    EXPECT_EQ(player->Money(), 3000) << "the replay charges nobody";
    EXPECT_EQ(Events(), (std::vector<Event>{{"resource_stage_upgraded", "1"}}));
}

// Everything a scene start has to rebuild, in one comparable record.
struct Snapshot {
    // The defaulted comparison covers every field, so one added here is compared without further
    // work. It also needs a value in Take.
    struct Object {
        std::int32_t level, price, fee, amountDue, sendAmount, pricePaid;
        bool lockHeld;
        std::string clockPrice, clockCaption;
        bool clockShown;
        bool operator==(const Object&) const = default;
    };
    std::vector<Object> objects;
    std::int32_t revenue = 0;
    bool modelShown = false, candelabraShown = false, lidOpen = false, lidClosed = false,
         counterBlocks = false, lockVisible = false;
    // Compared by address: both scenes must end with the very same loaded material on the bench.
    const engine::Material* benchMaterial = nullptr;
    bool operator==(const Snapshot&) const = default;
};

// Lets gtest show a readable record when two snapshots differ. The price, fee, lockHeld and
// benchMaterial are compared but not printed, so two records that look alike here differ in one of
// those.
void PrintTo(const Snapshot& s, std::ostream* os) {
    *os << "revenue " << s.revenue;
    for (const auto& o : s.objects)
        *os << " | level " << o.level << " due " << o.amountDue << " sent-left " << o.sendAmount << " paid "
            << o.pricePaid << " clock " << o.clockPrice << "/" << o.clockCaption
            << (o.clockShown ? "" : " hidden");
    *os << " | model " << s.modelShown << " candelabra " << s.candelabraShown << " lid " << s.lidOpen
        << s.lidClosed << " counter " << s.counterBlocks << " lock " << s.lockVisible;
}

// The handles a snapshot needs. A Ref tests false once its object is gone, which the lock relies
// on; the order of `objects` matters, because the reload test picks them by index.
struct Showroom {
    std::vector<Upgradable*> objects;  // piano, chandelier, counter
    engine::Ref<engine::GameObject> model, candelabra, lock;
    engine::Ref<engine::MeshRenderer> lidOpen, lidClosed, bench;
    engine::Ref<engine::BoxCollider> counterBlock;
};

class Replay : public PlayerScene {
protected:
    // Builds the same scene for the played and the reloaded run, so that any difference between
    // their snapshots comes from the upgrades. The piano covers shown objects, a mesh swap and a
    // material change over three levels, the chandelier covers a lock, and the bar covers a
    // collider and a rebake.
    Showroom BuildShowroom() {
        Showroom s;
        velvet.SetAsset(engine::AssetDatabase::Load<engine::Material>("materials/velvet_red"));

        engine::GameObject* piano = engine::GameObject::Create("Piano", &level->transform());
        ProgressClock* clock = MakeClock(piano->transform());
        s.model = engine::GameObject::Create("Model", &piano->transform());
        s.model->SetActive(false);
        s.lidClosed = engine::GameObject::Create("LidClosed", &s.model->transform())
                          ->AddComponent<engine::MeshRenderer>();
        s.lidOpen = engine::GameObject::Create("LidOpen", &s.model->transform())
                        ->AddComponent<engine::MeshRenderer>();
        s.lidOpen->SetEnabled(false);
        s.bench =
            engine::GameObject::Create("Bench", &s.model->transform())->AddComponent<engine::MeshRenderer>();
        // Gives the bench one empty material slot, the slot 0 that the second level's material
        // change names.
        s.bench->SetMaterials({engine::AssetRef<engine::Material>{}});
        s.candelabra = engine::GameObject::Create("Candelabra", &s.model->transform());
        s.candelabra->SetActive(false);
        s.objects.push_back(AddConfigured<Upgradable>(*piano, [&](Upgradable& x) {
            x.identifier = "replay_piano";
            x.upgradeDatas = Levels({101, 253, 632});
            x.progressClock = clock;
            x.upgradeDatas[0].changeGameobjecthDatas.push_back({s.model, nullptr, true});
            x.upgradeDatas[1].changeMeshDatas.push_back({s.lidOpen, s.lidClosed});
            x.upgradeDatas[1].changeMaterialDatas.push_back({velvet, s.bench, 0});
            // The reload test stops at level 2, so this change belongs to a level that is never
            // reached and the candelabra must look the same after both runs.
            x.upgradeDatas[2].changeGameobjecthDatas.push_back({s.candelabra, nullptr, true});
        }));

        engine::GameObject* chandelier = engine::GameObject::Create("Chandelier", &level->transform());
        s.lock = &AddLock(chandelier->transform())->gameObject();
        s.objects.push_back(AddConfigured<Upgradable>(*chandelier, [&](Upgradable& x) {
            x.identifier = "replay_chandelier";
            x.upgradeDatas = Levels({68, 170});
            x.hearthLock = s.lock;
        }));

        engine::GameObject* bar = engine::GameObject::Create("Bar", &level->transform());
        s.counterBlock =
            engine::GameObject::Create("Counter", &bar->transform())->AddComponent<engine::BoxCollider>();
        // Starts disabled, so an enabled collider in a snapshot is the work of the first level.
        s.counterBlock->SetEnabled(false);
        s.objects.push_back(AddConfigured<Upgradable>(*bar, [&](Upgradable& x) {
            x.identifier = "replay_counter";
            x.upgradeDatas = Levels({89, 223});
            x.bakeNavMeshOnUpdate = true;
            x.upgradeDatas[0].changeColliderDatas.push_back({s.counterBlock, nullptr});
        }));
        return s;
    }

    // Reads the state without changing it. Objects with no clock keep the empty strings and
    // `false` given here, so they compare equal between runs.
    Snapshot Take(const Showroom& s) const {
        Snapshot out;
        for (Upgradable* u : s.objects) {
            Snapshot::Object o{u->upgradeLevel,
                               u->price,
                               u->fee,
                               u->amountDue,
                               u->sendAmount,
                               u->pricePaid,
                               static_cast<bool>(u->hearthLock),
                               "",
                               "",
                               false};
            if (ProgressClock* c = u->progressClock.get()) {
                o.clockPrice = c->priceText->text();
                o.clockCaption = c->unlockLabel->text();
                o.clockShown = c->gameObject().activeInHierarchy();
            }
            out.objects.push_back(o);
        }
        out.revenue = player->Revenue();
        out.modelShown = s.model->activeSelf();
        out.candelabraShown = s.candelabra->activeSelf();
        out.lidOpen = s.lidOpen->enabled();
        out.lidClosed = s.lidClosed->enabled();
        out.counterBlocks = s.counterBlock->enabled();
        // After play the ornament still exists but is inactive, while after a replay it is gone.
        // The test of the Ref comes first, so both cases give false without touching a missing
        // object.
        out.lockVisible = s.lock && s.lock->activeInHierarchy();
        out.benchMaterial = s.bench->material();
        return out;
    }

    engine::AssetRef<engine::Material> velvet;
};

TEST_F(Replay, AReloadRebuildsLevelsSceneChangesAndIncomeExactly) {
    BuildScene();
    Showroom live = BuildShowroom();
    Start();
    Upgradable& piano = *live.objects[0];
    Upgradable& chandelier = *live.objects[1];
    Upgradable& counter = *live.objects[2];
    // Pays until the wanted number of levels is gained. The check of sendAmount is needed for
    // locked objects: no frames run in this loop, so the level could not rise while the lock opens
    // and the loop would never end.
    auto payLevels = [&](Upgradable& u, int levels) {
        for (int target = u.upgradeLevel + levels; u.upgradeLevel < target && u.sendAmount > 0;)
            Pay(*player, u, 1);
    };
    payLevels(piano, 2);
    // Leaves the piano part of the way into its third level, so the amounts due and sent are
    // compared as well as whole levels.
    Pay(*player, piano, 3);
    payLevels(chandelier, 1);  // stops when the last fee is sent: the lock is opening
    // Longer than the 0.9 seconds the lock takes, so the chandelier has its level before the next
    // payment. Five steps at 170's fee of 7 then put 35 towards the second one.
    Seconds(1);
    Pay(*player, chandelier, 5);
    payLevels(counter, 2);
    // Long enough for the rebake that follows a counter level after 1.2 seconds.
    Seconds(1.5);
    ASSERT_EQ(piano.upgradeLevel, 2);
    ASSERT_EQ(chandelier.upgradeLevel, 1);
    ASSERT_EQ(counter.upgradeLevel, 2);
    const Snapshot played = Take(live);
    // Each price is divided on its own, dropping the fraction: 33 + 84 + 22 + 29 + 74 = 242.
    // Dividing the summed prices of 734 would give 244 instead.
    EXPECT_EQ(played.revenue, 120 + 101 / 3 + 253 / 3 + 68 / 3 + 89 / 3 + 223 / 3);
    const std::int32_t money = player->Money();
    const auto levelEvents = Events().size();

    // The next scene start: only the preference store remains.
    engine::Engine::Get().Reset();
    engine::Platform::Install();
    // Installed anew before the scene is built, so that the replay's events are caught and
    // Events() counts those of this run alone.
    InstallAnalytics();
    BuildScene();
    Showroom again = BuildShowroom();
    Start();
    Seconds(0.5);
    // The snapshot must match in full, including the part payments, although this run never calls
    // Pay.
    EXPECT_EQ(Take(again), played);
    EXPECT_FALSE(again.lock) << "the replay removes the ornament instead of playing it";
    EXPECT_EQ(player->Money(), money) << "nobody is charged twice";
    EXPECT_EQ(Events().size(), levelEvents) << "the replay sends the level events again";
}

// ---- a stored total above the full price ----

// Counts the payment steps asked of it, so a replay that runs on past completion shows.
class CountedUpgradable : public Upgradable {
    MANSION_COMPONENT(CountedUpgradable, Upgradable)

public:
    // Replaces the virtual method, so steps that the base class takes during its own replay are
    // counted too.
    std::int32_t PayFee() override {
        ++payFeeCalls;
        return Upgradable::PayFee();
    }
    int payFeeCalls = 0;
};

struct StoredTotal {
    const char* what;
    std::vector<std::int32_t> prices;
    std::int32_t stored;
    std::int32_t level;     // reached by the replay
    std::int32_t fullPaid;  // what paying every level stores; 0 when no warning is due
};

void PrintTo(const StoredTotal& c, std::ostream* os) {
    *os << c.what;
}

// PlayerScene is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class OverpaidReplay : public PlayerScene, public ::testing::WithParamInterface<StoredTotal> {
protected:
    void SetUp() override {
        PlayerScene::SetUp();
        // Listens before the test body builds the scene, since the warning is given during the
        // replay at scene start. TearDown removes the listener first because it captures `this`.
        listener = engine::Log::AddListener([this](const engine::LogMessage& m) {
            if (m.type == engine::LogType::Warning) warnings.push_back(m.text);
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener);
        PlayerScene::TearDown();
    }
    // Matches the key together with its quotation marks, so a longer key that merely contains this
    // one is not counted.
    std::vector<std::string> WarningsAbout(const std::string& key) const {
        std::vector<std::string> out;
        for (const auto& w : warnings)
            if (w.find("\"" + key + "\"") != std::string::npos) out.push_back(w);
        return out;
    }
    engine::Log::ListenerId listener = 0;
    std::vector<std::string> warnings;
};

TEST_P(OverpaidReplay, TheReplayEndsAtCompletionWarnsOnceAndKeepsTheStoredTotal) {
    const StoredTotal& c = GetParam();
    // The total has to be in the store before the object wakes and the scene starts, because the
    // replay reads it there.
    engine::PlayerPrefs::SetInt("old_sofa", c.stored);
    BuildScene();
    engine::GameObject* o = engine::GameObject::Create("OldSofa", &level->transform());
    o->SetTag("Upgradable");
    // The trigger is for the end of the test, where the player steps into the object. It reaches
    // from the ground to a height of 2.
    auto* trigger = o->AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {2, 2, 2};
    trigger->center = {0, 1, 0};
    // MakeUpgradable creates the plain class, so the tag and price list are set by hand for the
    // counting one.
    auto* u = AddConfigured<CountedUpgradable>(*o, [&](CountedUpgradable& x) {
        x.identifier = "old_sofa";
        for (std::int32_t p : c.prices) {
            x.upgradeDatas.emplace_back();
            x.upgradeDatas.back().UpgradePrice = p;
        }
    });
    Start();

    std::int32_t steps = 0;
    std::int32_t income = 120;
    for (std::size_t i = 0; i < c.prices.size(); ++i) {
        // The fee is a twenty-fifth of the price, rounded up: 250 gives 274 / 25 = 10. The step
        // count is rounded up as well, so 250 takes 25 steps and both levels of {100, 250} take
        // 50.
        const std::int32_t fee = (c.prices[i] + 24) / 25;
        steps += (c.prices[i] + fee - 1) / fee;
        if (static_cast<std::int32_t>(i) < c.level) income += Upgradable::RevenueIncrease(c.prices[i]);
    }
    EXPECT_EQ(u->upgradeLevel, c.level);
    EXPECT_EQ(player->Revenue(), income);
    // For a stored million at a fee of 10, a replay that ran through the whole total would need
    // about 100,000 calls. Here 51 is the most allowed.
    EXPECT_LE(u->payFeeCalls, steps + 1)
        << "no step is asked of a completed object but the one that finds it so";
    const auto about = WarningsAbout("old_sofa");
    if (c.fullPaid == 0) {
        // The message is evaluated only when the check fails, and then the list has a first
        // element.
        EXPECT_TRUE(about.empty()) << about.front();
    } else {
        ASSERT_EQ(about.size(), 1u);
        // The warning must name both numbers, the stored total and what the levels cost, so that a
        // reader of the log can compare them.
        EXPECT_NE(about[0].find(std::to_string(c.stored)), std::string::npos) << about[0];
        EXPECT_NE(about[0].find(std::to_string(c.fullPaid)), std::string::npos) << about[0];
    }
    // The excess is neither cut off nor written back: pricePaid shows the stored number even when
    // it is far above the full price.
    EXPECT_EQ(u->pricePaid, c.stored);

    if (c.level < static_cast<std::int32_t>(c.prices.size())) return;  // still for sale
    // Standing in the completed object takes nothing and leaves the stored total alone.
    const std::int32_t cash = player->Money();
    // Gives the live payment path a full second on the finished object. Neither the player's money
    // nor the stored total may move.
    StepInto({0, 0, 0});
    Seconds(1);
    EXPECT_EQ(player->Money(), cash);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("old_sofa"), c.stored);
}

// A total of 220 buys the first level and leaves 120 towards the second, so nothing is in excess;
// 350 is exact and also silent. Two thousand million lies just under the 32-bit limit of
// 2,147,483,647, so sums made with it during the replay have little room before they overflow.
INSTANTIATE_TEST_SUITE_P(
    StoredTotals, OverpaidReplay,
    ::testing::Values(
        StoredTotal{"part of the second level", {100, 250}, 220, 1, 0},
        StoredTotal{"exactly both levels", {100, 250}, 350, 2, 0},
        StoredTotal{"a hand-edited million", {100, 250}, 1'000'000, 2, 350},
        // The replay counts the next level's fee after a level-up; a smaller
        // later fee must not read as an excess.
        StoredTotal{"both levels, the second with the smaller fee", {1000, 100}, 1100, 2, 0},
        StoredTotal{
            "near the int limit, the second with the smaller fee", {1000, 100}, 2'000'000'000, 2, 1100}));

}  // namespace
}  // namespace game::testing
