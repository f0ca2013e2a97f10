/*
 * Runs one rewarded, one interstitial and one banner ad unit on the ad-unit network and reports
 * their progress through the provider's events. Initialize stores the unit ids, subscribes and
 * starts the network; the first ads are requested once the network announces that it is ready, and
 * loads and shows before then do nothing. Flags mark what is loading or on screen, and handlers
 * use them to tell a failed load from a failed show. Failed interstitial and video loads are
 * repeated after a growing wait, while a failed banner waits for the next ShowBanner.
 */
#include "sdk/ads/MoPubProvider.h"

#include <nlohmann/json.hpp>

#include "engine/adnet/AdNet.h"
#include "engine/adnet/SimulatedSocialAdSettings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/ads/MoPubConfigurator.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/SdkHost.h"

namespace sdk {

// Shared by both providers. Failure is logged and returned, not thrown, so a caller that ignores
// the result carries on with its start-up.
bool SetFacebookCCPA() {
    // No restricted data-processing options: the empty list, country 0, state 0.
    engine::NativeValue result =
        engine::Platform::bridge().CallStatic(engine::kSocialAdSettingsClass, "setDataProcessingOptions",
                                              {engine::NativeBundle{}, std::int32_t{0}, std::int32_t{0}});
    if (result.Failed()) {
        engine::Log::Error("SetFacebookCCPA :: the data-processing declaration failed :: " +
                           result.failure());
        return false;
    }
    return true;
}

engine::SimulatedAdUnitNetwork& MoPubProvider::Sdk() {
    return engine::AdNet::adUnitNetwork();
}

bool MoPubProvider::SdkReady() const {
    return Sdk().IsSdkInitialized();
}

// The retry handles and the network subscriptions are not visited, as they describe work in
// progress and not stored state.
void MoPubProvider::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "wasRewarded", wasRewarded);
    engine::State(v, "isVideoShowed", isVideoShowed);
    engine::State(v, "isBannerCached", isBannerCached);
    engine::State(v, "bannerShowed", bannerShowed);
    engine::State(v, "isBannerCaching", isBannerCaching);
    engine::State(v, "consent", consent);
    engine::State(v, "autoInterstitialCaching", autoInterstitialCaching);
    engine::State(v, "isAdShow", isAdShow);
    engine::State(v, "whileCachingInterstitial", whileCachingInterstitial);
    engine::State(v, "whileVideoCaching", whileVideoCaching);
    engine::State(v, "lastInterstitialPlacement", lastInterstitialPlacement);
    engine::State(v, "lastRewardedPlacement", lastRewardedPlacement);
    engine::State(v, "videoFailCount", videoFailCount);
    engine::State(v, "interstitialFailCoint", interstitialFailCoint);
    engine::State(v, "rewardedId", rewardedId);
    engine::State(v, "interstitialId", interstitialId);
    engine::State(v, "bannerId", bannerId);
    engine::State(v, "impressionTracker", impressionTracker);
}

// The callbacks capture this, so their connections are dropped together with the component.
void MoPubProvider::OnDestroy() {
    sdkConnections_.clear();
}

