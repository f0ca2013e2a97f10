/*
 * Builds and runs the publisher layer around one facade object. StartGKSDK creates it and StartUp
 * assembles its parts in order; CheckAndInitProviders then runs at start, on consent changes and
 * when the framework comes up, starting what has become possible. Ads come last: StartAdsWhenReady
 * needs attribution and sometimes a fetch, AdsStartup waits for the conversion data, and InitAds
 * creates the provider and hands it to the banner, interstitial and rewarded mechanisms.
 * SetAdEvents carries their events back to the class-wide events and the tracker. The static ad
 * operations work on the shared instance and do nothing without it.
 */
#include "services/sdk/GKSDK.h"

#include <map>

#include <algorithm>
#include <cctype>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/native/SecretMask.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/ConversionReporter.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "sdk/tracking/SdkHost.h"
#include "services/sdk/AnalyticsTracker.h"
#include "services/sdk/AndroidUtils.h"
#include "services/sdk/BannerMechanism.h"
#include "services/sdk/CompanionMechanisms.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/ConversionReporters.h"
#include "services/sdk/Core.h"
#include "services/sdk/CrashReportingService.h"
#include "services/sdk/FirebaseBinding.h"
#include "services/sdk/FirebaseManager.h"
#include "services/sdk/InterstitialMechanism.h"
#include "services/sdk/MessagingService.h"
#include "services/sdk/ParameterText.h"
#include "services/sdk/RewardedMechanism.h"
#include "services/sdk/SocialSdk.h"
#include "services/sdk/TrackingPermission.h"

namespace sdk {

using Talvik::Privacy::ConsentStatus;
using Talvik::Privacy::ConsentType;
using Talvik::Privacy::IConsentService;

namespace {

// Both keys name values stored on the device. Under a new name an existing install would look like
// a first session, or lose its no-ads mark.
constexpr const char* kFirstSessionKey = "GKSDK_FIRST_SESSION";
constexpr const char* kNoAdsKey = "GKSDK_NO_ADS";
// Used when "deepling_wait_time" does not parse as a number.
constexpr double kDefaultDeepLinkWait = 6.0;  // [seconds, real clock]

std::string Upper(std::string s) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// May be nullptr, and a service can be registered, replaced or removed during the run, so callers
// look it up again and test it instead of keeping the pointer.
IConsentService* Consent() {
    return Talvik::Core::GetService<IConsentService>();
}

Talvik::Native::IFirebaseMessagingService* Messaging() {
    return Talvik::Core::GetService<Talvik::Native::IFirebaseMessagingService>();
}

}  // namespace

// How the providers below the facade reach the analytics bridge, the configuration and the
// messaging service.
class GKSDK::Host final : public ISdkHost {
public:
    bool IsHmsOnly() override { return AndroidUtils::IsHmsOnly(); }
    std::string GetAppInstanceId() override { return FirebaseBinding::GetAppInstanceId(); }
    void SetProperty(const std::string& name, const std::string& value) override {
        FirebaseBinding::SetProperty(name, value);
    }
    void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override {
        FirebaseBinding::LogEvent(name, parameters);
    }
    void LogEventOnce(const std::string& name) override { FirebaseBinding::LogEventOnce(name); }
    // The GKSDK:: qualifier is needed here and in the next method: the bare name would find this
    // override first and call itself without end.
    std::string GetLocalParameter(const std::string& key) override { return GKSDK::GetLocalParameter(key); }
    std::string GetParameter(const std::string& key) override { return GKSDK::GetParameter(key); }
    std::string PushToken() override {
        auto* m = Messaging();
        return m != nullptr ? m->PushToken() : std::string();
    }
    engine::Connection SubscribeTokenReceived(std::function<void(const std::string&)> listener) override {
        auto* m = Messaging();
        // Without a messaging service the caller gets an empty connection and its listener is
        // never called.
        if (m == nullptr) return {};
        return m->TokenReceived().Subscribe([listener = std::move(listener)](std::string t) { listener(t); });
    }
};

// Constructor and destructor are defined here because the header only forward-declares the types
// held by unique_ptr, such as Host and AnalyticsTracker; deleting them needs the full definitions.
GKSDK::GKSDK() = default;
GKSDK::~GKSDK() = default;

void GKSDK::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "isPaused", isPaused);
    engine::State(v, "isFirstSession", isFirstSession);
    engine::State(v, "noAds", noAds);
    engine::State(v, "adsInitialized", adsInitialized);
    engine::State(v, "fConsent", fConsent);
    engine::State(v, "isFbInitStarted", isFbInitStarted);
    engine::State(v, "initializationComplete", initializationComplete);
}

