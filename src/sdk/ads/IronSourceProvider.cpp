/*
 * Drives interstitials, rewarded videos and a banner on the app-key network and turns its
 * callbacks into the provider's own events. Initialize sends the user segment, subscribes, applies
 * the stored consent and then starts the network, in that order. After that, requests go out
 * through the load and show methods, and the subscribed handlers update the state flags and raise
 * the events. The flags join the two directions: they block overlapping loads and tell a handler
 * what its callback belongs to. Shown and cancelled video counts sit in PlayerPrefs under
 * MoPubProvider's keys, so both providers add to the same totals.
 */
#include "sdk/ads/IronSourceProvider.h"

#include <charconv>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/adnet/AdNet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/ads/MoPubProvider.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "sdk/tracking/SdkHost.h"

namespace sdk {
namespace {

constexpr const char* kTag = "IronSourceProvider :: ";

// Replaces each occurrence from left to right. The search resumes after the inserted text, so a
// replacement that contains the searched text is not replaced again. The searched text must not be
// empty, because an empty string matches at every position and the loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The shortest text that reads back as the same float, as the runtime's default formatting.
std::string FloatText(float value) {
    char buffer[32];
    // to_chars writes no terminating zero, so the string is built from the range it filled.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Physical memory in whole megabytes, rounded down, or "0" when the system cannot tell: sysconf
// reports failure as -1, which the check for non-positive values catches.
std::string SystemMemoryMegabytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return "0";
    constexpr long long kMegabyte = 1024LL * 1024LL;
    // The page count is widened before the multiplication because long can be 32 bits wide. With
    // 1048576 pages of 4096 bytes the product is 4294967296, too large for 32 bits, and the result
    // is "4096".
    return std::to_string(static_cast<long long>(pages) * pageSize / kMegabyte);
}

bool SocialAppInstalled() {
    engine::IAndroidBridge& bridge = engine::Platform::bridge();
    if (!bridge.HasClass(engine::native::kDeviceServicesClass)) return false;
    engine::NativeObject services =
        bridge.GetStatic(engine::native::kDeviceServicesClass, "instance").Object();
    // The call is made on a non-null instance, and its answer is kept in a local so that the
    // handle can be released before returning. A missing class or instance counts as not
    // installed.
    bool installed =
        services &&
        services.Call("IsAppInstalled", {std::string(IronSourceProvider::kSocialAppPackage)}).Bool();
    services.Release();
    return installed;
}

}  // namespace

engine::SimulatedAppKeyNetwork& IronSourceProvider::Sdk() {
    return engine::AdNet::appKeyNetwork();
}

// The subscriptions in sdkConnections_ are not visited; they belong to the running component and
// are made by Initialize.
void IronSourceProvider::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "wasRewarded", wasRewarded);
    engine::State(v, "isVideoShowed", isVideoShowed);
    engine::State(v, "isBannerVisible", isBannerVisible);
    engine::State(v, "isBannerCached", isBannerCached);
    engine::State(v, "bannerShowed", bannerShowed);
    engine::State(v, "isBannerCaching", isBannerCaching);
    engine::State(v, "consent", consent);
    engine::State(v, "isAdShow", isAdShow);
    engine::State(v, "whileCachingInterstitial", whileCachingInterstitial);
    engine::State(v, "lastInterstitialPlacement", lastInterstitialPlacement);
    engine::State(v, "lastRewardedPlacement", lastRewardedPlacement);
    engine::State(v, "impressionTracker", impressionTracker);
}

// Many of the subscribed callbacks capture this, so the connections are given up here to keep the
// network from calling into a destroyed component.
void IronSourceProvider::OnDestroy() {
    sdkConnections_.clear();
}

void IronSourceProvider::OnApplicationPause(bool paused) {
    Sdk().OnApplicationPause(paused);
}

// Works on the stored totals, not on this session alone. ShowVideo raises the shown count and
// OnRewardedShowFailed takes it back, so a video that failed to open does not lower the
// percentage. OutcomeRoutine raises the cancelled count.
float IronSourceProvider::GetVideoCancelPercent() {
    std::int32_t shown = engine::PlayerPrefs::GetInt(MoPubProvider::kShowedVideoKey, 0);
    std::int32_t canceled = engine::PlayerPrefs::GetInt(MoPubProvider::kCanceledVideoKey, 0);
    // Also keeps the division below from seeing zero, and covers a shown count that decrements
    // have taken below one.
    if (shown < 1 || canceled < 1) return 0;
    if (canceled > shown) return 100;
    // In double, so 3 of 10 is exactly 30.
    return static_cast<float>(100.0 * canceled / shown);
}