// The order of ids matters: rewarded, interstitial, banner. Call it once, since each call adds
// another tracker child and another set of subscriptions.
void MoPubProvider::Initialize(const std::vector<std::string>& ids, bool autoCaching) {
    engine::Log::Info("START Init MoPub");
    engine::GameObject* trackerObject = engine::GameObject::Create("AdImpressionTracker", &transform());
    auto* tracker = trackerObject->AddComponent<AdImpressionTracker>();
    impressionTracker = engine::Ref<AdImpressionTracker>(tracker);
    tracker->Initialize();

    if (ids.size() < 3)
        engine::Log::Error(
            "MoPubProvider :: Initialize :: expected 3 ad-unit ids (rewarded, interstitial, banner), got " +
            std::to_string(ids.size()) + "; the missing units stay empty");
    // Gives an empty id in place of reading past the end: with two ids supplied, bannerId becomes
    // empty and the other two are kept.
    auto id = [&ids](std::size_t i) { return i < ids.size() ? ids[i] : std::string(); };
    rewardedId = id(0);
    interstitialId = id(1);
    autoInterstitialCaching = autoCaching;
    bannerId = id(2);

    // All handlers, including the one for SdkInitialized below, are attached before the network
    // starts, so the ready event is not missed even if it is raised inside Sdk().Initialize.
    SubscribeToSdk();
    if (consent) SetFacebookCCPA();
    sdkConnections_.emplace_back(
        Sdk().SdkInitialized.Subscribe([this](const std::string& unit) { OnSdkInitializedEvent(unit); }));
    AppsFlyerProvider::StartAdRevenue(AdMediationName);
    // The argument order here is banner, interstitial, rewarded, the reverse of the order in ids.
    Sdk().LoadPluginsForAdUnits({bannerId}, {interstitialId}, {rewardedId});
    Sdk().Initialize(MoPubConfigurator::GetConfiguration(rewardedId));
    engine::Log::Info("END Init MoPub");
}

// The handlers ignore the unit id that comes with most events, which works because the provider
// uses a single unit for each format.
void MoPubProvider::SubscribeToSdk() {
    engine::SimulatedAdUnitNetwork& s = Sdk();
    auto& c = sdkConnections_;
    c.emplace_back(s.ImpressionTracked.Subscribe(
        [this](const std::string& unit, const engine::AdImpression& imp) { ImpressionTracked(unit, imp); }));

    c.emplace_back(s.RewardedVideoShown.Subscribe(
        [this](const std::string&) { OnVideoDisplayEvent(lastRewardedPlacement); }));
    // Records the reward for OutcomeRoutine, which raises videoSuccess or videoCanceled after the
    // video has closed.
    c.emplace_back(s.RewardedVideoReceivedReward.Subscribe(
        [this](const std::string&, const std::string&, float) { wasRewarded = true; }));
    c.emplace_back(s.RewardedVideoClosed.Subscribe([this](const std::string&) { OnRewardedClosed(); }));
    // An expired video can no longer be shown, so a replacement is requested, unless a load or a
    // retry is already under way.
    c.emplace_back(s.RewardedVideoExpired.Subscribe([this](const std::string&) { LoadRewarded(); }));
    c.emplace_back(s.RewardedVideoLoaded.Subscribe([this](const std::string&) { OnRewardedLoaded(); }));
    c.emplace_back(s.RewardedVideoLoadFailed.Subscribe(
        [this](const std::string&, const std::string&) { OnRewardedLoadFailed(); }));
    c.emplace_back(s.RewardedVideoFailedToPlay.Subscribe(
        [this](const std::string&, const std::string&) { OnRewardedFailedToPlay(); }));

    c.emplace_back(s.InterstitialLoaded.Subscribe([this](const std::string&) { OnInterstitialLoaded(); }));
    c.emplace_back(
        s.InterstitialDismissed.Subscribe([this](const std::string&) { OnInterstitialDismissed(); }));
    c.emplace_back(s.InterstitialShown.Subscribe([this](const std::string&) { OnInterstitialShown(); }));
    c.emplace_back(
        s.InterstitialClicked.Subscribe([this](const std::string&) { interstitialClicked.Invoke(); }));
    c.emplace_back(s.InterstitialFailed.Subscribe(
        [this](const std::string&, const std::string&) { OnInterstitialFailed(); }));
    c.emplace_back(s.InterstitialExpired.Subscribe([this](const std::string&) { LoadInterstitial(); }));

    c.emplace_back(s.BannerLoaded.Subscribe([this](const std::string&, float) { OnBannerLoaded(); }));
    c.emplace_back(
        s.BannerFailed.Subscribe([this](const std::string&, const std::string&) { OnBannerFailed(); }));
    c.emplace_back(
        s.BannerClicked.Subscribe([this](const std::string&) { clickOnBanner.Invoke(AdMediationName); }));
}

void MoPubProvider::ChangeConsent(bool changeConsent) {
    if (changeConsent) SetFacebookCCPA();
}

