#pragma once
// The game screen's controller: the play screen's cash and income labels, the settings panel,
// the popup gate every offer goes through, the offers themselves and the boost countdowns.
//
// The popup gate: an offer that opens sets isPopupActive (one that finds it set does nothing)
// and takes any flying reward off the screen; its close paths set isPopupClosed; the avatar's
// first joystick input after that clears both. While the gate is shut the avatar neither moves,
// collects nor pays, and no flying reward comes. The class-wide fields keep their values
// across level loads.
//
// Popups close through their animator's "Close" trigger (the closing state hides them when it
// ends); one without such an animator is hidden at once. Rewarded videos and interstitials go
// through sdk::SDKWrapper; without one in the scene a video counts as unavailable. The scene
// binds the controls: each offer's video button to its claim, "No thanks" to its no-thanks
// operation, the free-level offer's continue button to CloseFreeLevelPopup, the flying rewards
// to their claims, and the small popups' buttons to their VisibilitySwitch's Close.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "establishment/WorkerScreen.h"
#include "game/GameScreen.h"
#include "game/ScreenState.h"
#include "player/PlayerScreen.h"
#include "services/game/Singleton.h"

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

namespace game {

class Upgradable;
class Worker;

class UIManager final : public engine::Component,
                        public Singleton<UIManager>,
                        public GameScreen,
                        public WorkerScreen,
                        public PlayerScreen {
    MANSION_COMPONENT(UIManager, engine::Component)

public:
    static constexpr float kPunch = 0.25f;  // punch-scale size and length [seconds]
    static constexpr int kPunchVibrato = 10;
    static constexpr float kPunchElasticity = 1;
    static constexpr float kCashRainTime = 10;  // [seconds] of one cash rain
    static constexpr const char* kPrivacyPolicyPath = "/harvo-privacy-policy/";
    static constexpr const char* kTermsOfServicePath = "/the-terms-of-service/";

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // Play screen.
    void ShowCurrencyTextWithPunch(std::int32_t amount) override;
    void ShowRevenueTextWithPunch(std::int32_t amount) override;

    // Settings panel controls.
    void SettingsButton();
    void SoundButton(bool state);
    void HapticButton(bool state);
    void PrivacyPolicyButton();
    void TermOfServiceBotton();
    // The web site of the legal pages, "https://" and a host; a build setting
    // (MANSION_LEGAL_PAGES_HOST) that hosts may replace. Empty: the links open nothing and say so.
    static std::string legalPagesHost;
    // The host name alone, for the URL opener's allow-list; empty when the setting is not https.
    static std::string LegalPagesHostName();

    // Offers that other components ask for; each decides by itself whether it may open.
    // `sprite` names the worker's portrait; `level` is the index of the level just reached.
    void ShowFreeLevelPopup(const std::string& sprite, const std::string& name, std::int32_t level,
                            std::int32_t price, bool showContinueButton);
    // The same, remembering `worker` as the one a claim upgrades.
    void ShowFreeLevelPopup(Worker& worker, const std::string& sprite, const std::string& name,
                            std::int32_t level, std::int32_t price, bool showContinueButton) override;
    void ShowWelcomeBackPopup() override;
    void ShowNoMoneyLeftPopup();
    // The same, remembering `target` as the object a claim upgrades.
    void ShowNoMoneyLeftPopupFor(Upgradable& target) override;
    void ShowVipPopup(std::int32_t _earning) override;
    void ShowGoldBarPopup() override;
    void FreeLevelTimeReset();
    // Counts one more free-level offer and answers whether it may carry the video.
    bool CheckFreeLevel();
    // "+333/min": the income a free level is shown to bring for a level of `price`.
    static std::string FreeLevelEarningsText(std::int32_t price);

    // Each offer: its claim (asks for a rewarded video), the reward, the failure (skipped,
    // failed or no video: the offer closes and the no-connection popup shows), the decline
    // (closes and asks for an interstitial) and the close. The scene binds the controls.
    void FreeLevelClaimButton();
    void OnFreeLevelRewarded();
    void FreeLevelFailedRewarded();
    void FreeLevelNoThanksButton();
    void CloseFreeLevelPopup();

    void NoMoneyLeftClaimButton();
    void OnNoMoneyLeftRewarded();
    void NoMoneyLeftFailedRewarded();
    void NoMoneyLeftNoThanksButton();
    void CloseNoMoneyLeftPopup();

    void VipClaimButton();
    void OnVipRewarded();
    void VipRewardedFailed();
    void VipNoThanksButton();
    void CloseVipPopup();

    void GoldBarClaimButton();
    void OnGoldBarRewarded();
    void GoldBarFailedReview();
    void GoldBarNoThanksButton();
    void CloseGoldBarPopup();  // a declined gold bar is gone
    void GoldBardGiveReward();

    // Flying rewards and the boost countdowns.
    void ActivateFlyingRewards();
    void CloseFlyingRewards();
    void FlyingRewardedDoubleCashClaimButton();
    void FlyingRewardedMoneyTossClaimButton();
    void FlyingRewardedDoubleTimeClaimButton();
    void FlyingRewardedInstantCashClaimButton();
    void OnFlyingRewardDoubleCashRewarded();
    void OnFlyingRewardMoneyTossRewarded();
    void OnFlyingRewardDoubleTimeRewarded();
    void OnFlyingRewardInstantCashRewarded();
    void FlyingRewardsNoThanksButton();  // the flying rewards' failure: no video, no gift
    void UpdateDoubleMoneyUI(float timeLeft) override;
    void UpdateDoubleTimeUI(float timeLeft) override;
    void UpdateCashRainUI(float timeLeft);
    // Two digits at least: 9 → "09", 10 → "10".
    static std::string IsLessThanTen(std::int32_t _time);

    // Class-wide, kept below the screen in ScreenState so the avatar, the establishment and the
    // customers can read them; these are the screen's names for the same fields.
    static inline bool& isPopupActive = ScreenState::isPopupActive;
    static inline bool& isPopupClosed = ScreenState::isPopupClosed;
    static inline bool& isFlyingRewardActive = ScreenState::isFlyingRewardActive;
    static inline float& cashRainTimer = ScreenState::cashRainTimer;  // [seconds] left; below 0 too

    // Scene references.
    engine::Ref<engine::GameObject> mainMenuPanel, gamePlayPanel, settingsPanel;
    engine::Ref<engine::Text> coinTextGamePlayPanel, revenueText;

    engine::Ref<engine::GameObject> girlContinueButton, girlGetFreeLevelButton, girlPopup;
    engine::Ref<engine::Image> girlImage;
    engine::Ref<engine::Text> girlHeader, girlName, girlEarnings, girlLevel;

    engine::Ref<engine::GameObject> vipPopup, goldBarPopup, noMoneyLeftPopup, welcomeBackPopup,
        coinInformationPopup, noInternetConnectionPopup;
    engine::Ref<engine::Text> welcomeEarningAmont, vipEarnings, goldBarRewardAmount, coinInformationText;
    engine::Ref<engine::Animator> vipPopupAnimator;
    engine::Ref<engine::GameObject> welcomeBackClaimButton, welcomeBackClaimRewardedButton,
        welcomeBackClaimCenteredButton;

    engine::Ref<engine::GameObject> doubleCurrencyHintUI_1, doubleCurrencyHintUI_2, doubleCurrencyHintUI_3;
    engine::Ref<engine::Text> doubleCurrencyHintUITimeText_1, doubleCurrencyHintUITimeText_2,
        doubleCurrencyHintUITimeText_3;
    engine::Ref<engine::GameObject> doubleCurrencyHeader_1, doubleCurrencyHeader_2, doubleCurrencyHeader_3;
    engine::Ref<engine::GameObject> cashRainHeader_1, cashRainHeader_2, cashRainHeader_3;
    engine::Ref<engine::GameObject> doubleTimeHeader_1, doubleTimeHeader_2, doubleTimeHeader_3;

    std::vector<engine::Ref<engine::GameObject>> flyingUpgradables;
    engine::Ref<engine::Text> flyingRewardInstantCashText;

    engine::Ref<engine::GameObject> hapticButtonOn, hapticButtonOff, soundButtonOn, soundButtonOff;

    // Run-time state.
    engine::Ref<Worker> currentWorkerOnPopup;
    engine::Ref<Upgradable> currentUpgradableOnPopup;
    double flyingRewardTimer = 0;  // game-clock time the flying reward is next due
    double outOfCashTimer = 0;     // game-clock time before which no out-of-cash offer shows
    engine::Ref<engine::Text> currentDoubleMoneyUI, currentDoubleTimeUI, currentCashRainUI;
    engine::Ref<engine::GameObject> currentDoubleMoneyObj, currentDoubleTimeObj, currentCashRainObj;
    // The slot each boost last released and that may still be playing its closing animation.
    engine::Ref<engine::GameObject> closingDoubleMoneyObj, closingDoubleTimeObj, closingCashRainObj;
    double _freeLevelTime = 0;  // game-clock time the free level may be offered by time
    std::int32_t _freeLevelFrequency = 0;
    std::int32_t flyingRewardInstantCashRewardAmount = 0;

private:
    enum class Boost : std::uint8_t { DoubleCash, CashRain, DoubleTime };
    void UpdateBoostUI(Boost boost, float timeLeft, engine::Ref<engine::Text>& label,
                       engine::Ref<engine::GameObject>& slotObject);
    // One slot's object, label and headers.
    struct SlotRefs;
    // The slot `boost` released last, while it may still be playing its closing animation.
    engine::Ref<engine::GameObject>& ClosingSlot(Boost boost);
    bool BoundToABoost(const engine::GameObject& slot) const;
    // Off the screen without closing the gate: an offer that opens removes a flying one.
    void HideFlyingRewards();
    // Asks for a rewarded video; the handlers run on this manager if it still exists then.
    void Rewarded(const char* placement, void (UIManager::*finished)(), void (UIManager::*failed)());
    static void Interstitial(const char* placement);
    // The popup's closing animation (trigger "Close"); without an animator it hides at once.
    static void ClosePopup(const engine::Ref<engine::GameObject>& popup, engine::Animator* animator = nullptr);
    void ShowCoinInformation(std::int32_t amount, const char* prefix);
    void ShowNoConnection();
    void SetPlayerInteract(bool value);
    void ScheduleFreeUpgrade(Upgradable& target);
    static void Punch(engine::Text& label);
    void OpenLegalPage(const char* path);
};

}  // namespace game