// ---- start-up ----

GKSDK* GKSDK::Instance() {
    // Tested before starting, so a call that comes after the facade's destruction gets nullptr and
    // does not build a new one.
    if (wasDestroyed) return nullptr;
    if (!instance) StartGKSDK();
    return instance.get();
}

void GKSDK::StartGKSDK() {
    if (wasDestroyed || instance) return;
    // Raised only around AddComponent, so that Awake can tell this object from a copy placed in a
    // scene.
    creating_ = true;
    engine::GameObject* object = engine::GameObject::Create("GKSDK");
    GKSDK* facade = object->AddComponent<GKSDK>();
    creating_ = false;
    // Must be set before StartUp: GetLocalParameter reads the configuration through instance, and
    // would answer "" for every key while it is empty.
    instance = facade;
    engine::Engine::Get().DontDestroyOnLoad(object);
    facade->StartUp();
}

void GKSDK::Awake() {
    // The facade makes itself; a copy placed in a scene would be a second layer.
    if (!creating_) {
        engine::Log::Warning("GKSDK :: Awake :: the facade creates its own object; the copy on '" +
                             gameObject().name() + "' is removed");
        engine::Destroy(this);
        return;
    }
    // Reached only by the real facade. A copy returns above, so it cannot raise
    // BackFromBackgroundEvent a second time.
    resumedConnection_ = activity_.Resumed.Subscribe([] { BackFromBackgroundEvent.Invoke(); });
}

engine::GameObject* GKSDK::Child(const char* name) {
    // Parenting to the facade keeps the parts in one tree below the object that StartGKSDK
    // preserves across scene loads.
    return engine::GameObject::Create(name, &transform());
}

void GKSDK::StartUp() {
    // Comes first so that the parts created below find a host. A set host_ is also how OnDestroy
    // recognises the real facade.
    host_ = std::make_unique<Host>();
    SdkHost::Set(host_.get());

    std::string error;
    // A failed load does not stop the start-up: configuration stays empty, GetLocalParameter
    // answers "" and each setting below falls to its default branch.
    configuration = LocalConfiguration::LoadResource(LocalConfiguration::kResource, error);
    if (!configuration) {
        engine::Log::Error("GKSDK :: StartGKSDK :: no local configuration: " + error);
    } else {
        // Values under secret keys are given to the mask before any code below reads them and
        // passes them on.
        for (const auto& [key, value] : *configuration)
            if (engine::SecretMask::IsSecretKey(key)) engine::SecretMask::Add(value);
    }

    // Case does not matter for this key, so "true" and "True" also select the mid-core reporter.
    // The other switches in the code below are compared with "TRUE" exactly.
    if (Upper(GetLocalParameter("GK_MidCore")) == "TRUE")
        conversionReporter_ = std::make_unique<MidCoreConversionReporter>();
    else
        conversionReporter_ = std::make_unique<StandardConversionReporter>();

    interstitialMechanism = Child("InterstitialMechanism")->AddComponent<InterstitialMechanism>();
    interstitialMechanism->Initialize();
    rewardedMechanism = Child("RewardedMechanism")->AddComponent<RewardedMechanism>();
    rewardedMechanism->Initialize();
    // Connected now, not with the provider: a show request made before the ads start-up still
    // hears back through the failure events.
    SetAdEvents();

    // The receiver exists before the request goes out, because the native side answers by a
    // message to the object of this name.
    Child("FirebaseManager")->AddComponent<FirebaseManager>();
    FirebaseBinding::RequestAppInstanceId();

    // A missing key reads as 1, so a fresh install counts as a first session. The 0 is stored at
    // once, while isFirstSession stays true until this run ends.
    if (engine::PlayerPrefs::GetInt(kFirstSessionKey, 1) == 1) {
        isFirstSession = true;
        engine::PlayerPrefs::SetInt(kFirstSessionKey, 0);
    }
    if (engine::PlayerPrefs::GetInt(kNoAdsKey, 0) == 1) noAds = true;

    SubscribeConsent();

    whitelistMechanism = Child("WhitelistMechanism")->AddComponent<WhitelistMechanism>();
    deviceRegionMechanism = Child("DeviceRegionMechanism")->AddComponent<DeviceRegionMechanism>();

    // Made before CheckAndInitProviders, which already uses the tracker on its first pass.
    analyticsTracker = std::make_unique<AnalyticsTracker>();

    CheckAndInitProviders();

    // A consent service that comes up later may already hold the player's answer.
    coreUpConnection_ = Talvik::Core::InitializationSucceeded.Subscribe([this] {
        SubscribeConsent();
        CheckAndInitProviders();
    });
    // Drops the link to the consent service when the framework goes down; the handler above makes
    // a new one when it comes up again.
    coreDownConnection_ = Talvik::Core::Deinitializing.Subscribe([this] { consentConnection_ = {}; });
}

