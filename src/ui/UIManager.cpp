#include "ui/UIManager.h"

#include <algorithm>
#include <array>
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
#include "establishment/Upgradable.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "money/MyExtensions.h"
#include "player/PlayerController.h"
#include "services/game/HapticManager.h"
#include "services/game/RemoteData.h"

#ifndef MANSION_LEGAL_PAGES_HOST
#define MANSION_LEGAL_PAGES_HOST ""
#endif

namespace game {

using engine::GameObject;
using engine::Text;

namespace {

double Now() {
    return engine::Time::time();
}

void SetActive(const engine::Ref<GameObject>& o, bool active) {
    if (GameObject* g = o.get()) g->SetActive(active);
}

void SetText(const engine::Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->SetText(std::move(text));
}

void Selection() {
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->Selection();
}

void CountPopup() {
    DataManager::SetPopupCounter(DataManager::PopupCounter() + 1);
}

// The settings live in the preference store; a scene without a DataManager still plays.
DataManager* Data() {
    DataManager* data = DataManager::Instance.get();
    if (data == nullptr) engine::Log::Error("UIManager: the scene has no DataManager");
    return data;
}

}  // namespace

std::string UIManager::legalPagesHost = MANSION_LEGAL_PAGES_HOST;

std::string UIManager::LegalPagesHostName() {
    constexpr std::string_view kScheme = "https://";
    std::string_view site = legalPagesHost;
    if (site.substr(0, kScheme.size()) != kScheme) return {};
    site.remove_prefix(kScheme.size());
    return std::string(site.substr(0, site.find_first_of(":/")));
}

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

void UIManager::Start() {
    double now = Now();
    flyingRewardTimer = now + RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL();
    outOfCashTimer = now + RemoteData::OUT_OF_CASH_TIME_INTERVAL();
    FreeLevelTimeReset();
    Selection();
    if (GameManager* manager = GameManager::Instance.get()) manager->gameState = true;
    SetActive(mainMenuPanel, false);
    SetActive(gamePlayPanel, true);
}

void UIManager::Update() {
    if (!isPopupActive) {
        double now = Now();
        if (flyingRewardTimer < now) {
            ActivateFlyingRewards();
            flyingRewardTimer = now + RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL();
        }
    } else if (isFlyingRewardActive) {
        CloseFlyingRewards();
    }
    cashRainTimer -= engine::Time::deltaTime();
    UpdateCashRainUI(cashRainTimer);
}

void UIManager::Punch(Text& label) {
    engine::Transform& t = label.transform();
    // Back to the start scale first, so quick changes never make the label grow.
    engine::Tweens::Rewind(t);
    engine::Tweens::PunchScale(t, engine::Vec3::One() * kPunch, kPunch, kPunchVibrato, kPunchElasticity);
}

void UIManager::ShowCurrencyTextWithPunch(std::int32_t amount) {
    Text* label = coinTextGamePlayPanel.get();
    if (label == nullptr) return;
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
    if (DataManager* data = Data()) HapticButton(data->Vibration());
    Selection();
}

void UIManager::SoundButton(bool state) {
    SetActive(soundButtonOff, !state);
    SetActive(soundButtonOn, state);
    if (DataManager* data = Data()) {
        data->SetSound(state);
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

void UIManager::OpenLegalPage(const char* path) {
    if (legalPagesHost.empty()) {
        engine::Log::Warning(std::string("UIManager: no host set for the legal pages; cannot open ") + path);
        return;
    }
    std::string host = legalPagesHost;
    if (!host.empty() && host.back() == '/') host.pop_back();
    engine::Platform::urls().Open(host + path);
}

void UIManager::ShowWelcomeBackPopup() {
    if (engine::PlayerPrefs::HasKey("Tutorial_Complate")) SetActive(welcomeBackPopup, true);
}

void UIManager::ShowNoMoneyLeftPopup() {
    if (outOfCashTimer > Now() || RemoteData::REVIEW_MODE() || !RemoteData::OUT_OF_CASH_ACTIVE() ||
        isPopupActive)
        return;
    isPopupActive = true;
    outOfCashTimer = Now() + RemoteData::OUT_OF_CASH_TIME_INTERVAL();
    SetActive(noMoneyLeftPopup, true);
    CountPopup();
}

void UIManager::ShowVipPopup(std::int32_t _earning) {
    if (isPopupActive) return;
    isPopupActive = true;
    SetText(vipEarnings, MyExtensions::ToPriceText(_earning) + "/min");
    SetActive(vipPopup, true);
    CountPopup();
}

void UIManager::ShowGoldBarPopup() {
    // A gold bar is thrown only by cash machines with gold bars switched on remotely; with no
    // bar on the floor there is nothing to offer.
    if (isPopupActive) return;
}

void UIManager::FreeLevelTimeReset() {
    _freeLevelTime = Now() + RemoteData::FREE_LEVEL_TIME_INTERVAL();
}

void UIManager::ActivateFlyingRewards() {
    if (!RemoteData::FLYING_REWARDED_ACTIVE() || RemoteData::REVIEW_MODE()) return;
    if (flyingUpgradables.empty()) {
        engine::Log::Error("UIManager on '" + gameObject().Path() +
                           "': no flying rewards in 'flyingUpgradables'");
        return;
    }
    int index = engine::Random::Range(0, static_cast<int>(flyingUpgradables.size()));
    SetActive(flyingUpgradables[static_cast<std::size_t>(index)], true);
    isFlyingRewardActive = true;
    CountPopup();
    PlayerController* player = PlayerController::Instance.get();
    flyingRewardInstantCashRewardAmount = player != nullptr ? player->Revenue() : 0;
    SetText(flyingRewardInstantCashText,
            "$" + MyExtensions::ToPriceText(flyingRewardInstantCashRewardAmount));
}

void UIManager::CloseFlyingRewards() {
    for (auto& reward : flyingUpgradables) SetActive(reward, false);
    isPopupClosed = true;
    isFlyingRewardActive = false;
}

void UIManager::UpdateDoubleMoneyUI(float timeLeft) {
    UpdateBoostUI(Boost::DoubleCash, timeLeft, currentDoubleMoneyUI, currentDoubleMoneyObj);
}

void UIManager::UpdateDoubleTimeUI(float timeLeft) {
    UpdateBoostUI(Boost::DoubleTime, timeLeft, currentDoubleTimeUI, currentDoubleTimeObj);
}

void UIManager::UpdateCashRainUI(float timeLeft) {
    UpdateBoostUI(Boost::CashRain, timeLeft, currentCashRainUI, currentCashRainObj);
}

void UIManager::UpdateBoostUI(Boost boost, float timeLeft, engine::Ref<Text>& label,
                              engine::Ref<GameObject>& slotObject) {
    if (timeLeft > 0) {
        if (!slotObject) {
            struct Slot {
                engine::Ref<GameObject>& object;
                engine::Ref<Text>& text;
                engine::Ref<GameObject>& doubleCash;
                engine::Ref<GameObject>& cashRain;
                engine::Ref<GameObject>& doubleTime;
            };
            std::array<Slot, 3> slots{{
                {doubleCurrencyHintUI_1, doubleCurrencyHintUITimeText_1, doubleCurrencyHeader_1,
                 cashRainHeader_1, doubleTimeHeader_1},
                {doubleCurrencyHintUI_2, doubleCurrencyHintUITimeText_2, doubleCurrencyHeader_2,
                 cashRainHeader_2, doubleTimeHeader_2},
                {doubleCurrencyHintUI_3, doubleCurrencyHintUITimeText_3, doubleCurrencyHeader_3,
                 cashRainHeader_3, doubleTimeHeader_3},
            }};
            for (Slot& s : slots) {
                GameObject* o = s.object.get();
                if (o == nullptr || o->activeSelf()) continue;
                o->SetActive(true);
                slotObject = s.object;
                label = s.text;
                SetActive(s.doubleCash, boost == Boost::DoubleCash);
                SetActive(s.cashRain, boost == Boost::CashRain);
                SetActive(s.doubleTime, boost == Boost::DoubleTime);
                break;
            }
            // All three slots busy (one still closing): this boost shows once one is free.
        }
        auto whole = static_cast<std::int32_t>(std::floor(timeLeft));
        SetText(label, IsLessThanTen(static_cast<std::int32_t>(std::floor(timeLeft / 60))) + ":" +
                           IsLessThanTen(whole % 60));
        return;
    }
    if (GameObject* o = slotObject.get()) {
        // The slot's closing animation deactivates it at its end, which frees it again.
        if (auto* animator = o->GetComponent<engine::Animator>())
            animator->SetTrigger("Close");
        else
            o->SetActive(false);
        slotObject = nullptr;
        label = nullptr;
    }
}

std::string UIManager::IsLessThanTen(std::int32_t _time) {
    std::string digits = std::to_string(_time);
    return _time <= 9 ? "0" + digits : digits;
}

}  // namespace game
