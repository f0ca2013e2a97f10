// The out-of-cash, VIP-customer and gold-bar offers, the welcome back, and what every offer
// does when its video fails or the player declines it.
#include <functional>

#include "OfferScene.h"
#include "customers/AIController.h"
#include "engine/physics/Collider.h"
#include "establishment/Upgradable.h"
#include "establishment/Worker.h"
#include "money/Collectable.h"

namespace offers_test {
namespace {

using game::MoneySpawner;
using game::UIManager;

// Each helper here leaves behind the object its offer is about. stand and touchedVip stay unset
// until Stand or TouchedVip runs, so checks shared by several offers can test them first and look
// only at what the current offer created.
class PopupOffers : public OfferScene {
protected:
    // The object stays inactive until the identifier and the single level are filled in, so
    // activation meets a complete Upgradable. With one level in the list, a free upgrade takes
    // upgradeLevel from 0 to 1.
    game::Upgradable* Stand(std::int32_t price) {
        GameObject* o = GameObject::Create("Stand");
        o->SetActive(false);
        auto* u = o->AddComponent<game::Upgradable>();
        u->identifier = "stand";
        game::Upgradable::UpgradeData level;
        level.UpgradePrice = price;
        u->upgradeDatas.push_back(level);
        o->SetActive(true);
        stand = u;
        return u;
    }
    // A gold bar lying on the floor, as a cash machine throws it.
    game::Collectable* GoldBar(std::int32_t reward) {
        // currentGoldBar is set by hand because ShowGoldBarPopup takes no argument. With no
        // current bar the popup stays hidden, as the gold-bar test checks first.
        GameObject* o = GameObject::Create("GoldBar");
        o->SetTag("GoldBar");
        o->AddComponent<engine::Rigidbody>()->isKinematic = true;
        auto* bar = o->AddComponent<game::Collectable>();
        bar->reward = reward;
        game::Collectable::currentGoldBar = bar;
        return bar;
    }
    // An unbought VIP that the avatar has just walked into.
    game::AIController* TouchedVip() {
        // The walk into the avatar is staged by hand: the clone is activated and given one frame,
        // then made the current unbought VIP and stopped, and the popup opens with the VIP's own
        // earning.
        const GameObject* look = engine::Templates::Load("customers/vip_guest");
        EXPECT_NE(look, nullptr);
        GameObject* o = engine::Instantiate(*look, engine::Vec3{4, 0, 4}, engine::Quat::Identity());
        o->SetActive(true);
        Frames(1);
        auto* vip = o->GetComponent<game::AIController>();
        touchedVip = vip;
        game::AISpawner::currentUnAcquiredVipAIController = vip;
        vip->StopAIMovement();
        ui->ShowVipPopup(vip->vipEarning);
        return vip;
    }
    // Half a second lets the closing animation hide the popup, and the nudge moves the player,
    // which is what clears isPopupActive. Without both, the next offer in the same test would meet
    // a shut gate.
    void ReopenGate() {
        Seconds(0.5);
        Nudge();
    }

