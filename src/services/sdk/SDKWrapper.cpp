/*
 * Routes ad requests from game code to GKSDK and the outcomes back to the callbacks given with
 * them. Awake claims the single Instance, connects the outcome handlers and starts GKSDK; Start
 * arranges the banner. A show request stores its callbacks in the public action lists, and the
 * matching outcome handler later runs one list and discards the others of that kind. Interstitials
 * first pass CheckInterstitial and CheckFirstSession, which advance counters as they are asked,
 * and each close or failure moves the next allowed time forward.
 */
#include "services/sdk/SDKWrapper.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/framework/MainThreadDispatcher.h"
#include "services/game/RemoteData.h"
#include "services/sdk/BannerMechanism.h"
#include "services/sdk/CrashReportingService.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/ParameterText.h"

namespace sdk {
namespace {

using game::RemoteData;

constexpr const char* kPopupCounterKey = "PopupCounter";  // offers ever shown; the game raises it
constexpr float kBannerMechanismWait = 3.0f;               // [seconds, game clock]

struct CrashListener {
    bool installed = false;
    engine::Log::ListenerId id = 0;
};

CrashListener& Crash() {
    static CrashListener listener;
    return listener;
}

// Runs a callback list that has already been detached from the wrapper.
void Run(engine::Event<>& list) {
    list.Invoke();
    list.Clear();
}

}  // namespace

void SDKWrapper::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "interstitialTime", interstitialTime);
    engine::State(v, "interstitialFrequency", interstitialFrequency);
    engine::State(v, "firstIntCount", firstIntCount);
}

void SDKWrapper::Awake() {
    if (Instance && Instance.get() != this) {
        // The flag is needed as well as Destroy: should Start still run on this object, it must
        // not begin a second banner.
        duplicate_ = true;
        engine::Destroy(this);
        return;
    }
    Instance = this;
    engine::Engine::Get().DontDestroyOnLoad(&gameObject());
    // Connected before StartGKSDK, so an outcome raised while it starts is not missed.
    outcomes_[0] = GKSDK::VideoSuccessEvent.Subscribe([this] { OnVideoSuccess(); });
    outcomes_[1] = GKSDK::VideoFailEvent.Subscribe([this] { OnVideoFail(); });
    outcomes_[2] = GKSDK::VideoCancelEvent.Subscribe([this] { OnVideoCancel(); });
    outcomes_[3] = GKSDK::InterstitialCloseEvent.Subscribe([this] { OnInterstitialClose(); });
    outcomes_[4] = GKSDK::InterstitialFailEvent.Subscribe([this] { OnInterstitialFail(); });
    GKSDK::StartGKSDK();
    InstallCrashListener();
}

void SDKWrapper::Start() {
    if (duplicate_) return;
    if (GKSDK::initializationComplete) {
        StartCoroutine(BannerRoutine());
        return;
    }
    initializationStart_ = GKSDK::InitializationStartEvent.Subscribe([this] {
        initializationStart_ = {};
        StartCoroutine(BannerAfterStartEvent());
    });
}

void SDKWrapper::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the wrapper that stays.
    if (Instance.get() == this) Instance = nullptr;
}

void SDKWrapper::LoadBanner() {
    StartCoroutine(BannerRoutine());
}

// The start event is raised just before the provider is created; the banner waits for it.
engine::Routine SDKWrapper::BannerAfterStartEvent() {
    co_await engine::EndOfFrame();
    StartCoroutine(BannerRoutine());
}

engine::Routine SDKWrapper::BannerRoutine() {
    // Waits once at most; afterwards the banner is requested whether or not the mechanism has
    // appeared, and the remote switch is read at that moment.
    if (!BannerMechanism::instance) co_await engine::WaitSeconds{kBannerMechanismWait};
    if (RemoteData::BANNERS_ACTIVE()) GKSDK::ShowBanner();
}

void SDKWrapper::ShowRewarded(const std::string& placementName, Action finished, Action skipped, Action failed) {
    if (!GKSDK::IsRewardedReady(placementName)) {
        if (failed) failed();
        return;
    }
    // The callbacks are stored before the ad is requested, because an outcome raised inside
    // GKSDK::ShowRewarded would otherwise find empty lists.
    if (finished) RewardedFinishedAction.Subscribe(std::move(finished));
    if (skipped) RewardedSkippedAction.Subscribe(std::move(skipped));
    if (failed) RewardedFailedAction.Subscribe(std::move(failed));
    GKSDK::ShowRewarded(placementName);
    if (RemoteData::RV_RESET_INT_QUE()) {
        // A rewarded video pushes back the next interstitial on both measures: a full time
        // interval from now and a request count starting again at zero.
        InterstitialTimeReset();
        interstitialFrequency = 0;
    }
}

