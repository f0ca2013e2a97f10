#pragma once
// The game screen's controller: the play screen's cash and income labels, the settings panel,
// the popup gate every offer goes through, the offers themselves and the boost countdowns.
//
// The popup gate: an offer that opens sets isPopupActive (one that finds it set does nothing);
// its close paths set isPopupClosed; the avatar's first joystick input after that clears both.
// While the gate is shut the avatar neither moves, collects nor pays, and no flying reward
// comes. The class-wide fields keep their values across level loads.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/Singleton.h"

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

namespace game {

class Upgradable;
class Worker;

class UIManager final : public engine::Component, public Singleton<UIManager> {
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
    void ShowCurrencyTextWithPunch(std::int32_t amount);
    void ShowRevenueTextWithPunch(std::int32_t amount);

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
    void ShowWelcomeBackPopup();
    void ShowNoMoneyLeftPopup();
    void ShowVipPopup(std::int32_t _earning);
    void ShowGoldBarPopup();
    void FreeLevelTimeReset();

    // Flying rewards and the boost countdowns.
    void ActivateFlyingRewards();
    void CloseFlyingRewards();
    void UpdateDoubleMoneyUI(float timeLeft);
    void UpdateDoubleTimeUI(float timeLeft);
    void UpdateCashRainUI(float timeLeft);
    // Two digits at least: 9 → "09", 10 → "10".
    static std::string IsLessThanTen(std::int32_t _time);

    // Class-wide.
    static inline bool isPopupActive = false;
    static inline bool isPopupClosed = false;
    static inline bool isFlyingRewardActive = false;
    static inline float cashRainTimer = 0;  // [seconds] left; counts down every frame, below 0 too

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
    double _freeLevelTime = 0;  // game-clock time the free level may be offered by time
    std::int32_t _freeLevelFrequency = 0;
    std::int32_t flyingRewardInstantCashRewardAmount = 0;

private:
    enum class Boost : std::uint8_t { DoubleCash, CashRain, DoubleTime };
    void UpdateBoostUI(Boost boost, float timeLeft, engine::Ref<engine::Text>& label,
                       engine::Ref<engine::GameObject>& slotObject);
    static void Punch(engine::Text& label);
    void OpenLegalPage(const char* path);
};

}  // namespace game
