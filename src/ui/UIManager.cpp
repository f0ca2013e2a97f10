/*
 * Runs the game screen: it opens the offers, pays their rewards, sends flying rewards on a timer
 * and shows the boost countdowns in three shared slots. Offers share a gate of two flags: opening
 * one sets isPopupActive and lowers isPopupClosed, and its way out raises isPopupClosed. A claim
 * button goes through Rewarded, which later runs either the reward method or the failure method,
 * and both end the offer. Update drives the flying rewards and the cash rain, while the two other
 * boosts are drawn when their update methods are called with the time left.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "customers/AIController.h"
#include "customers/AISpawner.h"
#include "establishment/Upgradable.h"
#include "establishment/Worker.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "money/Collectable.h"
#include "money/MoneySpawner.h"
#include "money/MyExtensions.h"
#include "player/PlayerController.h"
#include "services/game/HapticManager.h"
#include "services/game/RemoteData.h"
#include "services/sdk/SDKWrapper.h"
#include "ui/ScreenTypes.h"

#ifndef MANSION_LEGAL_PAGES_HOST
// A build can define the macro itself to supply another value. It seeds legalPagesHost, an
// ordinary static string that can still change at run time.
#define MANSION_LEGAL_PAGES_HOST ""
#endif

namespace game {

using engine::GameObject;
using engine::Text;

namespace {

// The one clock of the offer deadlines. They are stored as absolute times on it, so they must be
// compared with this value and no other clock.
double Now() {
    return engine::Time::time();
}

// An empty reference is skipped, so a scene may leave panels and buttons unwired.
void SetActive(const engine::Ref<GameObject>& o, bool active) {
    if (GameObject* g = o.get()) g->SetActive(active);
}

void SetText(const engine::Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->SetText(std::move(text));
}

void Selection() {
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->Selection();
}

// The four gated offers and the flying rewards are counted; the welcome-back, coin and
// no-connection popups are not.
void CountPopup() {
    DataManager::SetPopupCounter(DataManager::PopupCounter() + 1);
}

constexpr float kFreeUpgradeDelay = 0.75f;  // [seconds] from the reward to the gift

// Shown directly, outside the gate. A popup still playing its closing animation starts again,
// so the new content does not vanish with the old.
void ShowPopup(const engine::Ref<GameObject>& popup) {
    GameObject* o = popup.get();
    if (o == nullptr) return;
    if (o->activeSelf()) o->SetActive(false);
    o->SetActive(true);
}

// Makes a remotely configured word comparable: " or " becomes "OR". The casts to unsigned char are
// needed because isspace and toupper are undefined for negative char values.
std::string TrimmedUpper(std::string text) {
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    // base() turns the reverse iterator into the position just after the last non-space character,
    // where the erase begins.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(), text.end());
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An offer that opens takes the gate. A close that ran while the gate was already open (a
// flying reward's video ending after the player walked on) must not count for this offer.
void OpenGate() {
    UIManager::isPopupActive = true;
    UIManager::isPopupClosed = false;
}

// The settings live in the preference store; a scene without a DataManager still plays.
DataManager* Data() {
    // The error is logged on each call that finds none, and the caller must test the result for
    // null: the settings buttons then still switch their icons but store nothing.
    DataManager* data = DataManager::Instance.get();
    if (data == nullptr) engine::Log::Error("UIManager: the scene has no DataManager");
    return data;
}

}  // namespace

std::string UIManager::legalPagesHost = MANSION_LEGAL_PAGES_HOST;

// Gives the bare host name without scheme, port and path: after the scheme, "host:8080/legal"
// gives "host". A value that does not begin with exactly this lower-case scheme gives an empty
// name.
std::string UIManager::LegalPagesHostName() {
    constexpr std::string_view kScheme = "https://";
    std::string_view site = legalPagesHost;
    // substr shortens its length to what is there, so a value shorter than the scheme compares
    // unequal instead of being read past its end.
    if (site.substr(0, kScheme.size()) != kScheme) return {};
    site.remove_prefix(kScheme.size());
    // With no colon or slash left, find_first_of returns npos and the whole rest is kept.
    return std::string(site.substr(0, site.find_first_of(":/")));
}

// Binds names to methods so that they can be called by name. The strings must keep their spelling,
// odd ones such as "TermOfServiceBotton" included, or a caller using that name no longer finds the
// method.
void UIManager::Describe(engine::ComponentType& t) {
    t.Method("SettingsButton", &UIManager::SettingsButton);
    t.Method("SoundButton", &UIManager::SoundButton);
    t.Method("HapticButton", &UIManager::HapticButton);
    t.Method("PrivacyPolicyButton", &UIManager::PrivacyPolicyButton);
    t.Method("TermOfServiceBotton", &UIManager::TermOfServiceBotton);
    t.Method("ShowWelcomeBackPopup", &UIManager::ShowWelcomeBackPopup);
    t.Method("ShowNoMoneyLeftPopup", &UIManager::ShowNoMoneyLeftPopup);
    t.Method("ShowGoldBarPopup", &UIManager::ShowGoldBarPopup);
    t.Method("FreeLevelTimeReset", &UIManager::FreeLevelTimeReset);
    t.Method("ActivateFlyingRewards", &UIManager::ActivateFlyingRewards);
    t.Method("CloseFlyingRewards", &UIManager::CloseFlyingRewards);

    t.Method("FreeLevelClaimButton", &UIManager::FreeLevelClaimButton);
    t.Method("FreeLevelNoThanksButton", &UIManager::FreeLevelNoThanksButton);
    t.Method("CloseFreeLevelPopup", &UIManager::CloseFreeLevelPopup);
    t.Method("NoMoneyLeftClaimButton", &UIManager::NoMoneyLeftClaimButton);
    t.Method("NoMoneyLeftNoThanksButton", &UIManager::NoMoneyLeftNoThanksButton);
    t.Method("CloseNoMoneyLeftPopup", &UIManager::CloseNoMoneyLeftPopup);
    t.Method("VipClaimButton", &UIManager::VipClaimButton);
    t.Method("VipNoThanksButton", &UIManager::VipNoThanksButton);
    t.Method("CloseVipPopup", &UIManager::CloseVipPopup);
    t.Method("GoldBarClaimButton", &UIManager::GoldBarClaimButton);
    t.Method("GoldBarNoThanksButton", &UIManager::GoldBarNoThanksButton);
    t.Method("GoldBardGiveReward", &UIManager::GoldBardGiveReward);
    t.Method("FlyingRewardedDoubleCashClaimButton", &UIManager::FlyingRewardedDoubleCashClaimButton);
    t.Method("FlyingRewardedMoneyTossClaimButton", &UIManager::FlyingRewardedMoneyTossClaimButton);
    t.Method("FlyingRewardedDoubleTimeClaimButton", &UIManager::FlyingRewardedDoubleTimeClaimButton);
    t.Method("FlyingRewardedInstantCashClaimButton", &UIManager::FlyingRewardedInstantCashClaimButton);
    t.Method("FlyingRewardsNoThanksButton", &UIManager::FlyingRewardsNoThanksButton);
    // The screen's helpers come with it, so every host that knows the screen knows them.
    RegisterScreenTypes();
}

void UIManager::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    using engine::Field;
    Field(v, "mainMenuPanel", mainMenuPanel);
    Field(v, "gamePlayPanel", gamePlayPanel);
    Field(v, "settingsPanel", settingsPanel);
    Field(v, "coinTextGamePlayPanel", coinTextGamePlayPanel);
    Field(v, "revenueText", revenueText);

    Field(v, "girlContinueButton", girlContinueButton);
    Field(v, "girlGetFreeLevelButton", girlGetFreeLevelButton);
    Field(v, "girlPopup", girlPopup);
    Field(v, "girlImage", girlImage);
    Field(v, "girlHeader", girlHeader);
    Field(v, "girlName", girlName);
    Field(v, "girlEarnings", girlEarnings);
    Field(v, "girlLevel", girlLevel);

    Field(v, "vipPopup", vipPopup);
    Field(v, "goldBarPopup", goldBarPopup);
    Field(v, "noMoneyLeftPopup", noMoneyLeftPopup);
    Field(v, "welcomeBackPopup", welcomeBackPopup);
    Field(v, "coinInformationPopup", coinInformationPopup);
    Field(v, "noInternetConnectionPopup", noInternetConnectionPopup);
    Field(v, "welcomeEarningAmont", welcomeEarningAmont);
    Field(v, "vipEarnings", vipEarnings);
    Field(v, "goldBarRewardAmount", goldBarRewardAmount);
    Field(v, "coinInformationText", coinInformationText);
    Field(v, "vipPopupAnimator", vipPopupAnimator);
    Field(v, "welcomeBackClaimButton", welcomeBackClaimButton);
    Field(v, "welcomeBackClaimRewardedButton", welcomeBackClaimRewardedButton);
    Field(v, "welcomeBackClaimCenteredButton", welcomeBackClaimCenteredButton);

    Field(v, "doubleCurrencyHintUI_1", doubleCurrencyHintUI_1);
    Field(v, "doubleCurrencyHintUI_2", doubleCurrencyHintUI_2);
    Field(v, "doubleCurrencyHintUI_3", doubleCurrencyHintUI_3);
    Field(v, "doubleCurrencyHintUITimeText_1", doubleCurrencyHintUITimeText_1);
    Field(v, "doubleCurrencyHintUITimeText_2", doubleCurrencyHintUITimeText_2);
    Field(v, "doubleCurrencyHintUITimeText_3", doubleCurrencyHintUITimeText_3);
    Field(v, "doubleCurrencyHeader_1", doubleCurrencyHeader_1);
    Field(v, "doubleCurrencyHeader_2", doubleCurrencyHeader_2);
    Field(v, "doubleCurrencyHeader_3", doubleCurrencyHeader_3);
    Field(v, "cashRainHeader_1", cashRainHeader_1);
    Field(v, "cashRainHeader_2", cashRainHeader_2);
    Field(v, "cashRainHeader_3", cashRainHeader_3);
    Field(v, "doubleTimeHeader_1", doubleTimeHeader_1);
    Field(v, "doubleTimeHeader_2", doubleTimeHeader_2);
    Field(v, "doubleTimeHeader_3", doubleTimeHeader_3);

    Field(v, "flyingUpgradables", flyingUpgradables);
    Field(v, "flyingRewardInstantCashText", flyingRewardInstantCashText);

    Field(v, "hapticButtonOn", hapticButtonOn);
    Field(v, "hapticButtonOff", hapticButtonOff);
    Field(v, "soundButtonOn", soundButtonOn);
    Field(v, "soundButtonOff", soundButtonOff);

    // Run-time values rather than wiring: the deadlines, the boosts' slots and the gate's flags.
    // The boosts' current labels and their closing slots are not visited here.
    engine::State(v, "currentWorkerOnPopup", currentWorkerOnPopup);
    engine::State(v, "currentUpgradableOnPopup", currentUpgradableOnPopup);
    engine::State(v, "flyingRewardTimer", flyingRewardTimer);
    engine::State(v, "outOfCashTimer", outOfCashTimer);
    engine::State(v, "currentDoubleMoneyObj", currentDoubleMoneyObj);
    engine::State(v, "currentDoubleTimeObj", currentDoubleTimeObj);
    engine::State(v, "currentCashRainObj", currentCashRainObj);
    engine::State(v, "_freeLevelTime", _freeLevelTime);
    engine::State(v, "_freeLevelFrequency", _freeLevelFrequency);
    engine::State(v, "flyingRewardInstantCashRewardAmount", flyingRewardInstantCashRewardAmount);
    engine::State(v, "isPopupActive", isPopupActive);
    engine::State(v, "isPopupClosed", isPopupClosed);
    engine::State(v, "isFlyingRewardActive", isFlyingRewardActive);
    engine::State(v, "cashRainTimer", cashRainTimer);
}

void UIManager::Awake() {
    RegisterInstance(*this);
}

// Both deadlines start a full interval ahead, so neither offer is due right away: started at game
// time 3 with an interval of 60, the first flying reward waits until the time has passed 63.
void UIManager::Start() {
    double now = Now();
    flyingRewardTimer = now + RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL();
    outOfCashTimer = now + RemoteData::OUT_OF_CASH_TIME_INTERVAL();
    FreeLevelTimeReset();
    Selection();
    if (GameManager* manager = GameManager::Instance.get()) manager->gameState = true;
    // Play begins with the scene itself, without waiting for a button, so the menu gives way to
    // the game panel here.
    SetActive(mainMenuPanel, false);
    SetActive(gamePlayPanel, true);
}

// A free gate lets the flying reward's deadline fire; a taken gate sweeps away a reward still in
// flight. The cash rain counts down in both cases.
void UIManager::Update() {
    if (!isPopupActive) {
        double now = Now();
        if (flyingRewardTimer < now) {
            ActivateFlyingRewards();
            // Renewed even when ActivateFlyingRewards declined, so a switched-off feature or an
            // empty list is looked at once per interval and not in each frame.
            flyingRewardTimer = now + RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL();
        }
    } else if (isFlyingRewardActive) {
        // Reached when a flying reward's own claim has opened the gate: the next frame hides the
        // reward and raises isPopupClosed, without waiting for the video. The other offers hide
        // the rewards as they open, which clears the flag, so their gate is not closed from here.
        CloseFlyingRewards();
    }
    // Runs on below zero when no cash rain is active. That is harmless, because zero and less both
    // mean ended, and the update does nothing once the slot has been released.
    cashRainTimer -= engine::Time::deltaTime();
    UpdateCashRainUI(cashRainTimer);
}

void UIManager::Punch(Text& label) {
    engine::Transform& t = label.transform();
    // Back to the start scale first, so quick changes never make the label grow.
    engine::Tweens::Rewind(t);
    // kPunch is passed twice, as the size of the punch and as the argument after it, so changing
    // it alters both.
    engine::Tweens::PunchScale(t, engine::Vec3::One() * kPunch, kPunch, kPunchVibrato, kPunchElasticity);
}

void UIManager::ShowCurrencyTextWithPunch(std::int32_t amount) {
    Text* label = coinTextGamePlayPanel.get();
    if (label == nullptr) return;
    // An amount below zero is displayed as zero; the amount itself is left alone.
    label->SetText(MyExtensions::ToPriceText(std::max(amount, 0)));
    Punch(*label);
}

void UIManager::ShowRevenueTextWithPunch(std::int32_t amount) {
    Text* label = revenueText.get();
    if (label == nullptr) return;
    label->SetText(MyExtensions::ToPriceText(std::max(amount, 0)) + "/min");
    Punch(*label);
}

void UIManager::SettingsButton() {
    SetActive(settingsPanel, true);
    // Sends the stored setting back through HapticButton to bring the two icons in line with it.
    // The same value is stored again on the way, and HapticButton ends in a Selection of its own.
    if (DataManager* data = Data()) HapticButton(data->Vibration());
    Selection();
}

void UIManager::SoundButton(bool state) {
    SetActive(soundButtonOff, !state);
    SetActive(soundButtonOn, state);
    if (DataManager* data = Data()) {
        data->SetSound(state);
        // Reads the setting back after storing it, so the audio follows what the store holds and
        // not the button's argument. HapticButton treats vibration the same way.
        engine::Application::audioPause = !data->Sound();
    }
    Selection();
}

void UIManager::HapticButton(bool state) {
    SetActive(hapticButtonOff, !state);
    SetActive(hapticButtonOn, state);
    if (DataManager* data = Data()) {
        data->SetVibration(state);
        if (HapticManager* haptics = HapticManager::Instance.get())
            haptics->SetHapticsActive(data->Vibration());
    }
    // After the switch: turning vibration off is silent, turning it on is felt.
    Selection();
}

void UIManager::PrivacyPolicyButton() {
    OpenLegalPage(kPrivacyPolicyPath);
}
void UIManager::TermOfServiceBotton() {
    OpenLegalPage(kTermsOfServicePath);
}

// Joins the configured host and the given path and hands the result to the platform. With no host
// set it logs a warning and opens nothing.
void UIManager::OpenLegalPage(const char* path) {
    if (legalPagesHost.empty()) {
        engine::Log::Warning(std::string("UIManager: no host set for the legal pages; cannot open ") + path);
        return;
    }
    std::string host = legalPagesHost;
    // Drops one trailing slash, so a host written with or without it leads to the same page. This
    // works on a copy, and the shared host stays as configured.
    if (!host.empty() && host.back() == '/') host.pop_back();
    engine::Platform::urls().Open(host + path);
}

void UIManager::ShowWelcomeBackPopup() {
    // Tests that the key exists, whatever its value; the spelling has to match the one it was
    // stored under. The popup goes up outside the gate, so no flag changes.
    if (engine::PlayerPrefs::HasKey("Tutorial_Complate")) ShowPopup(welcomeBackPopup);
}

// Starts the closing of a popup and returns at once. With an animation the object stays active
// until its closing state ends, which is the case ShowPopup provides for. A missing or hidden
// popup is left alone, so closing twice does no harm, and a null animator means the popup's own is
// looked up.
void UIManager::ClosePopup(const engine::Ref<GameObject>& popup, engine::Animator* animator) {
    GameObject* o = popup.get();
    if (o == nullptr || !o->activeSelf()) return;
    if (animator == nullptr) animator = o->GetComponent<engine::Animator>();
    // Its closing state hides it when the state ends; a popup that cannot animate closes now.
    if (animator != nullptr && animator->isActiveAndEnabled() && animator->HasParameter("Close"))
        animator->SetTrigger("Close");
    else
        o->SetActive(false);
}

// Asks for a rewarded video and routes its outcome: the first callback runs `finished`, the other
// two both run `failed`. With no SDKWrapper `failed` runs inside this very call, so a caller must
// have its state ready before calling.
void UIManager::Rewarded(const char* placement, void (UIManager::*finished)(), void (UIManager::*failed)()) {
    sdk::SDKWrapper* ads = sdk::SDKWrapper::Instance.get();
    if (ads == nullptr) {
        engine::Log::Warning(std::string("UIManager: no SDKWrapper; the rewarded video '") + placement +
                             "' is not available");
        (this->*failed)();
        return;
    }
    // The callbacks can come after this object has been destroyed, so they look it up through a
    // reference when they run instead of capturing `this`.
    engine::Ref<UIManager> self = this;
    // The outer lambda binds the method to run and the inner one is the callback itself. Both copy
    // what they hold, so nothing points into this call's stack frame.
    auto handler = [self](void (UIManager::*run)()) {
        return [self, run] {
            if (UIManager* ui = self.get()) {
                (ui->*run)();
            } else {
                // The scene of the offer has gone (a level reload during the video): nothing
                // is left to give or close, but the next scene's player must not stay frozen.
                isPopupClosed = true;
            }
        };
    };
    ads->ShowRewarded(placement, handler(finished), handler(failed), handler(failed));
}

void UIManager::Interstitial(const char* placement) {
    // No outcome is reported back and a missing SDKWrapper skips the ad. The no-thanks handlers
    // therefore close their offer first, and the gate does not depend on the ad.
    if (sdk::SDKWrapper* ads = sdk::SDKWrapper::Instance.get()) ads->ShowInterstitial(placement);
}

void UIManager::ShowCoinInformation(std::int32_t amount, const char* prefix) {
    // The prefix carries its own spacing: the gold bar passes "+ " and the instant cash "+". The
    // text is set before the popup is shown.
    SetText(coinInformationText, prefix + MyExtensions::ToPriceText(amount) + " Cash");
    ShowPopup(coinInformationPopup);
}

void UIManager::ShowNoConnection() {
    ShowPopup(noInternetConnectionPopup);
}

void UIManager::SetPlayerInteract(bool value) {
    // The free-level and out-of-cash offers drop this flag as they end. The VIP offer clears
    // stopInteraction instead, and the gold bar touches neither.
    if (PlayerController* player = PlayerController::Instance.get())
        if (engine::Animator* animator = player->animator.get()) animator->SetBool("Interact", value);
}

void UIManager::ScheduleFreeUpgrade(Upgradable& target) {
    // By name and on the object itself, so a subclass's FreeUpgrade runs and an object gone
    // by then simply gets nothing.
    target.Invoke("FreeUpgrade", kFreeUpgradeDelay);
}

// The free-level offer.

std::string UIManager::FreeLevelEarningsText(std::int32_t price) {
    // Integer division rounds down, so 4500 / 6 gives "+750/min". The result falls back where a
    // band begins: 1999 / 3 is 666, while 2000 / 6 is 333.
    std::int32_t divisor = price <= 1999 ? 3 : price <= 4999 ? 6 : price <= 9999 ? 9 : 12;
    return "+" + std::to_string(price / divisor) + "/min";
}

void UIManager::ShowFreeLevelPopup(const std::string& sprite, const std::string& name, std::int32_t level,
                                   std::int32_t price, bool showContinueButton) {
    // Refused before anything changes while another offer holds the gate. The same test guards the
    // other three offers.
    if (isPopupActive) return;
    OpenGate();
    HideFlyingRewards();
    SetActive(girlPopup, true);
    CountPopup();
    SetText(girlHeader, "You've Unlocked");
    // Decides between the two buttons: true shows the free-level button, false the continue
    // button. CheckFreeLevel counts its calls, so popups that are sure to show the continue button
    // bypass it and do not advance the count; they restart the time interval instead.
    bool video = false;
    if (showContinueButton || RemoteData::REVIEW_MODE())
        FreeLevelTimeReset();
    else
        video = CheckFreeLevel();
    SetActive(girlContinueButton, !video);
    SetActive(girlGetFreeLevelButton, video);
    // Levels count from zero inside and from one on screen: 0 reads "Level 1".
    SetText(girlLevel, "Level " + std::to_string(level + 1));
    SetText(girlEarnings, FreeLevelEarningsText(price));
    if (engine::Image* image = girlImage.get()) image->SetSprite(sprite);
    SetText(girlName, name);
    // This is the one offer here that clears gameState. CloseFreeLevelPopup sets it again, so a
    // new way out of the offer has to pass through that method.
    if (GameManager* manager = GameManager::Instance.get()) manager->gameState = false;
}

// Counts the call, then joins a time test and a count test by a remotely set word. With a
// frequency of 3, the counts 3, 6 and 9 pass the count test. At count 4 with the time reached,
// "OR" offers the video and "AND" does not.
bool UIManager::CheckFreeLevel() {
    ++_freeLevelFrequency;
    std::string dependency = TrimmedUpper(RemoteData::FREE_LEVEL_INTERVAL_DEPENDENCY());
    bool timeOk = Now() >= _freeLevelTime;
    std::int32_t frequency = RemoteData::FREE_LEVEL_FREQUENCY();
    // The test for at least 1 also keeps a zero out of the modulo, which would divide by zero. A
    // frequency below 1 lets each call pass.
    bool frequencyOk = frequency >= 1 ? _freeLevelFrequency % frequency == 0 : true;
    if (dependency == "OR") return timeOk || frequencyOk;
    if (dependency == "AND") return timeOk && frequencyOk;
    // A word other than OR and AND means no free-level video at all; the count has gone up all the
    // same.
    return false;
}

void UIManager::FreeLevelTimeReset() {
    // Counts from now and not from the old deadline, so repeated calls do not add up: at time 100
    // with an interval of 60 the result is 160 however often it is called.
    _freeLevelTime = Now() + RemoteData::FREE_LEVEL_TIME_INTERVAL();
}

void UIManager::FreeLevelClaimButton() {
    Rewarded("free_level", &UIManager::OnFreeLevelRewarded, &UIManager::FreeLevelFailedRewarded);
    // Whatever the video's outcome, the next free level is a full interval away.
    FreeLevelTimeReset();
}

void UIManager::OnFreeLevelRewarded() {
    RemoteData::SendEvent("video_for_free_level");
    // Has to come before the close, which empties currentWorkerOnPopup; afterwards there would be
    // no worker left to upgrade.
    if (Worker* worker = currentWorkerOnPopup.get()) ScheduleFreeUpgrade(*worker);
    CloseFreeLevelPopup();
}

// The common end of the offer after a reward, a refusal or a failed video. It raises the closed
// flag, turns gameState back on and forgets the worker, so a later reward cannot reach a worker
// from an old offer.
void UIManager::CloseFreeLevelPopup() {
    isPopupClosed = true;
    if (GameManager* manager = GameManager::Instance.get()) manager->gameState = true;
    ClosePopup(girlPopup);
    SetPlayerInteract(false);
    currentWorkerOnPopup = nullptr;
}

void UIManager::FreeLevelNoThanksButton() {
    CloseFreeLevelPopup();
    Interstitial("free_level_interstitial");
}

// The offer ends without its gift before the notice appears. The notice stands outside the gate,
// so there is no flag to release when it goes away.
void UIManager::FreeLevelFailedRewarded() {
    CloseFreeLevelPopup();
    ShowNoConnection();
}

// The out-of-cash offer.

void UIManager::ShowNoMoneyLeftPopup() {
    // The deadline itself already counts as reached: with a deadline of 160 a call at 159.9 is
    // refused and one at 160 passes, if the other conditions allow it.
    if (outOfCashTimer > Now() || RemoteData::REVIEW_MODE() || !RemoteData::OUT_OF_CASH_ACTIVE() ||
        isPopupActive)
        return;
    OpenGate();
    HideFlyingRewards();
    // The next interval starts when the offer is shown, not when it is answered. A refused call
    // has returned above and leaves the deadline as it was.
    outOfCashTimer = Now() + RemoteData::OUT_OF_CASH_TIME_INTERVAL();
    SetActive(noMoneyLeftPopup, true);
    CountPopup();
}

void UIManager::NoMoneyLeftClaimButton() {
    Rewarded("player_out_of_cash_rewarded", &UIManager::OnNoMoneyLeftRewarded, &UIManager::NoMoneyLeftFailedRewarded);
}

void UIManager::OnNoMoneyLeftRewarded() {
    RemoteData::SendEvent("video_for_out_of_cash");
    // The upgrade is scheduled before the reference is emptied, or there would be no target. The
    // steps after it are those of CloseNoMoneyLeftPopup.
    if (Upgradable* upgradable = currentUpgradableOnPopup.get()) ScheduleFreeUpgrade(*upgradable);
    currentUpgradableOnPopup = nullptr;
    SetPlayerInteract(false);
    ClosePopup(noMoneyLeftPopup);
    isPopupClosed = true;
}

void UIManager::CloseNoMoneyLeftPopup() {
    SetPlayerInteract(false);
    // Forgets the target, so a later reward cannot upgrade something named by an offer that was
    // turned down.
    currentUpgradableOnPopup = nullptr;
    ClosePopup(noMoneyLeftPopup);
    isPopupClosed = true;
}

void UIManager::NoMoneyLeftNoThanksButton() {
    CloseNoMoneyLeftPopup();
    Interstitial("out_of_cash_interstitial");
}

void UIManager::NoMoneyLeftFailedRewarded() {
    CloseNoMoneyLeftPopup();
    ShowNoConnection();
}

// The VIP-customer offer. The avatar's touch stopped the customer and named it in
// AISpawner::currentUnAcquiredVipAIController.

void UIManager::ShowVipPopup(std::int32_t _earning) {
    if (isPopupActive) return;
    OpenGate();
    HideFlyingRewards();
    SetText(vipEarnings, MyExtensions::ToPriceText(_earning) + "/min");
    SetActive(vipPopup, true);
    CountPopup();
}

void UIManager::VipClaimButton() {
    Rewarded("vip_costumer_rewarded", &UIManager::OnVipRewarded, &UIManager::VipRewardedFailed);
}

void UIManager::OnVipRewarded() {
    isPopupClosed = true;
    RemoteData::SendEvent("video_for_vip_costumer");
    // The customer can be gone by the time the video ends. The steps after this run in either
    // case, so the player is released and the popup closes even with nobody to acquire.
    if (AIController* vip = AISpawner::currentUnAcquiredVipAIController.get())
        vip->AcquireVipActor();
    else
        engine::Log::Warning("UIManager: the VIP customer of the offer is gone; nobody to acquire");
    if (PlayerController* player = PlayerController::Instance.get()) player->stopInteraction = false;
    // Passes the wired animator; if that is unset, ClosePopup gets null and looks for one on the
    // popup itself.
    ClosePopup(vipPopup, vipPopupAnimator.get());
}

void UIManager::CloseVipPopup() {
    isPopupClosed = true;
    // The touch stopped the customer, so a way out without a reward has to set it walking again.
    // One already gone is passed over without a warning, since nothing was to be handed out.
    if (AIController* vip = AISpawner::currentUnAcquiredVipAIController.get()) {
        vip->ResumeAIMovement();
        // Out of the avatar's reach for a while, so walking on does not offer it again at once.
        vip->DisableAIColliderForAWhile();
    }
    if (PlayerController* player = PlayerController::Instance.get()) player->stopInteraction = false;
    ClosePopup(vipPopup, vipPopupAnimator.get());
}

void UIManager::VipNoThanksButton() {
    CloseVipPopup();
    Interstitial("vip_costumer_interstitial");
}

void UIManager::VipRewardedFailed() {
    CloseVipPopup();
    ShowNoConnection();
}

// The gold-bar offer, about MoneySpawner::currentGoldBar, the one bar on the floor.

void UIManager::ShowGoldBarPopup() {
    // Looked up before the gate opens: without a bar on the floor the offer is refused and both
    // flags stay as they are.
    Collectable* bar = MoneySpawner::currentGoldBar.get();
    if (isPopupActive || bar == nullptr) return;
    OpenGate();
    HideFlyingRewards();
    SetActive(goldBarPopup, true);
    SetText(goldBarRewardAmount, "+" + MyExtensions::ToPriceText(bar->reward));
    CountPopup();
}

void UIManager::GoldBarClaimButton() {
    Rewarded("gold_bar_rewarded", &UIManager::OnGoldBarRewarded, &UIManager::GoldBarFailedReview);
}

void UIManager::OnGoldBarRewarded() {
    RemoteData::SendEvent("video_for_gold_bar");
    GoldBardGiveReward();
}

// Kept apart from the video's event and also bound by name in Describe, so the bar can be paid out
// without reporting a video.
void UIManager::GoldBardGiveReward() {
    isPopupClosed = true;
    ClosePopup(goldBarPopup);
    // The bar may have expired while the offer was open: then there is nothing to cash.
    Collectable* bar = MoneySpawner::currentGoldBar.get();
    if (bar == nullptr) return;
    // The payout is what Collect returns, while the offer's label showed bar->reward. It is kept
    // in a local because the bar is destroyed below.
    std::int32_t amount = bar->Collect();
    if (PlayerController* player = PlayerController::Instance.get())
        player->SetMoney(SaturatingAdd(player->Money(), amount));
    ShowCoinInformation(amount, "+ ");
    engine::Destroy(&bar->gameObject());
    // Emptied at once, so a second call finds no bar and pays nothing.
    MoneySpawner::currentGoldBar = nullptr;
}

void UIManager::CloseGoldBarPopup() {
    isPopupClosed = true;
    ClosePopup(goldBarPopup);
    // Turning the offer down, or a failed video, costs the player the bar: it is destroyed and
    // cannot be offered again.
    if (Collectable* bar = MoneySpawner::currentGoldBar.get()) engine::Destroy(&bar->gameObject());
    MoneySpawner::currentGoldBar = nullptr;
}

void UIManager::GoldBarNoThanksButton() {
    CloseGoldBarPopup();
    Interstitial("gold_bar_interstitial");
}

void UIManager::GoldBarFailedReview() {
    CloseGoldBarPopup();
    ShowNoConnection();
}

// Flying rewards.

void UIManager::ActivateFlyingRewards() {
    if (!RemoteData::FLYING_REWARDED_ACTIVE() || RemoteData::REVIEW_MODE()) return;
    if (flyingUpgradables.empty()) {
        engine::Log::Error("UIManager on '" + gameObject().Path() +
                           "': no flying rewards in 'flyingUpgradables'");
        return;
    }
    // The result is used as an index without a further check, so this relies on the upper bound
    // being left out: with 4 rewards it must be 0 to 3.
    int index = engine::Random::Range(0, static_cast<int>(flyingUpgradables.size()));
    SetActive(flyingUpgradables[static_cast<std::size_t>(index)], true);
    // A flying reward does not take the gate. isPopupActive stays as it is until a claim button
    // opens it, so another offer can still come up and replace the reward.
    isFlyingRewardActive = true;
    CountPopup();
    PlayerController* player = PlayerController::Instance.get();
    // Fixed for whichever reward was picked, so the label and a later payout agree. Without a
    // player the amount is 0.
    flyingRewardInstantCashRewardAmount = player != nullptr ? player->Revenue() : 0;
    SetText(flyingRewardInstantCashText,
            "$" + MyExtensions::ToPriceText(flyingRewardInstantCashRewardAmount));
}

// Hides all of them, because the picked index is not kept. It leaves isPopupClosed alone, which is
// why the offers call it after OpenGate: CloseFlyingRewards would raise the flag and the new offer
// would count as closed.
void UIManager::HideFlyingRewards() {
    for (auto& reward : flyingUpgradables) SetActive(reward, false);
    isFlyingRewardActive = false;
}

void UIManager::CloseFlyingRewards() {
    HideFlyingRewards();
    isPopupClosed = true;
}

void UIManager::FlyingRewardedDoubleCashClaimButton() {
    // Must come before Rewarded. Without an SDKWrapper the failure runs inside that call and
    // raises isPopupClosed, and opening the gate afterwards would lower it again. The other three
    // flying claims keep the same order.
    OpenGate();
    Rewarded("flying_rewarded_double_cash", &UIManager::OnFlyingRewardDoubleCashRewarded,
             &UIManager::FlyingRewardsNoThanksButton);
}

void UIManager::FlyingRewardedMoneyTossClaimButton() {
    OpenGate();
    Rewarded("flying_rewarded_money_toss", &UIManager::OnFlyingRewardMoneyTossRewarded,
             &UIManager::FlyingRewardsNoThanksButton);
}

void UIManager::FlyingRewardedDoubleTimeClaimButton() {
    OpenGate();
    Rewarded("flying_rewarded_double_time", &UIManager::OnFlyingRewardDoubleTimeRewarded,
             &UIManager::FlyingRewardsNoThanksButton);
}

void UIManager::FlyingRewardedInstantCashClaimButton() {
    OpenGate();
    Rewarded("flying_rewarded_instant_cash", &UIManager::OnFlyingRewardInstantCashRewarded,
             &UIManager::FlyingRewardsNoThanksButton);
}

// A boost's timer is set, not extended. Its countdown shows at once (01:00); the player's
// income tick then counts it down.
void UIManager::OnFlyingRewardDoubleCashRewarded() {
    RemoteData::SendEvent("video_for_flying_reward_double_cash");
    if (PlayerController* player = PlayerController::Instance.get()) {
        player->doubleCurrencyTimer = PlayerController::doubleCurrencyTime;
        UpdateDoubleMoneyUI(player->doubleCurrencyTimer);
    }
    CloseFlyingRewards();
}

void UIManager::OnFlyingRewardMoneyTossRewarded() {
    RemoteData::SendEvent("video_for_flying_reward_money_toss");
    // Needs no drawing here, unlike the boosts whose timers the player holds: Update counts this
    // one down and draws it as it runs.
    cashRainTimer = kCashRainTime;
    CloseFlyingRewards();
}

void UIManager::OnFlyingRewardDoubleTimeRewarded() {
    RemoteData::SendEvent("video_for_flying_reward_double_time");
    if (PlayerController* player = PlayerController::Instance.get()) {
        player->doubleTimeTimer = PlayerController::doubleTimeTime;
        UpdateDoubleTimeUI(player->doubleTimeTimer);
    }
    CloseFlyingRewards();
}

void UIManager::OnFlyingRewardInstantCashRewarded() {
    RemoteData::SendEvent("video_for_flying_reward_instant_cash");
    // What the offer promised when it appeared, whatever the income is now.
    std::int32_t amount = flyingRewardInstantCashRewardAmount;
    if (PlayerController* player = PlayerController::Instance.get())
        player->SetMoney(SaturatingAdd(player->Money(), amount));
    CloseFlyingRewards();
    ShowCoinInformation(amount, "+");
}

// Also the failure handler of the four flying claims, so the no-connection notice follows in
// either use.
void UIManager::FlyingRewardsNoThanksButton() {
    CloseFlyingRewards();
    ShowNoConnection();
}

// Boost countdowns.

void UIManager::UpdateDoubleMoneyUI(float timeLeft) {
    // Each boost hands over its own label and slot by reference, so UpdateBoostUI can bind and
    // release them in place.
    UpdateBoostUI(Boost::DoubleCash, timeLeft, currentDoubleMoneyUI, currentDoubleMoneyObj);
}

void UIManager::UpdateDoubleTimeUI(float timeLeft) {
    UpdateBoostUI(Boost::DoubleTime, timeLeft, currentDoubleTimeUI, currentDoubleTimeObj);
}

void UIManager::UpdateCashRainUI(float timeLeft) {
    UpdateBoostUI(Boost::CashRain, timeLeft, currentCashRainUI, currentCashRainObj);
}

// The five references of one slot, gathered from the numbered members so that a loop can search
// the slots. It refers to the members themselves and is built anew for each search.
struct UIManager::SlotRefs {
    engine::Ref<GameObject>& object;
    engine::Ref<Text>& text;
    engine::Ref<GameObject>& doubleCash;
    engine::Ref<GameObject>& cashRain;
    engine::Ref<GameObject>& doubleTime;
};

// The slot a boost has let go of while its closing animation may still be playing. It comes back
// as a reference so that UpdateBoostUI can set and clear it.
engine::Ref<GameObject>& UIManager::ClosingSlot(Boost boost) {
    switch (boost) {
        case Boost::DoubleCash: return closingDoubleMoneyObj;
        case Boost::CashRain: return closingCashRainObj;
        // Leaves the switch for the return below, so the function returns a value on each path.
        case Boost::DoubleTime: break;
    }
    return closingDoubleTimeObj;
}

// A closing reference is not cleared when its animation ends, so it can name a slot that another
// boost has taken since. This test keeps such a slot from being pulled away from its new owner.
bool UIManager::BoundToABoost(const GameObject& slot) const {
    return currentDoubleMoneyObj.get() == &slot || currentDoubleTimeObj.get() == &slot ||
           currentCashRainObj.get() == &slot;
}

void UIManager::UpdateBoostUI(Boost boost, float timeLeft, engine::Ref<Text>& label,
                              engine::Ref<GameObject>& slotObject) {
    // The first call with time left binds a slot, later ones redraw its label, and the first call
    // at zero or below releases it. Without a bound slot a call at zero or below changes nothing,
    // so it may be repeated in each frame.
    engine::Ref<GameObject>& closing = ClosingSlot(boost);
    if (timeLeft > 0) {
        // A boost whose timer is set again while it runs keeps its slot. If no slot was found, the
        // search is made again on the next call.
        if (!slotObject) {
            std::array<SlotRefs, 3> slots{{
                {doubleCurrencyHintUI_1, doubleCurrencyHintUITimeText_1, doubleCurrencyHeader_1,
                 cashRainHeader_1, doubleTimeHeader_1},
                {doubleCurrencyHintUI_2, doubleCurrencyHintUITimeText_2, doubleCurrencyHeader_2,
                 cashRainHeader_2, doubleTimeHeader_2},
                {doubleCurrencyHintUI_3, doubleCurrencyHintUITimeText_3, doubleCurrencyHeader_3,
                 cashRainHeader_3, doubleTimeHeader_3},
            }};
            SlotRefs* pick = nullptr;
            for (SlotRefs& s : slots) {
                GameObject* o = s.object.get();
                // Takes the first hidden slot in the order 1, 2, 3. One still playing its closing
                // animation is active and so counts as busy.
                if (o != nullptr && !o->activeSelf()) {
                    pick = &s;
                    break;
                }
            }
            if (pick == nullptr) {
                // Every slot busy, one of them still closing for this very boost: it takes that
                // one back, and the slot opens again instead of vanishing.
                for (SlotRefs& s : slots)
                    if (GameObject* o = s.object.get(); o != nullptr && closing.get() == o && o->activeSelf() &&
                                                        !BoundToABoost(*o)) {
                        // Off here and on again below, which enables the object afresh. For
                        // example, double cash holds slot 1, double time slot 2, and the cash rain
                        // is closing in slot 3 when it is won again: no slot is hidden, so it
                        // reopens slot 3.
                        o->SetActive(false);
                        pick = &s;
                        break;
                    }
            }
            if (pick != nullptr) {
                pick->object->SetActive(true);
                slotObject = pick->object;
                label = pick->text;
                // The slot may have served another boost before, so all three headers are set: the
                // matching one on, the other two off.
                SetActive(pick->doubleCash, boost == Boost::DoubleCash);
                SetActive(pick->cashRain, boost == Boost::CashRain);
                SetActive(pick->doubleTime, boost == Boost::DoubleTime);
                // In use again, so it no longer counts as closing for this boost. Another boost's
                // closing reference to it stays, and BoundToABoost covers that.
                if (closing.get() == pick->object.get()) closing = nullptr;
            }
        }
        // Rounded down: 65.9 seconds gives 1 minute and 65 % 60 = 5, shown as "01:05". During its
        // last second a boost reads "00:00" while it is still running.
        auto whole = static_cast<std::int32_t>(std::floor(timeLeft));
        SetText(label, IsLessThanTen(static_cast<std::int32_t>(std::floor(timeLeft / 60))) + ":" +
                           IsLessThanTen(whole % 60));
        return;
    }
    if (GameObject* o = slotObject.get()) {
        // The slot's closing animation hides it at its end, which frees it again.
        auto* animator = o->GetComponent<engine::Animator>();
        if (animator != nullptr && animator->isActiveAndEnabled() && animator->HasParameter("Close")) {
            animator->SetTrigger("Close");
            // Remembers the slot before slotObject is emptied below, so the same boost can take it
            // back while it closes.
            closing = slotObject;
        } else {
            o->SetActive(false);
        }
        // Released as soon as the closing starts, so the next call at zero finds no slot and does
        // not fire the trigger again.
        slotObject = nullptr;
        label = nullptr;
    }
}

std::string UIManager::IsLessThanTen(std::int32_t _time) {
    std::string digits = std::to_string(_time);
    // Pads to two digits: 9 gives "09" and 10 gives "10", while 100 minutes keep all three digits.
    // The values passed in start at zero.
    return _time <= 9 ? "0" + digits : digits;
}

}  // namespace game