void SDKWrapper::ShowInterstitial(const std::string& placementName, Action close, Action failed) {
    // Order matters: both checks change counters, so a request stopped by the remote switch or by
    // a missing ad uses up neither, and one refused by CheckInterstitial doesn't advance
    // firstIntCount.
    bool allowed = RemoteData::INTERSTITIALS_ACTIVE() && GKSDK::IsInterstitialReady(placementName) &&
                   CheckInterstitial() && CheckFirstSession();
    if (!allowed) {
        if (close) close();
        return;
    }
    if (close) InterstitialCloseAction.Subscribe(std::move(close));
    if (failed) InterstitialFailedAction.Subscribe(std::move(failed));
    GKSDK::ShowInterstitial(placementName);
}

bool SDKWrapper::CheckInterstitial() {
    ++interstitialFrequency;
    std::string dependency(Trimmed(RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY()));
    std::transform(dependency.begin(), dependency.end(), dependency.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    bool timeOk = engine::Time::time() >= interstitialTime;
    std::int32_t frequency = RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL();
    // With a frequency of 3, requests 3, 6 and 9 pass; a value below 1 passes every request and
    // avoids a division by zero.
    bool frequencyOk = frequency < 1 || interstitialFrequency % frequency == 0;
    if (dependency == "OR") return timeOk || frequencyOk;
    if (dependency == "AND") return timeOk && frequencyOk;
    // Any other dependency text, including an empty one, blocks interstitials.
    return false;
}

bool SDKWrapper::CheckFirstSession() {
    if (engine::PlayerPrefs::GetInt(kPopupCounterKey, 0) > 0) return true;
    // The count starts at 1, so a setting of 3 holds back two requests (counts 1 and 2) and lets
    // the third through; 1 or less holds back none.
    if (firstIntCount >= RemoteData::SHOW_FIRST_INT_AT_PLACEMENT()) return true;
    ++firstIntCount;
    return false;
}

void SDKWrapper::InterstitialTimeReset() {
    interstitialTime = engine::Time::time() + RemoteData::INTERSTITIAL_AD_TIME_INTERVAL();
}

// Each outcome detaches the lists before running them: a callback that asks for the next ad
// adds to fresh lists instead of having its own callbacks cleared away.
void SDKWrapper::OnVideoSuccess() {
    engine::Event<> run = std::move(RewardedFinishedAction);
    ClearRewarded();
    Run(run);
}

void SDKWrapper::OnVideoCancel() {
    engine::Event<> run = std::move(RewardedSkippedAction);
    ClearRewarded();
    Run(run);
}

void SDKWrapper::OnVideoFail() {
    engine::Event<> run = std::move(RewardedFailedAction);
    ClearRewarded();
    Run(run);
}

void SDKWrapper::OnInterstitialClose() {
    // The interval is renewed before the callbacks run, so one that requests another interstitial
    // is already measured against the new time.
    InterstitialTimeReset();
    engine::Event<> run = std::move(InterstitialCloseAction);
    ClearInterstitial();
    Run(run);
}

void SDKWrapper::OnInterstitialFail() {
    InterstitialTimeReset();
    engine::Event<> run = std::move(InterstitialFailedAction);
    ClearInterstitial();
    Run(run);
}

// Callbacks left for the outcomes that did not happen are dropped, so they can't run with a later
// ad.
void SDKWrapper::ClearRewarded() {
    RewardedFinishedAction = {};
    RewardedSkippedAction.Clear();
    RewardedFailedAction.Clear();
    RewardedSkippedAction = {};
    RewardedFailedAction = {};
}

void SDKWrapper::ClearInterstitial() {
    InterstitialCloseAction = {};
    InterstitialFailedAction.Clear();
    InterstitialFailedAction = {};
}

// Exceptions become crash-report lines with their message and stack. The listener may be called
// on another thread; the report is then made on the main thread.
void SDKWrapper::InstallCrashListener() {
    CrashListener& crash = Crash();
    if (crash.installed) return;
    crash.installed = true;
    crash.id = engine::Log::AddListener([](const engine::LogMessage& m) {
        if (m.type != engine::LogType::Exception) return;
        std::string text = m.stackTrace.empty() ? m.text : m.text + "\n" + m.stackTrace;
        auto report = [text] {
            // The report can run later than the log call, so the SDK object's existence is checked
            // here, at the moment of use.
            if (GKSDK::wasDestroyed || !GKSDK::instance) return;
            if (auto* c = GKSDK::FirebaseCrashlytics()) c->LogMessage(text);
        };
        Talvik::Threading::MainThreadDispatcher::RunOnMainThread(report);
    });
}

void SDKWrapper::ResetClassState() {
    Instance = nullptr;
    CrashListener& crash = Crash();
    if (crash.installed) engine::Log::RemoveListener(crash.id);
    crash = {};
}

}  // namespace sdk