// The custom pair is written first, so if its configured name equals a built-in key that is set
// below, such as "RAMMemory", the built-in value replaces it.
std::map<std::string, std::string> IronSourceProvider::BuildSegment() {
    std::map<std::string, std::string> segment;
    std::string name = FirebaseRemoteConfig::GetValueForKey("ironsource_segment_custom_property_name");
    std::string value = FirebaseRemoteConfig::GetValueForKey("ironsource_segment_custom_property_value");
    // Both halves must be configured; a name without a value, or the reverse, adds no entry.
    if (!name.empty() && !value.empty()) segment[name] = value;
    segment["CancelPercent"] = FloatText(GetVideoCancelPercent());
    segment["RAMMemory"] = SystemMemoryMegabytes();
    // Sends "1.25.4" as "1dot25dot4".
    segment["GKSDKVersion"] = Replace(kSdkVersion, ".", "dot");
    // The key is left out of the segment altogether when no source has been stored, so absence
    // differs from an empty source.
    if (engine::PlayerPrefs::HasKey(AppsFlyerProvider::kAdSourceKey)) {
        std::string source = engine::PlayerPrefs::GetString(AppsFlyerProvider::kAdSourceKey);
        // Hyphens, underscores and spaces are dropped, not replaced: "my_ad source-1" is sent as
        // "myadsource1".
        std::erase_if(source, [](char c) { return c == '-' || c == '_' || c == ' '; });
        segment["AdSource"] = source;
    }
    segment["FbInstalled"] = SocialAppInstalled() ? "TRUE" : "FALSE";
    return segment;
}

// Call it once: each call creates another tracker child and appends another full set of
// subscriptions, so every event would then be handled twice. SetConsent has to come before it for
// the choice to be applied at start-up.
void IronSourceProvider::Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) {
    engine::Log::Info("START Init IronSource");
    engine::GameObject* trackerObject = engine::GameObject::Create("AdImpressionTracker", &transform());
    auto* tracker = trackerObject->AddComponent<AdImpressionTracker>();
    impressionTracker = engine::Ref<AdImpressionTracker>(tracker);
    tracker->Initialize();

    engine::SimulatedAppKeyNetwork& s = Sdk();
    s.SetSegment(BuildSegment());
    sdkConnections_.emplace_back(s.SegmentReceived.Subscribe([](const std::string& segment) {
        engine::Log::Info(std::string(kTag) + "onSegmentReceivedEvent :: " + segment);
    }));
    s.SetClientSideCallbacks(true);
    // Subscribing before Init means that callbacks raised while Init runs already find their
    // handlers.
    SubscribeToSdk();
    isBannerVisible = false;
    // Applies the value stored by SetConsent before the network starts.
    ChangeConsent(consent);
    // An empty list does not stop start-up: the error is logged, Init runs with an empty key, and
    // ids[0] is not read.
    if (ids.empty()) engine::Log::Error(std::string(kTag) + "Initialize :: no app key given");
    s.Init(ids.empty() ? std::string() : ids[0]);
    if (autoInterstitialCaching) StartCoroutine(CacheFirstInterstitial());
    StartCoroutine(ReportSdkInitialized());
    engine::Log::Info("END Init IronSource");
}

engine::Routine IronSourceProvider::ReportSdkInitialized() {
    // The network is live once Init returns; the facade subscribes after Initialize, so the
    // news waits for the end of the frame.
    co_await engine::EndOfFrame();
    sdkInitialized.Invoke();
}

