/*
 * Exercises the UI manager on objects built by hand instead of a loaded scene. Play wires the
 * panels and toggles into the manager and runs its first frame; the tests then call its button and
 * show methods directly and read back active flags, label texts, stored preferences and the record
 * of played haptics. Offers share the static isPopupActive flag as a gate, so a test that opens
 * one has to clear the flag before the next can appear. Remote values and preferences that steer
 * the start are set before Play.
 */
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "GameplayFixture.h"
#include "engine/platform/UrlOpener.h"

namespace {

using engine::GameObject;
using engine::HapticType;
using engine::PlayerPrefs;
using game::UIManager;

// Adds the panels, toggles and boost slots to the gameplay fixture. Objects made with Inactive
// start hidden, so a later activeSelf of true shows that the manager switched them on.
class UIManagerTest : public gameplay_test::GameplayFixture {
protected:
    // The managers with the settings panel and its toggles, after the first frame.
    void Play() {
        Managers();
        ui->settingsPanel = Inactive("SettingsPanel");
        ui->soundButtonOn = GameObject::Create("SoundOn");
        ui->soundButtonOff = Inactive("SoundOff");
        ui->hapticButtonOn = GameObject::Create("HapticOn");
        ui->hapticButtonOff = Inactive("HapticOff");
        ui->welcomeBackPopup = Inactive("WelcomeBack");
        ui->noMoneyLeftPopup = Inactive("NoMoneyLeft");
        ui->mainMenuPanel = GameObject::Create("MainMenu");
        ui->gamePlayPanel = Inactive("GamePlay");
        Frames(1);
        // The first frame itself plays one selection; dropping it here lets the tests count from
        // zero.
        Haptics().ClearRecord();
    }
    // The remote configuration as fetched.
    static void Remote(const std::string& json) {
        // The text goes straight to the receiver, with no fetch. The tests call this before Play
        // so that the values are in place for the manager's first frame.
        GameObject* o = GameObject::Create("FirebaseRemoteConfig");
        o->AddComponent<sdk::FirebaseRemoteConfig>()->ConfigJsonReceiver(json);
    }
    // Counts since the last ClearRecord and ignores other haptic types, so a test that wants
    // silence checks that the whole record is empty.
    static int Selections() {
        return static_cast<int>(
            std::count_if(Haptics().played().begin(), Haptics().played().end(),
                          [](const engine::HapticPlayback& p) { return p.type == HapticType::Selection; }));
    }
    // One boost slot: the object shown or hidden, its countdown label, and the three headers of
    // which a running boost leaves one active.
    struct Slot {
        GameObject* object;
        engine::Text* time;
        GameObject *cash, *rain, *speed;
    };
    std::vector<Slot> Slots() {
        std::vector<Slot> slots;
        for (int i = 0; i < 3; ++i) {
            // The slot starts hidden but its headers start active, so seeing a single header later
            // proves that the other two were switched off.
            Slot s{Inactive("Slot" + std::to_string(i + 1)), nullptr, nullptr, nullptr, nullptr};
            s.time = GameObject::Create("Time", &s.object->transform())->AddComponent<engine::Text>();
            s.cash = GameObject::Create("Cash", &s.object->transform());
            s.rain = GameObject::Create("Rain", &s.object->transform());
            s.speed = GameObject::Create("Speed", &s.object->transform());
            slots.push_back(s);
        }
        ui->doubleCurrencyHintUI_1 = slots[0].object;
        ui->doubleCurrencyHintUI_2 = slots[1].object;
        ui->doubleCurrencyHintUI_3 = slots[2].object;
        ui->doubleCurrencyHintUITimeText_1 = slots[0].time;
        ui->doubleCurrencyHintUITimeText_2 = slots[1].time;
        ui->doubleCurrencyHintUITimeText_3 = slots[2].time;
        ui->doubleCurrencyHeader_1 = slots[0].cash;
        ui->doubleCurrencyHeader_2 = slots[1].cash;
        ui->doubleCurrencyHeader_3 = slots[2].cash;
        ui->cashRainHeader_1 = slots[0].rain;
        ui->cashRainHeader_2 = slots[1].rain;
        ui->cashRainHeader_3 = slots[2].rain;
        ui->doubleTimeHeader_1 = slots[0].speed;
        ui->doubleTimeHeader_2 = slots[1].speed;
        ui->doubleTimeHeader_3 = slots[2].speed;
        return slots;
    }
    // The order is cash, rain, speed. activeSelf ignores the parent, so the answer does not depend
    // on whether the slot itself is showing.
    static std::vector<bool> Headers(const Slot& s) {
        return {s.cash->activeSelf(), s.rain->activeSelf(), s.speed->activeSelf()};
    }
};

// Sets up by hand instead of through Play, because Play already runs the first frame and clears
// the haptic record that this test inspects.
TEST_F(UIManagerTest, TheFirstFrameEnablesPlaySwapsThePanelsAndPlaysOneSelection) {
    Managers();
    ui->mainMenuPanel = GameObject::Create("MainMenu");
    ui->gamePlayPanel = Inactive("GamePlay");
    EXPECT_FALSE(manager->gameState);
    Frames(1);
    EXPECT_TRUE(manager->gameState);
    EXPECT_FALSE(ui->mainMenuPanel->activeSelf());
    EXPECT_TRUE(ui->gamePlayPanel->activeSelf());
    EXPECT_EQ(Selections(), 1);
}

TEST_F(UIManagerTest, NegativeFiguresShowAsZeroAndIncomeGetsItsUnit) {
    Play();
    struct Case {
        std::int32_t amount;
        const char* cash;
        const char* income;
    };
    // Covers both sides of zero and of the thousand: -5 is shown as 0, 998 stays a plain number,
    // and 2400 becomes 2.40k.
    for (const Case& c : std::vector<Case>{
             {-5, "0", "0/min"}, {0, "0", "0/min"}, {998, "998", "998/min"}, {2400, "2.40k", "2.40k/min"}}) {
        ui->ShowCurrencyTextWithPunch(c.amount);
        ui->ShowRevenueTextWithPunch(c.amount);
        EXPECT_EQ(ui->coinTextGamePlayPanel->text(), c.cash);
        EXPECT_EQ(ui->revenueText->text(), c.income);
    }
}

TEST_F(UIManagerTest, QuickChangesRestartThePunchFromTheRestingScale) {
    Play();
    engine::Transform& label = ui->coinTextGamePlayPanel->transform();
    float largest = 0;
    // A new change arrives every two frames, before the previous punch has settled. If each punch
    // began from the current scale, the label would grow past 1.25 over the twenty rounds.
    for (int i = 0; i < 20; ++i) {
        ui->ShowCurrencyTextWithPunch(i);
        Frames(2);
        largest = std::max(largest, label.localScale().x);
    }
    EXPECT_LE(largest, 1.25f + 1e-4f) << "never more than one punch above the resting scale";
    // The lower bound makes sure that a punch really happened; without it a label that never moved
    // would pass.
    EXPECT_GT(largest, 1.05f);
    // Thirty quiet frames let the last punch finish, after which the scale must be exactly one
    // again.
    Frames(30);
    EXPECT_EQ(label.localScale(), engine::Vec3::One());
}

TEST_F(UIManagerTest, TheVibrationToggleIsSilentTurningOffAndFeltTurningOn) {
    Play();
    ui->HapticButton(false);
    EXPECT_TRUE(Haptics().played().empty());
    EXPECT_FALSE(engine::Platform::haptics().IsActive());
    // The fallback of -1 tells a stored 0 apart from a setting that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("Vibration", -1), 0);
    EXPECT_TRUE(ui->hapticButtonOff->activeSelf());
    EXPECT_FALSE(ui->hapticButtonOn->activeSelf());
    ui->HapticButton(true);
    EXPECT_EQ(Selections(), 1);
    // The total equals the number of selections, so no other kind of haptic was played along with
    // it.
    EXPECT_EQ(Haptics().played().size(), 1u);
}

TEST_F(UIManagerTest, OpeningTheSettingsPlaysTwoSelectionsEachTime) {
    Play();
    ui->SettingsButton();
    EXPECT_TRUE(ui->settingsPanel->activeSelf());
    EXPECT_EQ(Selections(), 2);
    ui->SettingsButton();
    // The record is not cleared between the calls, so two more selections bring the count to four.
    EXPECT_EQ(Selections(), 4);
}

TEST_F(UIManagerTest, TheSoundToggleStoresTheSettingAndPausesOrResumesAllAudio) {
    Play();
    ui->SoundButton(false);
    EXPECT_TRUE(engine::Application::audioPause);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 0);
    EXPECT_TRUE(ui->soundButtonOff->activeSelf());
    EXPECT_FALSE(ui->soundButtonOn->activeSelf());
    ui->SoundButton(true);
    EXPECT_FALSE(engine::Application::audioPause);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 1);
}