    engine::Ref<game::Upgradable> stand;
    engine::Ref<game::AIController> touchedVip;
};

// Runs the same checks over a table of offers, so a new offer needs just one more row in Offers
// and, if its buttons sit elsewhere, a case in Control.
class EveryOffer : public PopupOffers {
protected:
    // Each offer of the popups, opened as the game opens it.
    struct Offer {
        const char* name;
        const char* popup;
        // Takes the fixture as an argument and is called after the scene is rebuilt for its row,
        // so the objects it creates belong to that fresh scene.
        std::function<void(EveryOffer&)> open;
    };
    std::vector<Offer> Offers() {
        return {
            {"free level", "GirlPopup",
             [](EveryOffer& t) { t.ui->ShowFreeLevelPopup("", "Rosa", 1, 1000, false); }},
            {"out of cash", "NoMoneyLeftPopup",
             [](EveryOffer& t) {
                 // Set before the popup opens, since ShowNoMoneyLeftPopup is not told which object
                 // the offer is for.
                 t.ui->currentUpgradableOnPopup = t.Stand(100);
                 t.ui->ShowNoMoneyLeftPopup();
             }},
            {"VIP", "VipPopup", [](EveryOffer& t) { t.TouchedVip(); }},
            {"gold bar", "GoldBarPopup",
             [](EveryOffer& t) {
                 // The failed-video test uses this 900 as its limit on the money gained, so the
                 // two numbers must change together.
                 t.GoldBar(900);
                 t.ui->ShowGoldBarPopup();
             }},
        };
    }
    // With the video offered at once and the out-of-cash offer due.
    void StartAllOffersOn() {
        // The remote values go in before Start, as in the other tests that set them. An interval
        // of 0 spares the wait of about a minute that the out-of-cash test has to sit through.
        Remote(R"({"OUT_OF_CASH_ACTIVE": "true", "OUT_OF_CASH_TIME_INTERVAL": "0", "VIP_COSTUMER_ACTIVE": "true",
                   "FREE_LEVEL_FREQUENCY": "1", "FREE_LEVEL_TIME_INTERVAL": "0"})");
        Start();
        Frames(1);
    }
    // The free-level popup nests its buttons one step deeper. ClaimButton becomes
    // "VipPopup/Window/ClaimButton" for the VIP, but
    // "GirlPopup/Window/GetFreeLevelButton/ClaimButton" for the free level.
    static std::string Control(const std::string& popup, const char* name) {
        return popup == "GirlPopup" ? "GirlPopup/Window/GetFreeLevelButton/" + std::string(name)
                                    : popup + "/Window/" + name;
    }
};

TEST_F(EveryOffer, AFailedVideoClosesTheOfferWithoutAGiftAndShowsNoConnection) {
    for (const Offer& offer : Offers()) {
        SCOPED_TRACE(offer.name);
        // GoogleTest builds the scene once per test, not once per row, so each row tears it down
        // and sets it up again. The calls stay balanced: the first TearDown ends the framework's
        // own SetUp, and the framework's final TearDown ends the last row's.
        TearDown();
        SetUp();
        StartAllOffersOn();
        std::int32_t money = player->Money();
        offer.open(*this);
        ASSERT_TRUE(Shown(offer.popup));
        EXPECT_TRUE(UIManager::isPopupActive);
        ASSERT_TRUE(Tap(Control(offer.popup, "ClaimButton")));  // no video to be had here
        // Closing has three stages, checked in order: isPopupClosed turns true with the tap, the
        // popup is hidden once its animation has run, and isPopupActive falls only after the
        // player moves.
        EXPECT_TRUE(UIManager::isPopupClosed);
        EXPECT_TRUE(Shown("NoInternetConnectionPopup"));
        Seconds(1);
        EXPECT_FALSE(Shown(offer.popup)) << "its closing animation ran and hid it";
        EXPECT_TRUE(UIManager::isPopupActive) << "the gate stays shut until the player moves";
        // An upper limit instead of equality, because income arrives during the second that
        // passed. It works as long as that income stays below 900.
        EXPECT_LT(player->Money(), money + 900) << "no gold bar cashed (the income ticks meanwhile)";
        if (stand) {
            EXPECT_EQ(stand->upgradeLevel, 0) << "no free upgrade";
        }
        if (touchedVip) {
            EXPECT_TRUE(touchedVip->unAcquiredVipActor) << "the VIP is not bought";
        }
        EXPECT_FALSE(ui->currentUpgradableOnPopup);
        EXPECT_FALSE(game::Collectable::currentGoldBar) << "a gold bar whose video failed is gone too";
        EXPECT_FALSE(game::AISpawner::currentUnAcquiredVipAIController);
        Nudge();
        EXPECT_FALSE(UIManager::isPopupActive);
    }
}

TEST_F(EveryOffer, ADeclinedOfferClosesByItsNoThanksControl) {
    for (const Offer& offer : Offers()) {
        SCOPED_TRACE(offer.name);
        TearDown();
        SetUp();
        StartAllOffersOn();
        offer.open(*this);
        ASSERT_TRUE(Shown(offer.popup));
        ASSERT_TRUE(Tap(Control(offer.popup, "NoThanksButton")));
        EXPECT_TRUE(UIManager::isPopupClosed);
        EXPECT_TRUE(manager->gameState);
        // Declining is not a failed video, so the connection notice must stay away.
        EXPECT_FALSE(Shown("NoInternetConnectionPopup"));
        Seconds(1);
        EXPECT_FALSE(Shown(offer.popup));
        EXPECT_FALSE(ui->currentWorkerOnPopup);
        EXPECT_FALSE(ui->currentUpgradableOnPopup);
    }
}

TEST_F(PopupOffers, TheOutOfCashRewardUpgradesTheObjectForFreeAndTheNextOfferWaitsAnInterval) {
    Remote(R"({"OUT_OF_CASH_ACTIVE": "true"})");
    Start();
    Stand(100);
    // The remote values name no interval, so the default applies. The waits bracket it: 61 s after
    // the start is enough, about 31 s after the reward is not, and about 62 s is enough again.
    Seconds(61);
    ui->currentUpgradableOnPopup = stand;
    ui->ShowNoMoneyLeftPopup();
    ASSERT_TRUE(Shown("NoMoneyLeftPopup"));
    std::int32_t money = player->Money();
    ui->OnNoMoneyLeftRewarded();
    EXPECT_FALSE(ui->currentUpgradableOnPopup);
    EXPECT_TRUE(UIManager::isPopupClosed);
    // The free upgrade comes with a delay after the reward: not yet at 0.7 s, done at 0.8 s.
    Seconds(0.7);
    EXPECT_EQ(stand->upgradeLevel, 0);
    Seconds(0.1);
    EXPECT_EQ(stand->upgradeLevel, 1);
    // The full price is recorded as paid although the player's money was not touched.
    EXPECT_EQ(stand->pricePaid, 100);
    EXPECT_GE(player->Money(), money) << "nothing charged";
    ReopenGate();

    Seconds(30);
    // The reward cleared this field, so it has to be set again before another offer.
    ui->currentUpgradableOnPopup = stand;
    ui->ShowNoMoneyLeftPopup();
    EXPECT_FALSE(Shown("NoMoneyLeftPopup")) << "30 s after the last one";
    Seconds(31);
    ui->ShowNoMoneyLeftPopup();
    EXPECT_TRUE(Shown("NoMoneyLeftPopup"));
}

TEST_F(PopupOffers, ADeclinedGoldBarIsGoneAndACashedOnePaysItsReward) {
    Start();
    ui->ShowGoldBarPopup();
    EXPECT_FALSE(Shown("GoldBarPopup")) << "no gold bar on the floor";

    // The reference turns false once its object is destroyed, which lets the test ask after the
    // bar without touching freed memory.
    engine::Ref<GameObject> declined = &GoldBar(750)->gameObject();
    ui->ShowGoldBarPopup();
    ASSERT_TRUE(Shown("GoldBarPopup"));
    EXPECT_EQ(TextOf("GoldBarPopup/Window/RewardAmount"), "+750");
    ASSERT_TRUE(Tap("GoldBarPopup/Window/NoThanksButton"));
    Frames(1);
    EXPECT_FALSE(declined) << "a declined gold bar is destroyed";
    EXPECT_FALSE(game::Collectable::currentGoldBar);
    ReopenGate();

    engine::Ref<GameObject> cashed = &GoldBar(1500)->gameObject();
    ui->ShowGoldBarPopup();
    // Read right before the reward with no frame in between, so no income can slip in and the
    // exact sum can be compared.
    std::int32_t money = player->Money();
    ui->OnGoldBarRewarded();
    EXPECT_EQ(player->Money(), money + 1500);
    EXPECT_TRUE(Shown("CoinInformationPopup"));
    EXPECT_EQ(TextOf("CoinInformationPopup/Window/Text"), "+ 1.50k Cash");
    Frames(1);
    EXPECT_FALSE(cashed);
    EXPECT_FALSE(game::Collectable::currentGoldBar);
    ASSERT_TRUE(Tap("CoinInformationPopup/Window/Close"));
    Seconds(0.5);
    EXPECT_FALSE(Shown("CoinInformationPopup")) << "closed by its own button";
    ReopenGate();

    // A plain pointer is enough here because it is not used after Destroy. The reward then finds
    // no bar: it pays nothing and skips the coin notice, yet still closes the offer.
    GameObject* expiring = &GoldBar(2000)->gameObject();
    ui->ShowGoldBarPopup();
    engine::Destroy(expiring);  // it expired while the offer was open
    Frames(1);
    money = player->Money();
    ui->OnGoldBarRewarded();
    EXPECT_EQ(player->Money(), money) << "nothing left to cash";
    EXPECT_TRUE(UIManager::isPopupClosed);
    EXPECT_FALSE(Shown("CoinInformationPopup"));
}

TEST_F(PopupOffers, ASkippedVipVideoLetsTheCustomerWalkOnOutOfTheAvatarsReach) {
    Remote(R"({"VIP_COSTUMER_ACTIVE": "true"})");
    Start();
    game::AIController* vip = TouchedVip();
    auto* trigger = vip->GetComponent<engine::SphereCollider>();
    // Copied before the failure, since the same collider's center is then raised by
    // kVipTriggerLift.
    engine::Vec3 center = trigger->center;
    ASSERT_TRUE(Shown("VipPopup"));
    EXPECT_EQ(TextOf("VipPopup/Window/Earnings"), "600/min");
    EXPECT_TRUE(vip->movementStopped);
    // Set by hand so that the check below proves the failed video releases it.
    player->stopInteraction = true;

    ui->VipRewardedFailed();  // the video was skipped
    EXPECT_FALSE(vip->movementStopped) << "it walks on";
    EXPECT_FLOAT_EQ(trigger->center.y, center.y + game::AIController::kVipTriggerLift) << "out of reach for a while";
    EXPECT_TRUE(vip->unAcquiredVipActor) << "still to be bought";
    EXPECT_FALSE(player->stopInteraction);
    EXPECT_TRUE(Shown("NoInternetConnectionPopup"));
    Seconds(0.5);
    EXPECT_FALSE(Shown("VipPopup"));
}

TEST_F(PopupOffers, TheVipRewardMakesTheCustomerThePlayersAndAddsItsEarning) {
    Remote(R"({"VIP_COSTUMER_ACTIVE": "true"})");
    Start();
    // Taken before the VIP appears, so the difference of exactly 600 also shows that an unbought
    // VIP adds nothing.
    std::int32_t revenue = player->Revenue();
    game::AIController* vip = TouchedVip();
    ui->OnVipRewarded();
    EXPECT_FALSE(vip->unAcquiredVipActor);
    EXPECT_FALSE(vip->movementStopped);
    EXPECT_EQ(player->Revenue(), revenue + 600);
    EXPECT_TRUE(UIManager::isPopupClosed);
    Seconds(0.5);
    EXPECT_FALSE(Shown("VipPopup"));
}

TEST_F(PopupOffers, TheWelcomeBackIsAPlainGreetingForReturningPlayersClosedByContinue) {
    Start();
    EXPECT_FALSE(Shown("WelcomeBackPopup")) << "a new player has not walked through the gate yet";
    TearDown();
    SetUp();
    // Set after SetUp and before Start, so that Start already sees a returning player. The key
    // must keep this spelling.
    engine::PlayerPrefs::SetInt("Tutorial_Complate", 1);
    Start();
    ASSERT_TRUE(Shown("WelcomeBackPopup"));
    EXPECT_FALSE(UIManager::isPopupActive) << "outside the gate";
    EXPECT_FALSE(Shown("WelcomeBackPopup/Window/ClaimButton"));
    EXPECT_FALSE(Shown("WelcomeBackPopup/Window/ClaimRewardedButton"));
    EXPECT_EQ(TextOf("WelcomeBackPopup/Window/ClaimCenteredButton/Caption"), "Continue");
    ASSERT_TRUE(Tap("WelcomeBackPopup/Window/ClaimCenteredButton"));
    Seconds(0.5);
    EXPECT_FALSE(Shown("WelcomeBackPopup"));
}

TEST_F(PopupOffers, AnOfferOpeningOverAFlyingRewardStaysUntilItsOwnCloseWhileThePlayerWalks) {
    Remote(R"({"FLYING_REWARDED_ACTIVE": "true", "FLYING_REWARDED_AD_TIME_INTERVAL": "2"})");
    Start();
    Seconds(2.5);
    ASSERT_TRUE(UIManager::isFlyingRewardActive);
    ui->ShowVipPopup(500);
    Frames(1);
    EXPECT_FALSE(UIManager::isFlyingRewardActive) << "the flying offer leaves the screen";
    engine::Vec3 at = player->transform().position();
    // The stick is held for 30 frames and the position must not change: an open offer blocks
    // walking. It is released before the tap, so the later nudge is the movement that reopens the
    // gate.
    engine::Platform::simulatedJoystick().Set({1, 0});
    Frames(30);
    EXPECT_TRUE(UIManager::isPopupActive) << "walking does not dismiss an offer that was never closed";
    EXPECT_EQ(player->transform().position(), at);
    engine::Platform::simulatedJoystick().Set({});
    ASSERT_TRUE(Tap("VipPopup/Window/NoThanksButton"));
    Nudge();
    EXPECT_FALSE(UIManager::isPopupActive);
}

TEST_F(PopupOffers, ReviewModeSwitchesTheOutOfCashAndFlyingOffersOff) {
    // The blanks around the review value are deliberate: it must switch review mode on all the
    // same. Both offers are otherwise on and due, with each 1.5 s round longer than the flying
    // interval of 1 s.
    Remote(R"({"REVIEW_MODE_ANDROID": " 1.1 ", "OUT_OF_CASH_ACTIVE": "true", "OUT_OF_CASH_TIME_INTERVAL": "0",
               "FLYING_REWARDED_ACTIVE": "true", "FLYING_REWARDED_AD_TIME_INTERVAL": "1"})");
    Start();
    for (int i = 0; i < 5; ++i) {
        Seconds(1.5);
        EXPECT_FALSE(UIManager::isFlyingRewardActive);
        ui->currentUpgradableOnPopup = Stand(100);
        ui->ShowNoMoneyLeftPopup();
        EXPECT_FALSE(UIManager::isPopupActive);
    }
    // The five refused attempts must not have been counted as popups.
    EXPECT_EQ(game::DataManager::PopupCounter(), 0);
}

}  // namespace
}  // namespace offers_test