void IronSourceProvider::SubscribeToSdk() {
    engine::SimulatedAppKeyNetwork& s = Sdk();
    auto& c = sdkConnections_;
    c.emplace_back(s.ImpressionSucceeded.Subscribe(
        [this](const engine::AdImpression& imp) { OnImpressionSucceeded(imp); }));

    // Both outcomes of a load clear whileCachingInterstitial. While it stays set, LoadInterstitial
    // returns at once, so a handler that left it set would block later loads.
    c.emplace_back(s.InterstitialReady.Subscribe([this] {
        whileCachingInterstitial = false;
        interstitialCachedSuccessful.Invoke();
    }));
    c.emplace_back(s.InterstitialLoadFailed.Subscribe([this](const std::string&) {
        whileCachingInterstitial = false;
        interstitialCachedFail.Invoke();
    }));
    // The callback carries no placement, so the one remembered by ShowAdWithLocation is reported.
    c.emplace_back(
        s.InterstitialOpened.Subscribe([this] { interstitialDisplay.Invoke(lastInterstitialPlacement); }));
    c.emplace_back(s.InterstitialClosed.Subscribe([this] { OnInterstitialClosed(); }));
    c.emplace_back(s.InterstitialShowSucceeded.Subscribe(
        [] { engine::Log::Info(std::string(kTag) + "OnInterstitialAdShowSucceeded"); }));
    c.emplace_back(
        s.InterstitialShowFailed.Subscribe([this](const std::string&) { OnInterstitialShowFailed(); }));
    c.emplace_back(s.InterstitialClicked.Subscribe([this] {
        engine::Log::Info(std::string(kTag) + "OnInterstitialAdClicked");
        interstitialClicked.Invoke();
    }));

    c.emplace_back(s.RewardedVideoOpened.Subscribe([this] {
        engine::Log::Info(std::string(kTag) + "RewardedVideoAdOpenedEvent");
        OnVideoDisplayEvent(lastRewardedPlacement);
    }));
    // The reward is just recorded here. OutcomeRoutine reads the flag one second after the video
    // closes, so a reward that arrives shortly after the close still counts.
    c.emplace_back(s.RewardedVideoRewarded.Subscribe([this](const std::string& placement) {
        engine::Log::Info(std::string(kTag) + "RewardedVideoAdRewardedEvent :: " + placement);
        wasRewarded = true;
    }));
    c.emplace_back(s.RewardedVideoClosed.Subscribe([this] { OnRewardedClosed(); }));
    c.emplace_back(s.RewardedVideoAvailabilityChanged.Subscribe(
        [this](bool available) { OnAvailabilityChanged(available); }));
    c.emplace_back(
        s.RewardedVideoStarted.Subscribe([] { engine::Log::Info(std::string(kTag) + "VideoStartEvent"); }));
    c.emplace_back(
        s.RewardedVideoEnded.Subscribe([] { engine::Log::Info(std::string(kTag) + "VideoEndEvent"); }));
    c.emplace_back(
        s.RewardedVideoShowFailed.Subscribe([this](const std::string&) { OnRewardedShowFailed(); }));

    c.emplace_back(s.BannerLoaded.Subscribe([this] { OnBannerLoaded(); }));
    c.emplace_back(s.BannerLoadFailed.Subscribe([this](const std::string&) { OnBannerLoadFailed(); }));
    c.emplace_back(s.BannerClicked.Subscribe([this] { clickOnBanner.Invoke(AdMediationName); }));
}

// "do_not_sell" is the inverse of consent: granting sends "false" and refusing sends "true". The
// consent field is not changed here, and a failed data-processing declaration does not stop the
// other two settings.
void IronSourceProvider::ChangeConsent(bool changeConsent) {
    if (changeConsent) SetFacebookCCPA();
    Sdk().SetConsent(changeConsent);
    Sdk().SetMetaData("do_not_sell", changeConsent ? "false" : "true");
}

void IronSourceProvider::OnImpressionSucceeded(const engine::AdImpression& impression) {
    // Exactly "TRUE" skips the impression tracker; the "ad_impression" event below is logged
    // either way.
    if (SdkHost::Get().GetParameter("GKSDK_DISABLE_SENDING_IMPRESSION_DATA_IS") != "TRUE") {
        // With exceptions turned off, malformed text yields a discarded JSON value and does not
        // throw out of the network's callback.
        nlohmann::json record = nlohmann::json::parse(impression.ToJson(), nullptr, false);
        if (AdImpressionTracker* tracker = impressionTracker.get())
            tracker->TrackImpression(record, AdMediationName, impression.publisherRevenue);
    }
    // Missing revenue is logged as 0.0 here, while the tracker above receives the optional itself
    // and can tell missing from zero.
    SdkHost::Get().LogEvent("ad_impression", {{"ad_platform", std::string("ironSource")},
                                              {"ad_source", impression.networkName},
                                              {"ad_format", impression.adUnitFormat},
                                              {"ad_unit_name", impression.instanceName},
                                              {"currency", std::string("USD")},
                                              {"value", impression.publisherRevenue.value_or(0.0)}});
}