void GKSDK::SubscribeConsent() {
    // The old connection is released first, so repeated calls leave at most one listener, and none
    // when no consent service is registered.
    consentConnection_ = {};
    if (IConsentService* consent = Consent())
        consentConnection_ = consent->ConsentStatusChanged().Subscribe([this] { OnConsentStatusChanged(); });
}

// Written to run many times. The attribution, banner, remote-configuration, ads and social
// start-ups each have their own guard, while the social consent and tracking flags are sent again
// on every pass.
void GKSDK::CheckAndInitProviders() {
    if (wasDestroyed) return;
    IConsentService* consent = Consent();
    ConsentStatus analytics =
        consent != nullptr ? consent->GetConsentStatus(ConsentType::Analytics) : ConsentStatus::Undecided;
    // Any answer counts as decided. Denied gives decided = true and granted = false; a missing
    // service reads as Undecided and gives false for both.
    bool decided = analytics != ConsentStatus::Undecided;
    bool granted = analytics == ConsentStatus::Granted;

    // Needs a decision, not a grant: after a refusal the provider still starts, but
    // StartAttribution tells it that consent is false.
    if (decided && !appsFlyer && TrackingPermission::Check()) StartAttribution();

    // Does not wait for consent. The lookup goes by object name, and Child creates the object
    // under that same name, so the next pass finds it and adds no second banner.
    if (engine::Engine::Get().Find("BannerMechanism") == nullptr) {
        auto* banner = Child("BannerMechanism")->AddComponent<BannerMechanism>();
        bannerShownConnection_ = banner->BannerShown.Subscribe([] { BannerDisplayEvent.Invoke(); });
    }

    // Until the player decides nothing here happens: no remote configuration, every remote
    // setting keeps its default.
    if (!fConsent && decided) {
        FirebaseBinding::SetConsent(granted);
        if (auto* crash = FirebaseCrashlytics()) crash->SetCrashlyticsCollectionEnabled(granted);
        StartRemoteConfig();
        fConsent = true;
    }

    StartAdsWhenReady();

    if (!SocialSdk::IsInitialized()) {
        isFbInitStarted = true;
        SocialSdk::Init(GetLocalParameter("Facebook_appId"));
    }
    SocialSdk::SetConsent(granted);
    SocialSdk::SetAdvertiserTracking(TrackingPermission::Check());
    if (analyticsTracker) analyticsTracker->TrackNoTablet();
}

void GKSDK::StartAttribution() {
    IConsentService* consent = Consent();
    auto* provider = Child("AppsFlyerProvider")->AddComponent<AppsFlyerProvider>();
    // Filling this reference keeps later passes from adding another provider, and it is what
    // StartAdsWhenReady tests for.
    appsFlyer = provider;
    // Consent is passed before Initialize, so the provider knows the answer when it starts.
    provider->SetConsent(consent != nullptr && consent->IsGranted(ConsentType::Analytics));
    provider->Initialize(GetLocalParameter("AppsFlyer_appId"), GetLocalParameter("AppsFlyer_devKey"));
}