TEST_F(UIManagerTest, TheLegalLinksOpenTheirPagesOnTheConfiguredSite) {
    // The host is a static member that outlives this test, so it is put back at the end.
    std::string saved = UIManager::legalPagesHost;
    UIManager::legalPagesHost = "https://legal.example.org/";
    engine::PlatformSettings settings;
    // The allowed list is derived from the host, so the host has to be assigned first.
    settings.urlAllowedHosts = {UIManager::LegalPagesHostName()};
    engine::Platform::Install(settings);
    Play();
    ui->PrivacyPolicyButton();
    ui->TermOfServiceBotton();
    EXPECT_EQ(engine::Platform::urlOpener().opened(),
              (std::vector<std::string>{"https://legal.example.org/harvo-privacy-policy/",
                                        "https://legal.example.org/the-terms-of-service/"}));
    UIManager::legalPagesHost = "";
    ui->PrivacyPolicyButton();
    EXPECT_EQ(engine::Platform::urlOpener().opened().size(), 2u);
    EXPECT_TRUE(Logged("no host set for the legal pages"));
    UIManager::legalPagesHost = saved;
}

TEST_F(UIManagerTest, TheWelcomeBackPopupShowsOnlyForPlayersWhoPassedTheGate) {
    Play();
    EXPECT_FALSE(ui->welcomeBackPopup->activeSelf());
    SetUp();
    // Written before Play, since the popup is decided by the time the first frame has run.
    PlayerPrefs::SetInt("Tutorial_Complate", 1);
    Play();
    EXPECT_TRUE(ui->welcomeBackPopup->activeSelf());
    EXPECT_FALSE(UIManager::isPopupActive) << "it takes no part in the gate";
}

