// The flying reward and the boost countdowns in their three slots.
#include "OfferScene.h"

namespace offers_test {
namespace {

using game::UIManager;

// These are the object names under FlyingRewards in the HUD, so they serve both as path parts and
// as the kinds passed to Appear.
constexpr const char* kKinds[] = {"DoubleCash", "MoneyToss", "DoubleTime", "InstantCash"};

// Runs the flying rewards and boosts on the loaded HUD. Tests either wait for an offer to come by
// itself or force one with Appear, then tap it or call its rewarded method directly.
class FlyingReward : public OfferScene {
protected:
    // The reward of `kind` appears as ActivateFlyingRewards would make it appear.
    void Appear(const std::string& kind) {
        for (const char* k : kKinds) Hud(std::string("FlyingRewards/") + k).SetActive(k == kind);
        UIManager::isFlyingRewardActive = true;
        // The amount is fixed at this moment; later changes of income must not reach an offer
        // already on screen.
        ui->flyingRewardInstantCashRewardAmount = player->Revenue();
    }
    static std::string Slot(int i) { return "GamePlayPanel/BoostSlots/Slot" + std::to_string(i); }
    // Which headers slot i shows: double cash, cash rain, double speed.
    std::vector<bool> Headers(int i) const {
        // Shown looks at the whole hierarchy, so a hidden slot reports three times false whatever
        // its headers are set to.
        return {Shown(Slot(i) + "/DoubleCashHeader"), Shown(Slot(i) + "/CashRainHeader"),
                Shown(Slot(i) + "/DoubleTimeHeader")};
    }
    std::string Time(int i) const { return TextOf(Slot(i) + "/TimeText"); }
    // Lets a test wait for an offer without depending on which kind turns up.
    bool AnyFlying() const {
        for (const char* k : kKinds)
            if (Shown(std::string("FlyingRewards/") + k)) return true;
        return false;
    }
};

TEST_F(FlyingReward, IsReArmedEveryPeriodWhetherOrNotItShowed) {
    Remote(R"({"FLYING_REWARDED_AD_TIME_INTERVAL": "5"})");
    Start();
    // The timer holds the moment on the game clock when the next offer is due, not the seconds
    // left, so re-arming moves it up by one period.
    double first = ui->flyingRewardTimer;
    Seconds(5.5);
    EXPECT_FALSE(AnyFlying()) << "switched off remotely";
    EXPECT_NEAR(ui->flyingRewardTimer, first + 5, 0.05) << "but the period restarted all the same";

    // The second configuration needs a fresh engine. The calls come as a pair because the
    // framework runs TearDown once more after the test.
    TearDown();
    SetUp();
    Remote(R"({"FLYING_REWARDED_ACTIVE": "true", "FLYING_REWARDED_AD_TIME_INTERVAL": "20"})");
    Start();
    // With a period of 20 the offer is absent at 19.5 s, there at 20.5 s and gone by 29 s. It is
    // still absent at 39 s and back at 40.5 s, so the period counts from when the offer came, not
    // from when it left.
    Seconds(19.5);
    EXPECT_FALSE(AnyFlying());
    Seconds(1);
    ASSERT_TRUE(AnyFlying());
    EXPECT_TRUE(UIManager::isFlyingRewardActive);
    EXPECT_EQ(game::DataManager::PopupCounter(), 1);
    Seconds(8.5);
    EXPECT_FALSE(AnyFlying()) << "flown away: its animation ended and hid it";
    EXPECT_FALSE(UIManager::isFlyingRewardActive);
    Seconds(10);
    EXPECT_FALSE(AnyFlying()) << "not taken, and still the next one waits a whole period";
    Seconds(1.5);
    EXPECT_TRUE(AnyFlying());
}

TEST_F(FlyingReward, ATapWithoutAVideoRemovesTheOfferAndShowsNoConnection) {
    Start();
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        Appear(kind);
        ASSERT_TRUE(Tap(std::string("FlyingRewards/") + kind));
        EXPECT_FALSE(AnyFlying());
        EXPECT_FALSE(UIManager::isFlyingRewardActive);
        EXPECT_TRUE(UIManager::isPopupActive);
        EXPECT_TRUE(UIManager::isPopupClosed);
        EXPECT_TRUE(Shown("NoInternetConnectionPopup"));
        // No video could be shown, so none of the three boosts may have started.
        EXPECT_LE(player->doubleCurrencyTimer, 0);
        EXPECT_LE(player->doubleTimeTimer, 0);
        EXPECT_LE(UIManager::cashRainTimer, 0);
        // Closing the popup, waiting out its animation and nudging the joystick reopens the gate,
        // so the next kind starts from the same state.
        ASSERT_TRUE(Tap("NoInternetConnectionPopup/Window/Close"));
        Seconds(0.5);
        Nudge();
    }
}

TEST_F(FlyingReward, TheInstantCashIsTheIncomeWhenTheOfferAppeared) {
    Start();
    Appear("InstantCash");
    EXPECT_EQ(TextOf("FlyingRewards/InstantCash/Amount"), "$0")
        << "set by the operation that shows it, below";
    ui->ActivateFlyingRewards();  // off remotely: shows nothing and changes nothing
    // The income was 120 when the offer appeared. Raising it to 900 must leave the payout at 120.
    player->SetRevenue(900);
    // No frame runs between this reading and the reward, so no income tick can blur the
    // difference.
    std::int32_t money = player->Money();
    ui->OnFlyingRewardInstantCashRewarded();
    EXPECT_EQ(player->Money(), money + 120);
    EXPECT_EQ(TextOf("CoinInformationPopup/Window/Text"), "+120 Cash");
    EXPECT_TRUE(Shown("CoinInformationPopup"));
    EXPECT_FALSE(AnyFlying());
}

TEST_F(FlyingReward, DoubleCashShowsOneMinuteAtOnceCountsDownAndClosesItsSlotAtZero) {
    Start();
    // With 30 seconds left, extending would give 90; the expected 60 shows that the timer is
    // overwritten.
    player->doubleCurrencyTimer = 30;
    ui->OnFlyingRewardDoubleCashRewarded();
    EXPECT_EQ(player->doubleCurrencyTimer, 60) << "set, not extended";
    ASSERT_TRUE(Shown(Slot(1)));
    EXPECT_EQ(Time(1), "01:00");
    EXPECT_EQ(Headers(1), (std::vector<bool>{true, false, false}));
    Seconds(1.1);  // one income tick
    EXPECT_EQ(Time(1), "00:59");
    int frames = 0;
    // The limit of 65 * 60 frames is 65 seconds, a little more than the boost can last, so a slot
    // that is never released fails the test instead of hanging it.
    while (ui->currentDoubleMoneyObj && frames < 65 * 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(ui->currentDoubleMoneyObj) << "released at zero";
    EXPECT_EQ(Time(1), "00:01") << "the last whole second shown";
    EXPECT_TRUE(Shown(Slot(1))) << "playing its closing animation";
    Seconds(0.5);
    EXPECT_FALSE(Shown(Slot(1)));
}

TEST_F(FlyingReward, TheCashRainFirstShowsNineSecondsThenItsWholeSecondsLeft) {
    Start();
    ui->OnFlyingRewardMoneyTossRewarded();
    EXPECT_EQ(UIManager::cashRainTimer, 10);
    Frames(1);
    EXPECT_EQ(Time(1), "00:09");
    EXPECT_EQ(Headers(1), (std::vector<bool>{false, true, false}));
    // One frame and 4.5 seconds leave about 5.48 of the 10 seconds, which is cut to 00:05.
    Seconds(4.5);
    EXPECT_EQ(Time(1), "00:05");
}

TEST_F(FlyingReward, TwoBoostsRunInTwoSlotsEachWithItsOwnHeader) {
    Start();
    ui->OnFlyingRewardDoubleCashRewarded();
    ui->OnFlyingRewardMoneyTossRewarded();
    // The rain takes its slot only when a frame runs, by which time double cash already holds the
    // first.
    Frames(1);
    EXPECT_TRUE(Shown(Slot(1)));
    EXPECT_TRUE(Shown(Slot(2)));
    EXPECT_FALSE(Shown(Slot(3)));
    EXPECT_EQ(Headers(1), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Headers(2), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Time(1), "01:00");
    EXPECT_EQ(Time(2), "00:09");
}

TEST_F(FlyingReward, ABoostRestartingWhileItsSlotClosesAndTheOthersAreBusyTakesThatSlotBack) {
    Start();
    // A one-second boost occupies slot 1 and runs out first, while double speed in slot 2 and the
    // rain in slot 3 are still going.
    player->doubleCurrencyTimer = 1;
    ui->UpdateDoubleMoneyUI(player->doubleCurrencyTimer);
    ui->OnFlyingRewardDoubleTimeRewarded();
    ui->OnFlyingRewardMoneyTossRewarded();
    Frames(1);
    ASSERT_TRUE(Shown(Slot(1)) && Shown(Slot(2)) && Shown(Slot(3)));
    EXPECT_EQ(Headers(3), (std::vector<bool>{false, true, false}));
    int frames = 0;
    while (ui->currentDoubleMoneyObj && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(ui->currentDoubleMoneyObj) << "double cash ran out; slot 1 closes";
    ui->OnFlyingRewardDoubleCashRewarded();
    // Half a second is enough for a closing animation to end and hide its slot, so a slot still
    // visible here was really taken back.
    Seconds(0.5);
    EXPECT_TRUE(Shown(Slot(1))) << "taken back instead of vanishing";
    EXPECT_EQ(Headers(1), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Time(1), "01:00");
    EXPECT_EQ(ui->currentDoubleMoneyObj.get(), &Hud(Slot(1)));
    Seconds(1.1);
    EXPECT_EQ(Time(1), "00:59");
}

TEST_F(FlyingReward, APeriodOfZeroOrLessFromTheRemoteConfigurationKeepsTheMinuteAndCountsNoOfferPerFrame) {
    // Taken literally, either value would make an offer due on every frame, and the popup counter
    // would climb during the three seconds below.
    for (const char* period : {"0", "-10"}) {
        SCOPED_TRACE(period);
        TearDown();
        SetUp();
        Remote(std::string(R"({"FLYING_REWARDED_ACTIVE": "true", "FLYING_REWARDED_AD_TIME_INTERVAL": ")") +
               period + "\"}");
        Start();
        const std::int32_t before = game::DataManager::PopupCounter();
        Seconds(3);
        EXPECT_EQ(game::DataManager::PopupCounter(), before) << "no offer before the default minute is up";
        EXPECT_FALSE(AnyFlying());
        EXPECT_TRUE(Logged(std::string("FLYING_REWARDED_AD_TIME_INTERVAL = \"") + period + "\""));
        // Brings the total to 61 seconds, just past the default minute, where exactly one offer is
        // expected.
        Seconds(58);
        EXPECT_TRUE(AnyFlying());
        EXPECT_EQ(game::DataManager::PopupCounter(), before + 1);
    }
}

}  // namespace
}  // namespace offers_test