void GKSDK::StartRemoteConfig() {
    // Covers the time of the delay as well, when no FirebaseRemoteConfig component exists yet.
    if (remoteConfigStarting_) return;
    remoteConfigStarting_ = true;
    std::optional<double> delay = ParseDecimal(GetLocalParameter("delay_for_remote_config"));
    // "2.5" waits 2.5 seconds; "0", a negative number or text that does not parse creates the
    // component at once.
    if (delay && *delay > 0)
        StartCoroutine(DelayedRemoteConfig(*delay));
    else
        CreateRemoteConfig();
}

engine::Routine GKSDK::DelayedRemoteConfig(double seconds) {
    co_await engine::WaitRealtime{static_cast<float>(seconds)};
    CreateRemoteConfig();
}

void GKSDK::CreateRemoteConfig() {
    Child("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    // Both listeners are connected before Initialize below, so a success event raised during that
    // call is heard. After that first fetch, each return from the background fetches again.
    remoteConfigConnections_.emplace_back(
        BackFromBackgroundEvent.Subscribe([] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }));
    remoteConfigConnections_.emplace_back(
        FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Subscribe(
            [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }));
    if (!FirebaseRemoteConfig::FirebaseConfigInitialized()) FirebaseRemoteConfig::Initialize();
}

void GKSDK::StartAdsWhenReady() {
    // adsInitialized blocks a repeat after the start and waitingForFetch_ blocks one during the
    // wait. Since appsFlyer is made only after a decision, no ads start while the player is
    // undecided.
    if (adsInitialized || waitingForFetch_ || !appsFlyer || !TrackingPermission::Check()) return;
    // An HMS-only device never fetches (the fetcher stays inert there): waiting would keep the
    // ads off for the whole run.
    bool waitForFetch = GetLocalParameter("initialize_after_remote_config") == "TRUE" &&
                        !FirebaseRemoteConfig::FirebaseConfigFetched() && !AndroidUtils::IsHmsOnly();
    if (!waitForFetch) {
        StartCoroutine(AdsStartup());
        return;
    }
    // Without this, a consent change during the wait would subscribe again and start the ads
    // twice.
    waitingForFetch_ = true;
    auto fetched = [this] {
        fetchWaitConnections_.clear();  // whichever came first; the other no longer counts
        waitingForFetch_ = false;
        StartCoroutine(AdsStartup());
    };
    // Success and failure both end the wait, so a failed fetch delays the ads but does not cancel
    // them.
    fetchWaitConnections_.emplace_back(
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(fetched));
    fetchWaitConnections_.emplace_back(
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe(fetched));
}

engine::Routine GKSDK::AdsStartup() {
    // Set at the beginning, not the end, because the waits below can last seconds and another pass
    // of CheckAndInitProviders may come meanwhile.
    adsInitialized = true;
    co_await engine::EndOfFrame();
    if (isFirstSession && GetLocalParameter("wait_for_deeplink") == "TRUE") {
        std::optional<double> wait = ParseDecimal(GetLocalParameter("deepling_wait_time"));
        // "4" waits 4 seconds, "-3" is raised to 0, and text that does not parse gives the default
        // of 6.
        co_await engine::WaitRealtime{static_cast<float>(std::max(0.0, wait.value_or(kDefaultDeepLinkWait)))};
    }
    // Read after the waits, since the component may have been destroyed during them.
    AppsFlyerProvider* provider = appsFlyer.get();
    if (provider == nullptr) co_return;
    // The answer may have arrived during the waits, so stored data is checked before listening for
    // the event.
    if (provider->HasConversionData())
        InitAds();
    else
        conversionConnection_ = provider->ReceivedConversionData.Subscribe([this] { InitAds(); });
}

