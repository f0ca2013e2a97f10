/*
 * Plays the avatar through income, boosts, pickups, payments and popups, and watches the cash, the
 * labels and the stored values. Play builds the managers and the avatar and runs one frame, which
 * already pays the first income. From there a test sets the stick, the timers or the position by
 * hand and advances frames; payments are stepped in physics time, income in ticks one second
 * apart. Both change the same cash, so the helpers that record payments push the next income tick
 * away. Stored values outlive a second SetUp, which stands for the next start of the game.
 */
#include "player/PlayerController.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "customers/AIController.h"
#include "engine/platform/SimulatedReviewService.h"
#include "establishment/PurchaseZone.h"
#include "money/Collectable.h"

namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vec3;
using game::PlayerController;
using game::UIManager;

class PlayerControllerTest : public gameplay_test::GameplayFixture {
protected:
    // The managers and the avatar after the first frame (play enabled, first income paid).
    PlayerController* Play(Vec3 at = {20, 0, 20}) {
        Managers();
        Avatar(at);
        Frames(1);
        return player;
    }
    // Runs one income tick now and answers what it paid.
    std::int32_t Tick() {
        // A timer at zero makes the income due on the next frame. The result is the plain
        // difference in cash, so the avatar must not stand on something it pays for or pick up
        // cash in that frame.
        player->revenueTimer = 0;
        std::int32_t before = player->Money();
        Frames(1);
        return player->Money() - before;
    }
    std::string CoinLabel() const { return ui->coinTextGamePlayPanel->text(); }
    std::string IncomeLabel() const { return ui->revenueText->text(); }
    // The instalments charged while standing still for `seconds`.
    // A customer as its looks carry one: the trigger body (for the doors) on a child.
    static GameObject* Guest(Vec3 at) {
        // The guest stays inactive until the body with its collider and rigidbody is complete, so
        // that it enters the scene as a whole.
        GameObject* o = Inactive("Guest");
        o->transform().SetPosition(at);
        o->AddComponent<game::AIController>();
        GameObject* body = GameObject::Create("Body", &o->transform());
        auto* capsule = body->AddComponent<engine::CapsuleCollider>();
        capsule->isTrigger = true;
        capsule->center = {0, 0.9f, 0};
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        body->AddComponent<engine::Rigidbody>()->isKinematic = true;
        o->SetActive(true);
        return o;
    }
    // The physics steps, of the next `count`, on which an instalment was charged.
    std::vector<int> PaymentSteps(int count) {
        std::vector<int> steps;
        for (int i = 0; i < count; ++i) {
            player->revenueTimer = 10;  // no income in the way
            std::int32_t before = player->Money();
            // One frame as long as one physics step, so that the index i is the number of the step
            // and the distance between two entries can be read as a cooldown.
            Frames(1, engine::Time::kFixedDeltaTime);
            if (player->Money() != before) steps.push_back(i);
        }
        return steps;
    }
    std::vector<std::int32_t> Charges(double seconds) {
        std::vector<std::int32_t> out;
        // Counts 50 physics steps to the second, so Charges(1.0) covers 50 of them.
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
            player->revenueTimer = 10;  // no income in the way
            std::int32_t before = player->Money();
            Frames(1, engine::Time::kFixedDeltaTime);
            // Cash that leaves the avatar is recorded as a positive number, cash that comes back
            // as a negative one.
            if (player->Money() != before) out.push_back(before - player->Money());
        }
        return out;
    }
};

TEST_F(PlayerControllerTest, AFreshInstallStartsWithThreeThousandStoredAndIncomeOf120) {
    Play();
    EXPECT_EQ(PlayerPrefs::GetInt("Money", -1), 3002) << "3000, then the first second's income";
    // An income of 120 per minute pays 120 / 60 = 2 in one tick. The label still reads 3.00k for
    // 3002 because its decimals are cut.
    EXPECT_EQ(player->Revenue(), 120);
    EXPECT_EQ(CoinLabel(), "3.00k");
    EXPECT_EQ(IncomeLabel(), "120/min");
}