engine::Routine IronSourceProvider::CacheFirstInterstitial() {
    co_await engine::EndOfFrame();
    LoadInterstitial();
}

// Interstitials.

void IronSourceProvider::LoadInterstitial() {
    // One load at a time: further calls are ignored until the ready or load-failed handler clears
    // the flag.
    if (whileCachingInterstitial) return;
    engine::Log::Info(std::string(kTag) + "LoadInterstitial");
    getInterstitialRequest.Invoke();
    // Set before the request, so that a result delivered from inside the call clears the flag and
    // is not overwritten afterwards.
    whileCachingInterstitial = true;
    Sdk().LoadInterstitial();
}

// A query with a side effect: when no ad is loaded it also starts a load. When an ad is loaded but
// the placement is capped it returns false without a request, since another ad would not lift the
// cap.
bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
    bool ready = Sdk().IsInterstitialReady();
    if (ready && !Sdk().IsInterstitialPlacementCapped(placement)) return true;
    if (!ready) LoadInterstitial();
    return false;
}

void IronSourceProvider::StartCachingInterstitial() {
    if (!Sdk().IsInterstitialReady()) LoadInterstitial();
}

void IronSourceProvider::ShowAdWithLocation(const std::string& locationName) {
    // Ignores further requests until the close or show-failed handler clears isAdShow.
    if (isAdShow) return;
    if (!Sdk().IsInterstitialPlacementCapped(locationName) && Sdk().IsInterstitialReady()) {
        lastInterstitialPlacement = locationName;
        // Set before the show call because the close and show-failed handlers ignore callbacks
        // that arrive while it is false.
        isAdShow = true;
        Sdk().ShowInterstitial(locationName);
        return;
    }
    // Nothing could be shown. The request is not queued: a load is started unless one is running,
    // and the caller has to ask again to show the ad.
    if (!whileCachingInterstitial) {
        LoadInterstitial();
        isAdShow = false;
    }
}

void IronSourceProvider::OnInterstitialClosed() {
    engine::Log::Info(std::string(kTag) + "OnInterstitialAdClosed");
    // A close that matches no show from ShowAdWithLocation, or a repeated one, is dropped, so
    // endOfAd is raised once per show.
    if (!isAdShow) return;
    // Cleared before the event, so a listener may show another ad from inside endOfAd.
    isAdShow = false;
    endOfAd.Invoke();
    LoadInterstitial();
}

void IronSourceProvider::OnInterstitialShowFailed() {
    if (!isAdShow) return;
    isAdShow = false;
    adFail.Invoke();
    LoadInterstitial();
}

// Rewarded videos: the network loads them; the provider mirrors availability.

void IronSourceProvider::OnAvailabilityChanged(bool available) {
    engine::Log::Info(std::string(kTag) +
                      "VideoAvailabilityChangedEvent :: " + (available ? "True" : "False"));
    // Both branches go through virtual methods, so a subclass can change how availability is
    // reported.
    if (available)
        OnVideoCachedSuccessfulEvent();
    else
        OnVideoCachedFailEvent();
}

// Unlike IsInterstitialReady this requests nothing, because the network loads rewarded videos by
// itself.
bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
    return Sdk().IsRewardedVideoAvailable() && !Sdk().IsRewardedVideoPlacementCapped(placement);
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
    engine::Log::Info(std::string(kTag) + "ShowVideoForCoin :: " + placement);
    // Stored before the availability check because the failure path reports it too.
    lastRewardedPlacement = placement;
    if (IsVideoAvailable(placement)) {
        isVideoShowed = true;
        OnGetVideoRequestEvent();
        // Clears the result of the previous video; otherwise an old reward would make a cancelled
        // video count as a success.
        wasRewarded = false;
        // Counted before the video opens. If it then fails to show, OnRewardedShowFailed takes the
        // count back: 4 becomes 5 and then 4 again.
        engine::PlayerPrefs::SetInt(MoPubProvider::kShowedVideoKey,
                                    engine::PlayerPrefs::GetInt(MoPubProvider::kShowedVideoKey, 0) + 1);
        Sdk().ShowRewardedVideo(placement);
        engine::Log::Info(std::string(kTag) + "showRewardedVideo OK");
        return;
    }
    engine::Log::Info(std::string(kTag) + "showRewardedVideo FAIL");
    // The failure is raised at the end of the frame, after ShowVideo has returned to its caller.
    StartCoroutine(VideoFailAtEndOfFrame());
}