// Consent is sent first, so the network knows the choice before the first ad request. Listeners
// hear sdkInitialized last, after the rewarded request has been made.
void MoPubProvider::OnSdkInitializedEvent(const std::string&) {
    if (consent)
        Sdk().GrantConsent();
    else
        Sdk().RevokeConsent();
    if (autoInterstitialCaching) StartCoroutine(CacheFirstInterstitial());
    LoadRewarded();
    sdkInitialized.Invoke();
}

engine::Routine MoPubProvider::CacheFirstInterstitial() {
    co_await engine::EndOfFrame();
    LoadInterstitial();
}

// Sends one impression to two places: the tracker gets the full record with optional revenue, and
// the host event gets selected fields with missing revenue written as 0.0. Text that does not
// parse gives a discarded JSON value, not an exception.
void MoPubProvider::ImpressionTracked(const std::string&, const engine::AdImpression& impression) {
    nlohmann::json record = nlohmann::json::parse(impression.ToJson(), nullptr, false);
    if (AdImpressionTracker* tracker = impressionTracker.get())
        tracker->TrackImpression(record, AdMediationName, impression.publisherRevenue);
    SdkHost::Get().LogEvent("ad_impression", {{"ad_platform", std::string(AdMediationName)},
                                              {"ad_source", impression.networkName},
                                              {"ad_format", impression.adUnitFormat},
                                              {"ad_unit_name", impression.adUnitName},
                                              {"currency", impression.currency},
                                              {"value", impression.publisherRevenue.value_or(0.0)}});
}

void MoPubProvider::RetryAfterFail(bool isRewarded) {
    // A reference, so that the assignment below stores the new handle in the member that the load
    // methods check.
    engine::RoutineHandle& retry = isRewarded ? videoRetry_ : interstitialRetry_;
    // Keeps one retry per format; a failure reported while one is waiting does not start a second.
    if (!retry.IsRunning()) retry = StartCoroutine(LoadAdAfterFail(isRewarded));
}

// Waits two seconds for each failure counted so far, then raises the count and loads. Starting
// from 0, successive failures wait 0, 2 and 4 seconds. A successful load sets the count back to 0,
// and there is no upper limit.
engine::Routine MoPubProvider::LoadAdAfterFail(bool isRewarded) {
    std::int32_t failures = isRewarded ? videoFailCount : interstitialFailCoint;
    co_await engine::WaitRealtime{2.0f * static_cast<float>(failures)};
    (isRewarded ? videoRetry_ : interstitialRetry_) = {};  // the request below is the retry's own
    // The handle is empty by now; otherwise the load methods would see a running retry and return
    // without a request. It also lets RetryAfterFail schedule the next attempt if this load fails.
    if (isRewarded) {
        ++videoFailCount;
        LoadRewarded();
    } else {
        ++interstitialFailCoint;
        LoadInterstitial();
    }
}

// Interstitials.

void MoPubProvider::LoadInterstitial() {
    // A waiting retry blocks other requests too, so readiness checks and show attempts cannot cut
    // its delay short.
    if (!SdkReady() || whileCachingInterstitial || interstitialRetry_.IsRunning()) return;
    getInterstitialRequest.Invoke();
    // Set before the request so that a result delivered during the call is not overwritten.
    whileCachingInterstitial = true;
    Sdk().RequestInterstitial(interstitialId, "", "");
}

void MoPubProvider::StartCachingInterstitial() {
    if (SdkReady() && !Sdk().IsInterstitialReady(interstitialId)) LoadInterstitial();
}

// The placement is ignored because readiness belongs to the ad unit. When the network is up but no
// ad is loaded, the call also starts a load.
bool MoPubProvider::IsInterstitialReady(const std::string&) {
    if (!SdkReady()) return false;
    if (Sdk().IsInterstitialReady(interstitialId)) return true;
    if (!whileCachingInterstitial) LoadInterstitial();
    return false;
}