TEST_F(PlayerControllerTest, StoredCashAndBoostsCarryOverToTheNextStart) {
    PlayerPrefs::SetInt("Money", 50);
    PlayerPrefs::SetFloat("DoubleTime", 12);
    Managers();
    Avatar();
    // While the avatar is disabled no income tick runs, so the boost still has its full 12 s when
    // the second frame starts.
    player->SetEnabled(false);  // look before the first income tick
    Frames(1);
    player->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(player->doubleTimeTimer, 11) << "12 at start, one tick later 11";
    EXPECT_EQ(player->doubleCurrencyTimer, PlayerController::kBoostRanOut) << "no stored double cash";
    // One tick of 120 / 60 = 2, doubled by the stored double-speed boost.
    EXPECT_EQ(player->Money(), 50 + 2 * 2);
}

// Cash stored as text (by hand, or by another program) cannot be read as cash; the start says
// so once and leaves the text in the store until the game's first change of cash.
TEST_F(PlayerControllerTest, CashStoredAsAnotherTypeIsReportedAndKeptUntilTheCashChanges) {
    PlayerPrefs::SetString("Money", "5000");
    Managers();
    Avatar();
    player->revenueTimer = 10;  // look before the first income tick
    Frames(1);
    EXPECT_EQ(player->Money(), 0);
    EXPECT_EQ(CoinLabel(), "0");
    EXPECT_EQ(PlayerPrefs::GetString("Money"), "5000") << "the start does not write the unread value over it";
    EXPECT_TRUE(Logged("\"Money\" is stored as string but read as int"));

    player->revenueTimer = 0;
    Frames(1);
    EXPECT_EQ(PlayerPrefs::GetInt("Money", -1), 2) << "the first tick's cash replaces it";
}

TEST_F(PlayerControllerTest, IncomeTicksPayAFixedShareOfTheRevenueTimesTheRunningBoosts) {
    struct Case {
        std::int32_t revenue;
        float doubleCash, doubleTime;
        std::int32_t paid;
        const char* label;  // the income label during the tick
    };
    // A tick pays a sixtieth of the revenue, cut towards zero: 119 gives 1, 59 gives 0 and -61
    // gives -1. With 600 the base is 10, and both boosts together make it 40. When double cash has
    // one second left, it still adds its 10, but double speed then adds 10 instead of 20, which
    // gives 30. The label multiplies the yearly-looking per-minute figure instead, 600 x 4 =
    // 2.40k, and shows a negative one as 0.
    Play();
    for (const Case& c : std::vector<Case>{{120, 0, 0, 2, "120/min"},
                                           {119, 0, 0, 1, "119/min"},
                                           {59, 0, 0, 0, "59/min"},
                                           {600, 10, 10, 40, "2.40k/min"},
                                           {600, 5, 0, 20, "1.20k/min"},
                                           {600, 0, 5, 20, "1.20k/min"},
                                           // double cash ends before the double-speed step looks at it
                                           {600, 1, 10, 30, "2.40k/min"},
                                           {-61, 0, 0, -1, "0/min"},
                                           {-59, 0, 0, 0, "0/min"}}) {
        player->SetRevenue(c.revenue);
        player->doubleCurrencyTimer = c.doubleCash;
        player->doubleTimeTimer = c.doubleTime;
        EXPECT_EQ(Tick(), c.paid) << "revenue " << c.revenue << ", boosts " << c.doubleCash << "/"
                                  << c.doubleTime;
        EXPECT_EQ(IncomeLabel(), c.label) << "revenue " << c.revenue;
        // The tick has rearmed the timer for one second.
        EXPECT_EQ(player->revenueTimer, 1);
    }
}

TEST_F(PlayerControllerTest, ABoostCountsDownOncePerTickThenItsKeyGoesAndTheMarkerStays) {
    PlayerPrefs::SetFloat("DoubleCurrency", 1.0f);
    // Takes the boost from 1 to 0 and stores that 0. It takes one more tick to notice that the
    // boost has run out, delete the key and set the marker, which later ticks leave alone.
    Play();  // the first tick
    EXPECT_TRUE(PlayerPrefs::HasKey("DoubleCurrency"));
    EXPECT_EQ(PlayerPrefs::GetFloat("DoubleCurrency", -1), 0.0f);
    Tick();
    EXPECT_FALSE(PlayerPrefs::HasKey("DoubleCurrency"));
    EXPECT_EQ(player->doubleCurrencyTimer, PlayerController::kBoostRanOut);
    Tick();
    EXPECT_EQ(player->doubleCurrencyTimer, PlayerController::kBoostRanOut);
}

