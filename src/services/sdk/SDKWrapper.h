#pragma once
// The game's single entry to advertising. It paces interstitials (remote switch, a minimum
// game-time gap since the last one ended, a request count and a hold-back for players who
// have never been offered anything), runs the callbacks of whoever asked for an ad when the
// facade reports the outcome, starts the SDK layer, shows the banner once the ads are up and
// passes every exception the engine logs to crash reporting.
//
//     sdk::SDKWrapper::Instance->ShowRewarded("free_level", onWatched, onSkipped, onFailed);
//     sdk::SDKWrapper::Instance->ShowInterstitial("free_level_interstitial");
//
// On the first scene's object, kept across scene loads; a second one removes itself.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace sdk {

class SDKWrapper : public engine::Component {
    MANSION_COMPONENT(SDKWrapper, engine::Component)
public:
    using Action = std::function<void()>;

    static void Describe(engine::ComponentType& t) { t.Method("LoadBanner", &SDKWrapper::LoadBanner); }
    void Fields(engine::FieldVisitor& v) override;

    static inline engine::Ref<SDKWrapper> Instance;

    // Run with the next outcome of their kind, then emptied.
    engine::Event<> RewardedFinishedAction;
    engine::Event<> RewardedSkippedAction;
    engine::Event<> RewardedFailedAction;
    engine::Event<> InterstitialCloseAction;
    engine::Event<> InterstitialFailedAction;

    double interstitialTime = -1;  // [seconds, game clock] earliest next interstitial
    std::int32_t interstitialFrequency = 0;  // requests that reached the pacing check
    std::int32_t firstIntCount = 1;          // requests counted by the new-player hold-back

    // Exactly one of the three callbacks runs later (a video that is not ready fails at once).
    void ShowRewarded(const std::string& placementName, Action finished, Action skipped, Action failed);
    // A request the pacing refuses runs `close` at once, as if the ad had closed.
    void ShowInterstitial(const std::string& placementName, Action close = {}, Action failed = {});
    void LoadBanner();

    bool CheckInterstitial();
    bool CheckFirstSession();
    void InterstitialTimeReset();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    static void ResetClassState();

private:
    void OnVideoSuccess();
    void OnVideoFail();
    void OnVideoCancel();
    void OnInterstitialClose();
    void OnInterstitialFail();
    void ClearRewarded();
    void ClearInterstitial();
    engine::Routine BannerAfterStartEvent();
    engine::Routine BannerRoutine();
    static void InstallCrashListener();

    bool duplicate_ = false;
    engine::ScopedConnection outcomes_[5];
    engine::ScopedConnection initializationStart_;
};

}  // namespace sdk