TEST_F(UIManagerTest, TheOutOfCashOfferIsOffByDefaultAndOncePerIntervalWhenOn) {
    Play();
    ui->ShowNoMoneyLeftPopup();
    // Goes past the first minute, so that time alone cannot explain why the popup stays hidden.
    Seconds(61);
    ui->ShowNoMoneyLeftPopup();
    EXPECT_FALSE(ui->noMoneyLeftPopup->activeSelf())
        << "OUT_OF_CASH_ACTIVE is false when nothing was fetched";

    SetUp();
    Remote(R"({"OUT_OF_CASH_ACTIVE": "true"})");
    Play();
    ui->ShowNoMoneyLeftPopup();
    EXPECT_FALSE(UIManager::isPopupActive) << "not in the level's first minute";
    Seconds(61);
    ui->ShowNoMoneyLeftPopup();
    EXPECT_TRUE(ui->noMoneyLeftPopup->activeSelf());
    EXPECT_TRUE(UIManager::isPopupActive);
    EXPECT_EQ(game::DataManager::PopupCounter(), 1);

    // Clearing the gate and hiding the panel leaves the interval as the reason for the refusal 30
    // seconds later.
    UIManager::isPopupActive = false;  // closed and walked away
    ui->noMoneyLeftPopup->SetActive(false);
    Seconds(30);
    ui->ShowNoMoneyLeftPopup();
    EXPECT_FALSE(ui->noMoneyLeftPopup->activeSelf()) << "30 s later: still within the interval";
}

