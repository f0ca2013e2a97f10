#pragma once
// The ads provider over the second mediation network (one app key, live as soon as it is
// initialised, capped placements, rewarded videos that the network loads by itself). The
// facade creates it on the child object "IronSourceProvider" for every "ads_mediation" other
// than "MP", and drives it exactly as the first provider.
//
// Unlike the first provider it keeps no failure counters: a failed interstitial load is not
// retried (the next readiness check, caching call or show attempt asks again).
#include <map>
#include <string>
#include <vector>

#include "engine/adnet/AdImpression.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "sdk/ads/AdsProviderEvents.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace engine {
class SimulatedAppKeyNetwork;
}

namespace sdk {

class IronSourceProvider : public engine::Component, public AdsProviderEvents {
    MANSION_COMPONENT(IronSourceProvider, engine::Component)
public:
    static constexpr const char* AdMediationName = "IronSource";
    static constexpr const char* kSdkVersion = "1.25.4";
    static constexpr const char* kSocialAppPackage = "com.facebook.katana";

    void Fields(engine::FieldVisitor& v) override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // ids[0] is the network's app key; any further ids are not used.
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
    bool IsBannerShowed() const { return isBannerVisible && isBannerCached; }
    // Applies consent to the network: the data-processing declaration when granted, the
    // network's consent flag and its "do_not_sell" metadata.
    void ChangeConsent(bool changeConsent);

    // Rewarded videos closed early, as a percentage of those shown: 0 with no shows or no
    // cancels, 100 when cancels outnumber shows.
    static float GetVideoCancelPercent();
    // The custom values sent to the network as the user's segment.
    static std::map<std::string, std::string> BuildSegment();

    bool wasRewarded = false;
    bool isVideoShowed = false;
    bool isBannerVisible = false;
    bool isBannerCached = false;
    bool bannerShowed = false;
    bool isBannerCaching = false;
    bool consent = false;
    bool isAdShow = false;
    bool whileCachingInterstitial = false;
    std::string lastInterstitialPlacement;
    std::string lastRewardedPlacement;
    engine::Ref<AdImpressionTracker> impressionTracker;

protected:
    virtual void OnVideoCachedSuccessfulEvent() { videoCachedSuccessful.Invoke(); }
    virtual void OnVideoCachedFailEvent() { videoCachedFail.Invoke(); }
    virtual void OnVideoClickEvent() { videoClick.Invoke(); }
    virtual void OnVideoDisplayEvent(const std::string& placement) { videoDisplay.Invoke(placement); }
    virtual void OnGetVideoRequestEvent() { getVideoRequest.Invoke(); }

private:
    static engine::SimulatedAppKeyNetwork& Sdk();
    void SubscribeToSdk();
    void OnImpressionSucceeded(const engine::AdImpression& impression);

    void LoadInterstitial();
    void OnInterstitialClosed();
    void OnInterstitialShowFailed();

    void OnRewardedClosed();
    void OnRewardedShowFailed();
    void OnAvailabilityChanged(bool available);

    void LoadBanner();
    void HideStep();
    void OnBannerLoaded();
    void OnBannerLoadFailed();

    engine::Routine CacheFirstInterstitial();
    engine::Routine ReportSdkInitialized();
    engine::Routine VideoFailAtEndOfFrame();
    engine::Routine OutcomeRoutine();
    engine::Routine BannerHiddenAtEndOfFrame();

    std::vector<engine::ScopedConnection> sdkConnections_;
};

}  // namespace sdk
