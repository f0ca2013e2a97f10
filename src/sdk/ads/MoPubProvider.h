#pragma once
// The ads provider over the first mediation network (ad units per format, an explicit
// start-up). The facade creates it on the child object "MoPubProvider", hands it consent, calls
// Initialize and then drives it through IAdsProvider only.
//
// Until the network reports itself initialised every load, check and show is inert (checks
// answer false). From then on each format keeps itself loaded: a failed load is retried after
// 2 × failures seconds of real time, without limit. Rewarded outcomes are reported one second
// (real time) after the video closes, so a reward that arrives late still counts.
#include <string>
#include <vector>

#include "engine/adnet/AdImpression.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "sdk/ads/AdsProviderEvents.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace engine {
class SimulatedAdUnitNetwork;
}

namespace sdk {

class MoPubProvider : public engine::Component, public AdsProviderEvents {
    MANSION_COMPONENT(MoPubProvider, engine::Component)
public:
    static constexpr const char* AdMediationName = "MoPub";
    static constexpr const char* kShowedVideoKey = "gksdk_showed_video";
    static constexpr const char* kCanceledVideoKey = "gksdk_canceled_video";

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;

    void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override { consent = hasConsent; }
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& locationName) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override { return isVideoShowed; }
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    bool IsAdShowed() const { return isAdShow; }
    // True re-applies the data-processing declaration; false changes nothing.
    void ChangeConsent(bool changeConsent);

    bool wasRewarded = false;
    bool isVideoShowed = false;
    bool isBannerCached = false;
    bool bannerShowed = false;
    bool isBannerCaching = false;
    bool consent = false;
    bool autoInterstitialCaching = false;
    bool isAdShow = false;
    bool whileCachingInterstitial = false;
    bool whileVideoCaching = false;
    std::string lastInterstitialPlacement;
    std::string lastRewardedPlacement;
    std::int32_t videoFailCount = 0;
    std::int32_t interstitialFailCoint = 0;
    std::string rewardedId;
    std::string interstitialId;
    std::string bannerId;
    engine::Ref<AdImpressionTracker> impressionTracker;

protected:
    virtual void OnVideoCachedSuccessfulEvent() { videoCachedSuccessful.Invoke(); }
    virtual void OnVideoCachedFailEvent() { videoCachedFail.Invoke(); }
    virtual void OnVideoClickEvent() { videoClick.Invoke(); }
    virtual void OnVideoDisplayEvent(const std::string& placement) { videoDisplay.Invoke(placement); }
    virtual void OnGetVideoRequestEvent() { getVideoRequest.Invoke(); }

private:
    static engine::SimulatedAdUnitNetwork& Sdk();
    bool SdkReady() const;
    void SubscribeToSdk();

    void OnSdkInitializedEvent(const std::string& adUnitId);
    void ImpressionTracked(const std::string& adUnitId, const engine::AdImpression& impression);

    void LoadInterstitial();
    void OnInterstitialLoaded();
    void OnInterstitialShown();
    void OnInterstitialDismissed();
    void OnInterstitialFailed();

    void LoadRewarded();
    void OnRewardedLoaded();
    void OnRewardedLoadFailed();
    void OnRewardedClosed();
    void OnRewardedFailedToPlay();

    void LoadBanner();
    void hideBanner();
    void OnBannerLoaded();
    void OnBannerFailed();

    // At most one retry waits per ad type; until it ends, checks and shows ask for nothing, so
    // polling readiness cannot bypass the growing wait.
    void RetryAfterFail(bool isRewarded);
    engine::Routine LoadAdAfterFail(bool isRewarded);
    engine::Routine CacheFirstInterstitial();
    engine::Routine VideoFailAtEndOfFrame();
    engine::Routine CloseRoutine();
    engine::Routine OutcomeRoutine();
    engine::Routine BannerHiddenAtEndOfFrame();

    std::vector<engine::ScopedConnection> sdkConnections_;
    engine::RoutineHandle videoRetry_;
    engine::RoutineHandle interstitialRetry_;
};

// The data-processing declaration to the social network's ad network: no restricted options
// (an empty list, country 0, state 0). False, with an error line, when the native call fails.
bool SetFacebookCCPA();

}  // namespace sdk
