#pragma once
// The publisher SDK facade: the one class through which the game reaches ads, analytics,
// remote configuration, consent and crash reporting.
//
// Start-up (StartGKSDK, once per run; the first SDKWrapper calls it on wake):
//   local configuration -> conversion reporter -> ad mechanisms -> analytics (app-instance id)
//   -> first-session and no-ads flags -> consent subscription -> companion checks ->
//   ad analytics -> CheckAndInitProviders().
// CheckAndInitProviders (again on every consent change): once the player has decided, the
// attribution provider starts and the remote configuration starts (after
// "delay_for_remote_config" seconds of real time); the ads start-up waits for the attribution
// answer (or its 10 s timeout), for the first fetch when "initialize_after_remote_config" is
// "TRUE", and on a first run for "deepling_wait_time" when "wait_for_deeplink" is "TRUE".
//
// Everything here is class-wide; the facade object "GKSDK" is created by StartGKSDK and kept
// across scene loads. Once it is destroyed every operation does nothing. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "sdk/ads/IAdsProvider.h"
#include "sdk/tracking/AnalyticsParameters.h"
#include "services/framework/ApplicationActivity.h"
#include "services/sdk/LocalConfiguration.h"

namespace Talvik::Native {
class IFirebaseCrashlyticsService;
}

namespace sdk {

class AnalyticsTracker;
class AppsFlyerProvider;
class ConversionReporter;
class DeviceRegionMechanism;
class InterstitialMechanism;
class RewardedMechanism;
class WhitelistMechanism;

class GKSDK : public engine::Component {
    MANSION_COMPONENT(GKSDK, engine::Component)
public:
    GKSDK();
    ~GKSDK() override;
    void Fields(engine::FieldVisitor& v) override;

    // The live facade, started first when there is none; nullptr once destroyed.
    static GKSDK* Instance();
    static void StartGKSDK();

    static bool IsInterstitialReady(const std::string& placement);
    static void ShowInterstitial(const std::string& placement);
    static bool IsRewardedReady(const std::string& placement);
    static void ShowRewarded(const std::string& placement);
    static void ShowBanner();

    static void SendEvent(const std::string& name);
    static void SendEvent(const std::string& name, const AnalyticsParameters& parameters);
    static void SetProperty(const std::string& propertyName, const std::string& propertyValue);

    // Looked up in the framework on every read; nullptr when no crash reporting is registered.
    static Talvik::Native::IFirebaseCrashlyticsService* FirebaseCrashlytics();

    static std::string GetLocalParameter(const std::string& key);
    static std::string GetRemoteParameter(const std::string& key);
    // The remote value when it is not "", else the local one.
    static std::string GetParameter(const std::string& key);
    // A host's fixed answer for a parameter, ahead of the remote and local values (the headless
    // runner's --ads-mediation). An empty value removes it.
    static void OverrideParameter(const std::string& key, const std::string& value);

    static inline bool wasDestroyed = false;
    static inline engine::Ref<GKSDK> instance;
    static inline bool initializationComplete = false;  // the ads start-up has begun

    static inline engine::Event<> VideoSuccessEvent;
    static inline engine::Event<> VideoFailEvent;
    static inline engine::Event<> VideoCancelEvent;
    static inline engine::Event<> VideoDisplayEvent;
    static inline engine::Event<> VideoClickEvent;
    static inline engine::Event<> InterstitialCloseEvent;
    static inline engine::Event<> InterstitialDisplayEvent;
    static inline engine::Event<> InterstitialClickEvent;
    static inline engine::Event<> InterstitialFailEvent;
    static inline engine::Event<> InitializationStartEvent;
    static inline engine::Event<> BannerDisplayEvent;
    static inline engine::Event<> BackFromBackgroundEvent;
    static inline engine::Event<> LoginInGCSuccessfullEvent;
    static inline engine::Event<> LoginInGCFailEvent;
    static inline engine::Event<> LoggedOutGC;
    static inline engine::Event<> FbInitComplete;

    // Forgets the run's class-wide state and listeners (tests, hosts that restart the layer).
    static void ResetClassState();

    // Instance state, in the order the facade keeps it.
    bool isPaused = false;
    std::optional<LocalConfiguration::Values> configuration;
    AdsProviderRef adsProvider;
    engine::Ref<AppsFlyerProvider> appsFlyer;
    std::unique_ptr<AnalyticsTracker> analyticsTracker;
    engine::Ref<WhitelistMechanism> whitelistMechanism;
    engine::Ref<DeviceRegionMechanism> deviceRegionMechanism;
    bool isFirstSession = false;
    bool noAds = false;
    bool shouldWaitForAttPopup = false;
    bool adsInitialized = false;
    bool fiamConsent = false;
    bool fConsent = false;
    engine::Ref<InterstitialMechanism> interstitialMechanism;
    engine::Ref<RewardedMechanism> rewardedMechanism;
    bool isFbCcpaSet = false;
    bool reviewPopupShowed = false;
    bool isFbInitStarted = false;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    void CheckAndInitProviders();
    void InitAds();
    // The provider's component class chosen by the configuration: "MoPubProvider",
    // "IronSourceProvider", or the alternative store's ads service.
    std::string ChooseProviderClass() const;

private:
    class Host;
    void StartUp();
    void SubscribeConsent();
    void OnConsentStatusChanged() { CheckAndInitProviders(); }
    void StartAttribution();
    void StartRemoteConfig();
    void CreateRemoteConfig();
    void StartAdsWhenReady();
    void SetAdEvents();
    engine::Routine DelayedRemoteConfig(double seconds);
    engine::Routine AdsStartup();
    engine::GameObject* Child(const char* name);

    static inline bool creating_ = false;

    std::unique_ptr<Host> host_;
    // Hears the engine's pause hook first; its Resumed raises BackFromBackgroundEvent.
    Talvik::Activity::ApplicationActivity activity_;
    engine::ScopedConnection resumedConnection_;
    std::unique_ptr<ConversionReporter> conversionReporter_;
    bool waitingForFetch_ = false;
    bool remoteConfigStarting_ = false;
    engine::ScopedConnection consentConnection_;
    engine::ScopedConnection coreUpConnection_;
    engine::ScopedConnection coreDownConnection_;
    engine::ScopedConnection conversionConnection_;
    engine::ScopedConnection bannerShownConnection_;
    std::vector<engine::ScopedConnection> fetchWaitConnections_;
    std::vector<engine::ScopedConnection> remoteConfigConnections_;
    std::vector<engine::ScopedConnection> adEventConnections_;
};

}  // namespace sdk