TEST_F(PlayerControllerTest, TheDoubleSpeedBoostSpeedsUpTheWalkAndItsTrail) {
    Play();
    GameObject* trail = GameObject::Create("Trail");
    auto* particles = trail->AddComponent<engine::ParticleSystem>();
    particles->playOnAwake = false;
    player->doubleTimeTrail = particles;
    // Two seconds last for two ticks, 2 to 1 and 1 to 0; the third one finds the boost spent and
    // stops the trail.
    player->doubleTimeTimer = 2;
    Tick();
    EXPECT_TRUE(particles->IsPlaying());
    Joystick().Set({1, 0});
    Vec3 before = player->transform().position();
    Frames(6);
    // Six frames are 0.1 s, so at the boosted 16.2 units per second the avatar covers about 1.62
    // units.
    EXPECT_NEAR(player->transform().position().x - before.x, 16.2f * 0.1f, 0.05f);
    Tick();
    Tick();
    EXPECT_FALSE(particles->IsPlaying()) << "stopped on the tick after it ran out";
}

TEST_F(PlayerControllerTest, TheRevenueAboveTwoThousandAsksForTheReviewOncePerInstall) {
    Play();
    // Exactly 2000 is not above the limit. 2001 triggers the request, and 5000 must not trigger
    // another.
    player->SetRevenue(2000);
    player->SetRevenue(2001);
    player->SetRevenue(5000);
    Seconds(2);
    EXPECT_EQ(engine::Platform::simulatedReview().requestCount(), 1);
    EXPECT_TRUE(game::DataManager::isRatingShown());

    SetUp();  // the next start, same install
    Play();
    player->SetRevenue(9000);
    Seconds(2);
    // The request count starts anew with the second start, so zero means that the stored flag held
    // the request back.
    EXPECT_EQ(engine::Platform::simulatedReview().requestCount(), 0);
}

TEST_F(PlayerControllerTest, CashBelowZeroShowsAsZero) {
    Play();
    player->SetMoney(-30);
    EXPECT_EQ(CoinLabel(), "0");
    EXPECT_EQ(PlayerPrefs::GetInt("Money"), -30) << "no clamping in the value itself";
}

TEST_F(PlayerControllerTest, APickupAddsItsValueShowsTheDollarSignForASecondAndPulses) {
    Play();
    // The sign is a hidden object with its text on a child; while it is shown, the text can be
    // found below the avatar, which is how the test looks for it.
    GameObject* sign = Inactive("DollarSign");
    GameObject* text = GameObject::Create("Label", &sign->transform());
    text->AddComponent<engine::Text>();
    player->dollarSign = sign;

    GameObject* cash = Inactive("Cash");
    cash->SetTag("Collectable");
    cash->transform().SetPosition(player->transform().position() + Vec3{0, 1, 0});
    cash->AddComponent<engine::BoxCollider>()->isTrigger = true;
    cash->AddComponent<engine::Rigidbody>()->isKinematic = true;
    cash->AddComponent<game::Collectable>()->reward = 25;
    cash->SetActive(true);
    // Clears earlier pulses so that the one counted below belongs to the pickup.
    Haptics().ClearRecord();
    std::int32_t before = player->Money();
    // Keeps income out of the sum, which must grow by exactly 25.
    player->revenueTimer = 10;
    Frames(2);

    EXPECT_EQ(player->Money(), before + 25);
    EXPECT_TRUE(cash->GetComponents<engine::Collider>().empty()) << "it cannot be picked up twice";
    engine::Text* shown = player->gameObject().GetComponentInChildren<engine::Text>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "<size=80%>$</size><color=#2AEF14>25");
    ASSERT_EQ(Haptics().played().size(), 1u);
    EXPECT_EQ(Haptics().played()[0].type, engine::HapticType::MediumImpact);
    Seconds(1.05);
    EXPECT_EQ(player->gameObject().GetComponentInChildren<engine::Text>(), nullptr) << "gone after 1 s";
}