TEST_F(UIManagerTest, AFlyingRewardDueWhileAPopupIsOpenComesOnTheFirstFrameAfterTheGateReopens) {
    // The upper-case TRUE and the spaces around 2 are deliberate: both values must still be
    // understood.
    Remote(R"({"FLYING_REWARDED_ACTIVE": "TRUE", "FLYING_REWARDED_AD_TIME_INTERVAL": " 2 "})");
    Play();
    GameObject* reward = Inactive("FlyingDoubleCash");
    // With one entry in the list, the reward that appears can only be this one.
    ui->flyingUpgradables = {reward};
    UIManager::isPopupActive = true;
    // The two-second interval runs out while the gate is shut. The offer is held back, not lost,
    // and shows one frame after the gate opens.
    Seconds(3);
    EXPECT_FALSE(reward->activeSelf()) << "nothing while the gate is shut";
    UIManager::isPopupActive = false;
    Frames(1);
    EXPECT_TRUE(reward->activeSelf());
    EXPECT_TRUE(UIManager::isFlyingRewardActive);

    UIManager::isPopupActive = true;  // another offer opens: the flying one leaves the screen
    Frames(1);
    EXPECT_FALSE(reward->activeSelf());
    EXPECT_FALSE(UIManager::isFlyingRewardActive);
    EXPECT_TRUE(UIManager::isPopupClosed);
}

TEST_F(UIManagerTest, BoostsTakeTheFirstFreeSlotShowTheirHeaderAndCountDown) {
    Play();
    std::vector<Slot> slots = Slots();
    ui->UpdateDoubleMoneyUI(60);
    EXPECT_TRUE(slots[0].object->activeSelf());
    EXPECT_EQ(slots[0].time->text(), "01:00");
    EXPECT_EQ(Headers(slots[0]), (std::vector<bool>{true, false, false}));

    // The cash rain is driven by its static timer inside the frame, while the other boosts are
    // passed in by calls. One frame lowers 10 to just under 10, and whole seconds are cut off, not
    // rounded, which gives 00:09.
    UIManager::cashRainTimer = 10;
    Frames(1);
    EXPECT_TRUE(slots[1].object->activeSelf());
    EXPECT_EQ(slots[1].time->text(), "00:09") << "lowered by the frame before it is shown";
    EXPECT_EQ(Headers(slots[1]), (std::vector<bool>{false, true, false}));

    // The same boost keeps its slot: 65.4 becomes 65 whole seconds, shown as 01:05.
    ui->UpdateDoubleMoneyUI(65.4f);
    EXPECT_EQ(slots[0].time->text(), "01:05");
    ui->UpdateDoubleMoneyUI(0);
    EXPECT_FALSE(slots[0].object->activeSelf()) << "a slot without a closing animation closes at once";
    EXPECT_FALSE(ui->currentDoubleMoneyObj);
    ui->UpdateDoubleTimeUI(600);
    EXPECT_TRUE(slots[0].object->activeSelf()) << "the freed slot serves the next boost";
    EXPECT_EQ(slots[0].time->text(), "10:00");
    EXPECT_EQ(Headers(slots[0]), (std::vector<bool>{false, false, true}));
}

// Short numbers are padded and longer ones are kept whole, so 9 gives 09 and 123 stays 123.
TEST_F(UIManagerTest, CountdownDigitsAreTwoAtLeast) {
    EXPECT_EQ(UIManager::IsLessThanTen(0), "00");
    EXPECT_EQ(UIManager::IsLessThanTen(9), "09");
    EXPECT_EQ(UIManager::IsLessThanTen(10), "10");
    EXPECT_EQ(UIManager::IsLessThanTen(123), "123");
}

TEST_F(UIManagerTest, TheVipOfferTakesTheGateAndShowsTheEarning) {
    Play();
    ui->vipPopup = Inactive("Vip");
    ui->vipEarnings = Label("VipEarnings");
    ui->ShowVipPopup(1500);
    EXPECT_TRUE(ui->vipPopup->activeSelf());
    EXPECT_EQ(ui->vipEarnings->text(), "1.50k/min");
    // Hiding the panel by hand does not reopen the gate, so the second call is refused and the
    // popup counter stays at one.
    ui->vipPopup->SetActive(false);
    ui->ShowVipPopup(1500);
    EXPECT_FALSE(ui->vipPopup->activeSelf()) << "one offer at a time";
    EXPECT_EQ(game::DataManager::PopupCounter(), 1);
}

}  // namespace