engine::Routine IronSourceProvider::VideoFailAtEndOfFrame() {
    co_await engine::EndOfFrame();
    videoFail.Invoke(lastRewardedPlacement);
}

void IronSourceProvider::OnRewardedClosed() {
    engine::Log::Info(std::string(kTag) + "RewardedVideoAdClosedEvent");
    isVideoShowed = false;
    StartCoroutine(OutcomeRoutine());
}

// Decides between success and cancellation. The one-second wait leaves time for a reward callback
// that comes after the close callback.
engine::Routine IronSourceProvider::OutcomeRoutine() {
    co_await engine::WaitRealtime{1.0f};
    if (wasRewarded) {
        videoSuccess.Invoke();
    } else {
        engine::PlayerPrefs::SetInt(MoPubProvider::kCanceledVideoKey,
                                    engine::PlayerPrefs::GetInt(MoPubProvider::kCanceledVideoKey, 0) + 1);
        videoCanceled.Invoke();
    }
}

void IronSourceProvider::OnRewardedShowFailed() {
    engine::Log::Info(std::string(kTag) + "VideoFailEvent");
    isVideoShowed = false;
    StartCoroutine(VideoFailAtEndOfFrame());
    // Undoes the increment made in ShowVideo, so the cancel percentage counts just the videos that
    // opened.
    engine::PlayerPrefs::SetInt(MoPubProvider::kShowedVideoKey,
                                engine::PlayerPrefs::GetInt(MoPubProvider::kShowedVideoKey, 0) - 1);
}

// The banner.

void IronSourceProvider::ShowBanner() {
    if (isBannerCaching) return;
    // Records that a banner is wanted, which is separate from its being visible; OnBannerLoaded
    // reads this once the load finishes.
    bannerShowed = true;
    // A banner that was loaded and then hidden is displayed again without a new request.
    if (isBannerCached) {
        isBannerVisible = true;
        bannerShow.Invoke();
        Sdk().DisplayBanner();
        return;
    }
    LoadBanner();
}

// Moves the banner to the loading state before the request goes out. The loaded and load-failed
// handlers end that state; until then ShowBanner does nothing.
void IronSourceProvider::LoadBanner() {
    isBannerCaching = true;
    isBannerCached = false;
    Sdk().LoadBanner(engine::AppKeyBannerSize::Smart, engine::AppKeyBannerPosition::Bottom);
}

void IronSourceProvider::HideBanner() {
    // A banner still loading cannot be hidden yet, so just the wish is withdrawn and
    // OnBannerLoaded hides it on arrival.
    if (isBannerCaching) {
        bannerShowed = false;
        return;
    }
    if (isBannerCached) HideStep();
}

// isBannerCached stays set, so the next ShowBanner can display the same banner. The bannerHide
// event follows at the end of the frame.
void IronSourceProvider::HideStep() {
    isBannerVisible = false;
    Sdk().HideBanner();
    StartCoroutine(BannerHiddenAtEndOfFrame());
}

engine::Routine IronSourceProvider::BannerHiddenAtEndOfFrame() {
    co_await engine::EndOfFrame();
    engine::Log::Info("IronSourceProvider OnBannerHide");
    bannerHide.Invoke();
}

void IronSourceProvider::OnBannerLoaded() {
    bannerShow.Invoke();
    isBannerVisible = true;
    isBannerCached = true;
    isBannerCaching = false;
    // False here means that HideBanner was called during the load. The banner is then hidden but
    // stays cached for a later ShowBanner.
    if (bannerShowed) {
        bannerShow.Invoke();
        return;
    }
    isBannerVisible = false;
    HideStep();
}

// Destroys the banner and clears both load flags, so the next ShowBanner starts a fresh load. No
// retry is scheduled here.
void IronSourceProvider::OnBannerLoadFailed() {
    Sdk().DestroyBanner();
    isBannerVisible = false;
    isBannerCached = false;
    isBannerCaching = false;
    bannerIsNotShown.Invoke();
}

}  // namespace sdk