void MoPubProvider::ShowAdWithLocation(const std::string& locationName) {
    if (!SdkReady() || isAdShow) return;
    if (Sdk().IsInterstitialReady(interstitialId)) {
        lastInterstitialPlacement = locationName;
        // Must be set before the show call: the dismissed and failed handlers use it to recognise
        // the end of a shown ad.
        isAdShow = true;
        Sdk().ShowInterstitial(interstitialId);
        return;
    }
    // The show request is dropped, not queued. A load is started if none is running, and the
    // caller has to ask again later.
    if (!whileCachingInterstitial) {
        LoadInterstitial();
        isAdShow = false;
    }
}

void MoPubProvider::OnInterstitialLoaded() {
    whileCachingInterstitial = false;
    // Ends the growing delay, so the next failure starts again from the shortest wait.
    interstitialFailCoint = 0;
    interstitialCachedSuccessful.Invoke();
}

void MoPubProvider::OnInterstitialShown() {
    interstitialDisplay.Invoke(lastInterstitialPlacement);
}

void MoPubProvider::OnInterstitialDismissed() {
    if (isAdShow) {
        // Cleared before endOfAd, so a listener may show another ad straight away; the next load
        // is requested after the listeners have run.
        isAdShow = false;
        endOfAd.Invoke();
        LoadInterstitial();
        return;
    }
    // A dismissal with no ad on screen ends the caching state and is reported as a failed load.
    whileCachingInterstitial = false;
    interstitialCachedFail.Invoke();
}

// The network uses one event for failed loads and failed shows, and isAdShow tells them apart. A
// failed show raises adFail and loads again at once; a failed load raises interstitialCachedFail
// and goes through the delayed retry.
void MoPubProvider::OnInterstitialFailed() {
    if (isAdShow) {
        isAdShow = false;
        adFail.Invoke();
        LoadInterstitial();
        return;
    }
    whileCachingInterstitial = false;
    interstitialCachedFail.Invoke();
    RetryAfterFail(false);
}

// Rewarded videos.

void MoPubProvider::LoadRewarded() {
    // Returns without a request while a video is loading or a retry is waiting, so callers may ask
    // freely.
    if (!SdkReady() || whileVideoCaching || videoRetry_.IsRunning()) return;
    whileVideoCaching = true;
    Sdk().RequestRewardedVideo(rewardedId, "", "", engine::SimulatedAdUnitNetwork::kNoLocation,
                               engine::SimulatedAdUnitNetwork::kNoLocation, "");
}

// Starts a load when the network is up and no video is there, so asking repeatedly is what gets a
// video ready.
bool MoPubProvider::IsVideoAvailable(const std::string&) {
    if (!SdkReady()) return false;
    if (Sdk().HasRewardedVideo(rewardedId)) return true;
    if (!whileVideoCaching) LoadRewarded();
    return false;
}

void MoPubProvider::ShowVideo(const std::string& placement) {
    if (!SdkReady()) return;
    lastRewardedPlacement = placement;
    // The check itself requests a video when none is loaded, so a failed attempt prepares a later
    // one. The videoFail event comes at the end of the frame, after this method has returned.
    if (!IsVideoAvailable(placement)) {
        StartCoroutine(VideoFailAtEndOfFrame());
        return;
    }
    isVideoShowed = true;
    OnGetVideoRequestEvent();
    // Forgets the reward of the previous video, which would otherwise turn a cancellation into a
    // success.
    wasRewarded = false;
    // Counted before the video plays; OnRewardedFailedToPlay subtracts it again if playback fails.
    engine::PlayerPrefs::SetInt(kShowedVideoKey, engine::PlayerPrefs::GetInt(kShowedVideoKey, 0) + 1);
    Sdk().ShowRewardedVideo(rewardedId, "");
}

engine::Routine MoPubProvider::VideoFailAtEndOfFrame() {
    co_await engine::EndOfFrame();
    videoFail.Invoke(lastRewardedPlacement);
}

void MoPubProvider::OnRewardedLoaded() {
    whileVideoCaching = false;
    videoFailCount = 0;
    OnVideoCachedSuccessfulEvent();
}