namespace {

// The provider classes the facade chooses between, in the order a message lists them.
constexpr const char* kProviderClasses[] = {"MoPubProvider", "IronSourceProvider",
                                            "AlternativeStoreAdsService"};

// "MoPubProvider, IronSourceProvider", or "none": the provider classes this build registered.
std::string ProviderClassesOfThisBuild() {
    std::string list;
    for (const char* name : kProviderClasses) {
        const engine::ComponentType* type = engine::TypeRegistry::Find(name);
        // InitAds refuses an abstract type just as it does an unregistered one, so neither belongs
        // in the list.
        if (type == nullptr || type->IsAbstract()) continue;
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list.empty() ? "none" : list;
}

}  // namespace

std::string GKSDK::ChooseProviderClass() const {
    // The storefront outranks the configuration: on this store "ads_mediation" is not read. The
    // indices follow the order of kProviderClasses, so reordering that array changes the choice.
    if (AndroidUtils::GetStorefront() == AndroidUtils::Storefront::HuaweiAppGallery)
        return kProviderClasses[2];
    // Only the exact text "MP" selects the first class; "", "mp" or anything else gives
    // "IronSourceProvider".
    return GetParameter("ads_mediation") == "MP" ? kProviderClasses[0] : kProviderClasses[1];
}

void GKSDK::InitAds() {
    // Later conversion data must not lead here again, so the subscription ends with the first
    // call.
    conversionConnection_ = {};
    IConsentService* consent = Consent();
    if (consent == nullptr || initializationComplete) return;
    // Set before the event below, so a listener that calls InitAds again returns at the check
    // above.
    initializationComplete = true;
    InitializationStartEvent.Invoke();

    bool manualCaching = GetLocalParameter("manual_interstitial_caching") == "TRUE";
    std::string providerClass = ChooseProviderClass();
    // Providers register their component classes; the facade makes the one chosen by name.
    const engine::ComponentType* type = engine::TypeRegistry::Find(providerClass);
    if (type != nullptr && !type->IsAbstract()) {
        engine::GameObject* object = Child(providerClass.c_str());
        engine::Component* component = object->AddComponent(*type);
        adsProvider = AdsProviderRef(component);
        // The reference is empty when the component does not implement IAdsProvider. The whole
        // child object is then removed, so no unusable component stays behind.
        if (!adsProvider) {
            engine::Log::Error("GKSDK :: InitAds :: '" + providerClass + "' is not an ads provider");
            engine::Destroy(object);
        }
    } else {
        engine::Log::Error("GKSDK :: InitAds :: this build has no ads provider '" + providerClass +
                           "' (it has: " + ProviderClassesOfThisBuild() + "); the game runs without ads");
    }
    if (IAdsProvider* provider = adsProvider.get()) {
        provider->SetConsent(consent->IsGranted(ConsentType::PrivacyPolicy));
        // The list carries no labels, so the order rewarded, interstitial, banner is part of the
        // contract with the provider. The alternative store's class also takes the second branch.
        std::vector<std::string> ids;
        if (providerClass == "IronSourceProvider")
            ids = {GetLocalParameter("IronSource_id")};
        else
            ids = {GetLocalParameter("MoPub_rewarded"), GetLocalParameter("MoPub_interstitial"),
                   GetLocalParameter("MoPub_banner")};
        // The flag is inverted on the way: "TRUE" for manual caching passes false here, and a
        // missing value passes true.
        provider->Initialize(ids, !manualCaching);
    }

    // Second run, now that adsProvider may be set: it adds the provider's own banner event to the
    // connections.
    SetAdEvents();
    std::string mediation = GetParameter("ads_mediation");
    // An empty setting is reported as "IS", in line with ChooseProviderClass, which falls back to
    // "IronSourceProvider" for it.
    AppsFlyerProvider::SetAdditionalData({{"mediation", mediation.empty() ? "IS" : mediation}});

    if (BannerMechanism* banner = BannerMechanism::instance.get()) banner->SetProvider(adsProvider);
    if (InterstitialMechanism* im = interstitialMechanism.get()) im->SetProvider(adsProvider);
    if (RewardedMechanism* rm = rewardedMechanism.get()) rm->SetProvider(adsProvider);
}

void GKSDK::SetAdEvents() {
    // Called from StartUp and again from InitAds; without the clearing, each mechanism event would
    // be forwarded and tracked twice.
    adEventConnections_.clear();
    using AdType = AnalyticsTracker::AdType;
    auto track = [this](auto fn) {
        // Tested when an event arrives, not when it is connected: the first call of SetAdEvents
        // comes before StartUp has made the tracker.
        if (analyticsTracker) fn(*analyticsTracker);
    };
    auto& c = adEventConnections_;
    if (InterstitialMechanism* im = interstitialMechanism.get()) {
        // Inside the lambda the bare name means the class-wide event of GKSDK, not the mechanism's
        // member of the same name.
        c.emplace_back(im->InterstitialCloseEvent.Subscribe([] { InterstitialCloseEvent.Invoke(); }));
        c.emplace_back(im->InterstitialDisplayEvent.Subscribe([track](const std::string& placement) {
            // The tracker needs the placement, which the class-wide event does not carry, so it is
            // recorded here before game listeners run.
            track([&](AnalyticsTracker& t) { t.TrackDisplay(AdType::interstitial, placement); });
            InterstitialDisplayEvent.Invoke();
        }));
        c.emplace_back(im->InterstitialClickEvent.Subscribe([] { InterstitialClickEvent.Invoke(); }));
        c.emplace_back(im->InterstitialFailEvent.Subscribe([] { InterstitialFailEvent.Invoke(); }));
    }
    if (RewardedMechanism* rm = rewardedMechanism.get()) {
        c.emplace_back(rm->VideoCachedSuccessfulEvent.Subscribe(
            [track] { track([](AnalyticsTracker& t) { t.TrackFill(AdType::rewarded); }); }));
        c.emplace_back(rm->VideoCanceledEvent.Subscribe([track] {
            VideoCancelEvent.Invoke();
            track([](AnalyticsTracker& t) { t.TrackFill(AdType::rewarded); });
        }));
        c.emplace_back(rm->VideoClickEvent.Subscribe([] { VideoClickEvent.Invoke(); }));
        c.emplace_back(rm->VideoSuccessEvent.Subscribe([] { VideoSuccessEvent.Invoke(); }));
        c.emplace_back(rm->VideoFailEvent.Subscribe([track](const std::string& placement) {
            track([&](AnalyticsTracker& t) { t.TrackAdFail(AdType::rewarded, placement); });
            VideoFailEvent.Invoke();
        }));
        c.emplace_back(rm->VideoDisplayEvent.Subscribe([track](const std::string& placement) {
            track([&](AnalyticsTracker& t) { t.TrackDisplay(AdType::rewarded, placement); });
            VideoDisplayEvent.Invoke();
        }));
    }
    if (IAdsProvider* provider = adsProvider.get())
        c.emplace_back(provider->BannerShowEvent().Subscribe([] { BannerDisplayEvent.Invoke(); }));
}

// ---- operations ----

bool GKSDK::IsInterstitialReady(const std::string& placement) {
    // Reads instance directly instead of calling Instance(), so asking about an ad never starts
    // the facade.
    GKSDK* g = wasDestroyed ? nullptr : instance.get();
    InterstitialMechanism* im = g != nullptr ? g->interstitialMechanism.get() : nullptr;
    return im != nullptr && im->IsInterstitialReady(placement);
}

void GKSDK::ShowInterstitial(const std::string& placement) {
    GKSDK* g = wasDestroyed ? nullptr : instance.get();
    if (g == nullptr || g->noAds) return;
    InterstitialMechanism* im = g->interstitialMechanism.get();
    if (im == nullptr) return;
    // The banner is told only when an ad is ready to cover it. The show request below goes out
    // either way, so an unready placement can still be answered by the failure event.
    if (im->IsInterstitialReady(placement))
        if (BannerMechanism* banner = BannerMechanism::instance.get()) banner->FullscreenAdShowed();
    im->ShowInterstitial(placement);
}

bool GKSDK::IsRewardedReady(const std::string& placement) {
    GKSDK* g = wasDestroyed ? nullptr : instance.get();
    RewardedMechanism* rm = g != nullptr ? g->rewardedMechanism.get() : nullptr;
    return rm != nullptr && rm->IsRewardedReady(placement);
}

void GKSDK::ShowRewarded(const std::string& placement) {
    GKSDK* g = wasDestroyed ? nullptr : instance.get();
    RewardedMechanism* rm = g != nullptr ? g->rewardedMechanism.get() : nullptr;
    if (rm == nullptr) return;  // rewarded videos are shown even with no-ads
    if (rm->IsRewardedReady(placement))
        if (BannerMechanism* banner = BannerMechanism::instance.get()) banner->FullscreenAdShowed();
    rm->ShowRewarded(placement);
}

void GKSDK::ShowBanner() {
    GKSDK* g = wasDestroyed ? nullptr : instance.get();
    if (g == nullptr || g->noAds) return;
    if (BannerMechanism* banner = BannerMechanism::instance.get()) banner->ShowBanner();
}

void GKSDK::SendEvent(const std::string& name) {
    FirebaseBinding::LogEvent(name);
}

void GKSDK::SendEvent(const std::string& name, const AnalyticsParameters& parameters) {
    FirebaseBinding::LogEvent(name, parameters);
}

void GKSDK::SetProperty(const std::string& propertyName, const std::string& propertyValue) {
    FirebaseBinding::SetProperty(propertyName, propertyValue);
}

Talvik::Native::IFirebaseCrashlyticsService* GKSDK::FirebaseCrashlytics() {
    return Talvik::Core::GetService<Talvik::Native::IFirebaseCrashlyticsService>();
}

std::string GKSDK::GetLocalParameter(const std::string& key) {
    GKSDK* g = wasDestroyed ? nullptr : instance.get();
    // "" stands for no facade, no configuration and an unknown key alike, so callers must treat it
    // as "not set".
    if (g == nullptr || !g->configuration) return {};
    auto it = g->configuration->find(key);
    return it != g->configuration->end() ? it->second : std::string();
}

std::string GKSDK::GetRemoteParameter(const std::string& key) {
    return FirebaseRemoteConfig::GetValueForKey(key);
}

namespace {
std::map<std::string, std::string>& ParameterOverrides() {
    // Kept apart from the facade, so an override can be set before StartGKSDK and already counts
    // when the start-up reads its parameters.
    static std::map<std::string, std::string> overrides;
    return overrides;
}
}  // namespace

void GKSDK::OverrideParameter(const std::string& key, const std::string& value) {
    // Erasing on "" means the map never holds an empty value, so an override found by GetParameter
    // is a real answer.
    if (value.empty())
        ParameterOverrides().erase(key);
    else
        ParameterOverrides()[key] = value;
}

std::string GKSDK::GetParameter(const std::string& key) {
    // With "IS" local and "MP" remote the result is "MP"; an override of "IS" wins over both.
    if (auto it = ParameterOverrides().find(key); it != ParameterOverrides().end()) return it->second;
    std::string remote = GetRemoteParameter(key);
    return !remote.empty() ? remote : GetLocalParameter(key);
}

// ---- lifecycle ----

void GKSDK::OnApplicationPause(bool paused) {
    // BackFromBackgroundEvent runs while isPaused still reads the old state.
    activity_.OnApplicationPause(paused);
    isPaused = activity_.IsPaused();
}

void GKSDK::OnDestroy() {
    if (!host_) return;  // a removed copy, never the facade
    // From here Instance() returns nullptr and StartGKSDK() does nothing, so a late caller during
    // shutdown cannot build a second facade.
    wasDestroyed = true;
    // SdkHost was given a plain pointer to host_, which is deleted with this component, so it must
    // be withdrawn first.
    SdkHost::Set(nullptr);
}

void GKSDK::ResetClassState() {
    // Without this the layer could not be started again, since Instance() and StartGKSDK() both
    // stop on the flag.
    wasDestroyed = false;
    instance = nullptr;
    initializationComplete = false;
    creating_ = false;
    SdkHost::Set(nullptr);
    // A class-wide event added to GKSDK must also join this list, or its listeners outlive the
    // reset and are called in the next run.
    for (engine::Event<>* e :
         {&VideoSuccessEvent, &VideoFailEvent, &VideoCancelEvent, &VideoDisplayEvent, &VideoClickEvent,
          &InterstitialCloseEvent, &InterstitialDisplayEvent, &InterstitialClickEvent, &InterstitialFailEvent,
          &InitializationStartEvent, &BannerDisplayEvent, &BackFromBackgroundEvent,
          &LoginInGCSuccessfullEvent, &LoginInGCFailEvent, &LoggedOutGC, &FbInitComplete})
        e->Clear();
}

}  // namespace sdk