TEST_F(PlayerControllerTest, OneInstalmentPerCooldownAndNoSplitInstalmentWhenShort) {
    game::Upgradable* sofa = Object("sofa", {1000}, {20, 0, 20});  // fee 40
    Play();
    player->SetMoney(100);
    // The fee is 1000 / 25 = 40. Two instalments leave 100 - 80 = 20, which is less than a fee, so
    // nothing more is charged and the remainder is not used as a smaller payment.
    EXPECT_EQ(Charges(1.0), (std::vector<std::int32_t>{40, 40}));
    EXPECT_EQ(player->Money(), 20);
    EXPECT_EQ(ui->currentUpgradableOnPopup.get(), sofa) << "the out-of-cash offer was asked for";
    EXPECT_FALSE(UIManager::isPopupActive) << "it is off by default";
    EXPECT_EQ(sofa->pricePaid, 80);
}

TEST_F(PlayerControllerTest, InstalmentsComeAtLeastThreePhysicsStepsApart) {
    Object("sofa", {1000}, {20, 0, 20});
    Play();
    player->SetMoney(10000);
    std::vector<int> steps = PaymentSteps(40);
    ASSERT_GE(steps.size(), 5u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i] - steps[i - 1], 3);
}

TEST_F(PlayerControllerTest, AJoystickAboveFivePercentStopsPaying) {
    struct Case {
        float stick;
        bool pays;
    };
    for (const Case& c : std::vector<Case>{{0.06f, false}, {0.05f, true}, {0.0f, true}}) {
        // A fresh scene for each stick value, so that cash and price paid do not carry over. The
        // value 0.05 lies on the limit and still pays.
        SetUp();
        Object("sofa", {1000}, {20, 0, 20});
        Play();
        Joystick().Set({c.stick, 0});
        EXPECT_EQ(!Charges(0.3).empty(), c.pays) << "stick " << c.stick;
        TearDown();
    }
}

TEST_F(PlayerControllerTest, StandingAtTheWorldsOriginDoesNotCountAsNearTheLastUpgrade) {
    game::Upgradable* stand = Object("stand", {100}, {0, 0, 0});
    // The zero vector doubles as the mark for "no last upgrade". An avatar at the origin is at
    // distance zero from that mark and must still be allowed to pay.
    Play({0, 0, 0});
    EXPECT_FALSE(Charges(0.5).empty());
    EXPECT_GT(stand->pricePaid, 0);
}

TEST_F(PlayerControllerTest, ACompletedLevelHoldsPaymentsUntilTheAvatarLeavesAndComesBack) {
    game::Upgradable* lamp = Object("lamp", {100, 100}, {20, 0, 20});  // fee 4
    Play();
    // With a fee of 4 the level takes 25 steps, 25 x 4 = 100. Five seconds are far more than they
    // need, so the list also shows that nothing is charged for the second level while the avatar
    // stays.
    std::vector<std::int32_t> first = Charges(5);
    EXPECT_EQ(first, std::vector<std::int32_t>(24, 4)) << "the 25th step charges nothing";
    EXPECT_EQ(lamp->upgradeLevel, 1);
    EXPECT_TRUE(player->stopInteraction);
    EXPECT_TRUE(Charges(1).empty()) << "held while standing where it completed";

    player->transform().SetPosition({26, 0, 20});  // out of the trigger
    // A few physics steps let the engine notice that the avatar has left the trigger, which clears
    // the remembered position and with it the hold.
    Frames(3, engine::Time::kFixedDeltaTime);
    EXPECT_EQ(player->lastUpgradePosition, Vec3::Zero());
    player->transform().SetPosition({20, 0, 20});
    EXPECT_FALSE(Charges(1).empty());
}