void MoPubProvider::OnRewardedLoadFailed() {
    // Must be cleared before the retry runs, because LoadRewarded returns early while it is set.
    whileVideoCaching = false;
    OnVideoCachedFailEvent();
    RetryAfterFail(true);
}

void MoPubProvider::OnRewardedClosed() {
    isVideoShowed = false;
    StartCoroutine(CloseRoutine());
}

// Waits for the end of the frame, then lets the outcome timer and the next load run side by side,
// so loading does not lose the second that OutcomeRoutine waits.
engine::Routine MoPubProvider::CloseRoutine() {
    co_await engine::EndOfFrame();
    // The next video loads while the outcome of this one is still pending.
    StartCoroutine(OutcomeRoutine());
    LoadRewarded();
}

engine::Routine MoPubProvider::OutcomeRoutine() {
    // Gives a reward callback that arrives after the close callback one second to set wasRewarded.
    co_await engine::WaitRealtime{1.0f};
    if (wasRewarded) {
        videoSuccess.Invoke();
    } else {
        // Feeds the cancel percentage that IronSourceProvider reports in its user segment.
        engine::PlayerPrefs::SetInt(kCanceledVideoKey, engine::PlayerPrefs::GetInt(kCanceledVideoKey, 0) + 1);
        videoCanceled.Invoke();
    }
}

void MoPubProvider::OnRewardedFailedToPlay() {
    isVideoShowed = false;
    StartCoroutine(VideoFailAtEndOfFrame());
    // Takes back the increment from ShowVideo: a count raised from 7 to 8 returns to 7.
    engine::PlayerPrefs::SetInt(kShowedVideoKey, engine::PlayerPrefs::GetInt(kShowedVideoKey, 0) - 1);
}

// The banner.

void MoPubProvider::ShowBanner() {
    if (!SdkReady() || isBannerCaching) return;
    // Remembers that a banner is wanted until HideBanner withdraws it during a load;
    // OnBannerLoaded acts on it.
    bannerShowed = true;
    if (isBannerCached) {
        bannerShow.Invoke();
        Sdk().ShowBanner(bannerId, true);
        return;
    }
    LoadBanner();
}

// Sets the loading state before the request, so that the loaded or failed handler, even if called
// at once, leaves the final state.
void MoPubProvider::LoadBanner() {
    if (!SdkReady()) return;
    isBannerCaching = true;
    isBannerCached = false;
    Sdk().RequestBanner(bannerId, engine::BannerPosition::BottomCenter, 320, 50, "", "");
}

void MoPubProvider::HideBanner() {
    if (!SdkReady()) return;
    // During a load there is nothing to hide, so just the wish is cleared and OnBannerLoaded hides
    // the banner when it arrives.
    if (isBannerCaching) {
        bannerShowed = false;
        return;
    }
    if (isBannerCached) hideBanner();
}

// The banner is hidden, not destroyed, and isBannerCached stays set, so ShowBanner can bring it
// back without a request.
void MoPubProvider::hideBanner() {
    if (!SdkReady()) return;
    Sdk().ShowBanner(bannerId, false);
    StartCoroutine(BannerHiddenAtEndOfFrame());
}

engine::Routine MoPubProvider::BannerHiddenAtEndOfFrame() {
    co_await engine::EndOfFrame();
    bannerHide.Invoke();
}

void MoPubProvider::OnBannerLoaded() {
    bannerShow.Invoke();
    isBannerCached = true;
    isBannerCaching = false;
    // Settles what the caller wanted while the load ran: a banner no longer wanted is hidden at
    // once but stays cached.
    if (bannerShowed)
        bannerShow.Invoke();
    else
        hideBanner();
}

void MoPubProvider::OnBannerFailed() {
    // A failed banner is not requested again by itself: the next ShowBanner asks for one, so a
    // banner the facade has hidden in the meantime cannot come back on its own.
    Sdk().DestroyBanner(bannerId);
    // With both flags cleared, ShowBanner passes its loading check and goes on to LoadBanner.
    isBannerCached = false;
    isBannerCaching = false;
    bannerIsNotShown.Invoke();
}

}  // namespace sdk