TEST_F(PlayerControllerTest, AGuestStandingAtThePayingAvatarDoesNotHurryItsInstalments) {
    Object("sofa", {1000}, {20, 0, 20});
    Play();
    player->SetMoney(10000);
    // The guest's trigger overlaps the avatar, which now has two contacts at once. The cooldown
    // must not run faster for it.
    Guest({20.2f, 0, 20});
    std::vector<int> steps = PaymentSteps(40);
    ASSERT_GE(steps.size(), 5u);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i] - steps[i - 1], 3) << "payments are the avatar's own";
}

TEST_F(PlayerControllerTest, AGuestBrushingPastDoesNotLiftTheHoldAfterACompletedLevel) {
    Object("lamp", {100, 100}, {20, 0, 20});
    Play();
    Charges(5);
    ASSERT_TRUE(player->stopInteraction);
    GameObject* guest = Guest({24, 0, 20});
    // Lets the guest exist at a distance first, so that the move below is a real entry into the
    // avatar's space and the one after it a real exit.
    Frames(2, engine::Time::kFixedDeltaTime);
    guest->transform().SetPosition({20.3f, 0, 20});  // into the avatar
    Frames(3, engine::Time::kFixedDeltaTime);
    guest->transform().SetPosition({24, 0, 20});  // and out again
    Frames(3, engine::Time::kFixedDeltaTime);
    // The avatar itself has not moved, and the end of its contact with the guest must not count as
    // leaving the finished object.
    EXPECT_TRUE(player->stopInteraction);
}

TEST_F(PlayerControllerTest, PurchaseZonesArePaidLikeUpgradableObjects) {
    GameObject* item = Inactive("Gramophone");
    GameObject* zoneObject = Inactive("Zone");
    zoneObject->SetTag("PurchaseZone");
    zoneObject->transform().SetPosition({20, 0, 20});
    auto* box = zoneObject->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    box->center = {0, 1, 0};
    auto* zone = zoneObject->AddComponent<game::PurchaseZone>();
    zone->price = 250;  // fee 3
    zone->itemToPurchase = item;
    zoneObject->SetActive(true);
    Play();
    player->SetMoney(1000);
    // 84 instalments at three or more steps apart need at least about 5 s, so 30 s leave ample
    // room to complete the zone.
    std::vector<std::int32_t> charges = Charges(30);
    // Each step charges the smaller of what is left after it and the fee: 82 x 3, then 1
    // (1 left), then the overshoot -2 completes it.
    std::vector<std::int32_t> expected(82, 3);
    expected.push_back(1);
    expected.push_back(-2);
    EXPECT_EQ(charges, expected);
    EXPECT_EQ(player->Money(), 1000 - 82 * 3 - 1 + 2);
    // Completing the zone switches on the item it sells and switches the zone itself off.
    EXPECT_TRUE(item->activeSelf());
    EXPECT_FALSE(zoneObject->activeSelf());
}

TEST_F(PlayerControllerTest, AnOpenPopupFreezesTheAvatarUntilItsFirstMoveAfterClosing) {
    Play();
    Vec3 start = player->transform().position();
    UIManager::isPopupActive = true;
    Joystick().Set({1, 0});
    Frames(5);
    EXPECT_EQ(player->transform().position(), start);
    EXPECT_TRUE(UIManager::isPopupActive);

    // Set by hand here in place of a popup being closed. The next frame with the stick held clears
    // both flags and uses up that move, so the avatar starts walking one frame later.
    UIManager::isPopupClosed = true;
    Frames(1);
    EXPECT_FALSE(UIManager::isPopupActive);
    EXPECT_FALSE(UIManager::isPopupClosed);
    EXPECT_EQ(player->transform().position(), start) << "that move only reopened the gate";
    Frames(1);
    EXPECT_GT(player->transform().position().x, start.x);
}

TEST_F(PlayerControllerTest, NoIncomeNoMovementAndNoPaymentWhilePlayIsDisabled) {
    Object("sofa", {1000}, {20, 0, 20});
    Play();
    manager->gameState = false;
    // Makes income due at once, and the resting stick on the sofa makes a payment due as well, so
    // unchanged cash shows that neither went through.
    player->revenueTimer = 0;
    std::int32_t before = player->Money();
    Joystick().Set({0, 0});
    Seconds(2);
    EXPECT_EQ(player->Money(), before);
}

}  // namespace
