#pragma once
// The second simulated mediation network: one app key, live as soon as Init returns, placements
// that can be capped, and rewarded videos it loads by itself (the app only hears availability
// changes).
//
// Every answer is an event raised on the main thread in a later frame. Rewards reach the app
// only when client-side reward callbacks are enabled, as with a network that otherwise pays
// rewards server to server.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/adnet/SimulatedAdNetwork.h"
#include "engine/core/Event.h"

namespace engine {

enum class AppKeyBannerSize : std::uint8_t { Smart, Standard };
enum class AppKeyBannerPosition : std::uint8_t { Top, Bottom };

class SimulatedAppKeyNetwork final : public SimulatedAdNetwork {
public:
    static constexpr const char* kLabel = "AppKeyNetwork";

    SimulatedAppKeyNetwork(AdNetSettings settings, std::shared_ptr<AdScreen> screen);

    void Init(const std::string& appKey);
    bool IsInitialized() const { return initialized_; }
    const std::string& appKey() const { return appKey_; }

    void SetClientSideCallbacks(bool enabled) { clientSideCallbacks_ = enabled; }
    void SetConsent(bool consent) { consent_ = consent; }
    void SetMetaData(const std::string& key, const std::string& value) { metaData_[key] = value; }
    void SetSegment(std::map<std::string, std::string> customValues) { segment_ = std::move(customValues); }
    void OnApplicationPause(bool paused) { paused_ = paused; }
    bool consent() const { return consent_; }
    bool clientSideCallbacks() const { return clientSideCallbacks_; }
    bool paused() const { return paused_; }
    const std::map<std::string, std::string>& metaData() const { return metaData_; }
    const std::map<std::string, std::string>& segment() const { return segment_; }

    void LoadInterstitial();
    bool IsInterstitialReady() const { return initialized_ && interstitialReady_; }
    bool IsInterstitialPlacementCapped(const std::string& placement) const { return IsCapped(placement); }
    void ShowInterstitial(const std::string& placement);

    bool IsRewardedVideoAvailable() const { return initialized_ && rewardedAvailable_; }
    bool IsRewardedVideoPlacementCapped(const std::string& placement) const { return IsCapped(placement); }
    void ShowRewardedVideo(const std::string& placement);

    void LoadBanner(AppKeyBannerSize size, AppKeyBannerPosition position);
    void DisplayBanner();
    void HideBanner();
    void DestroyBanner();
    bool IsBannerVisible() const { return bannerLoaded_ && bannerVisible_; }

    int interstitialLoads() const { return interstitialLoads_; }
    int bannerLoads() const { return bannerLoads_; }
    // Shows per placement this run (both formats).
    int ShowsOf(const std::string& placement) const;

    Event<AdImpression> ImpressionSucceeded;
    Event<std::string> SegmentReceived;
    Event<> InterstitialReady;
    Event<std::string> InterstitialLoadFailed;
    Event<> InterstitialOpened;
    Event<> InterstitialShowSucceeded;
    Event<std::string> InterstitialShowFailed;
    Event<> InterstitialClicked;
    Event<> InterstitialClosed;
    Event<> RewardedVideoOpened;
    Event<std::string> RewardedVideoRewarded;  // placement
    Event<> RewardedVideoClosed;
    Event<bool> RewardedVideoAvailabilityChanged;
    Event<> RewardedVideoStarted;
    Event<> RewardedVideoEnded;
    Event<std::string> RewardedVideoShowFailed;
    Event<> BannerLoaded;
    Event<std::string> BannerLoadFailed;
    Event<> BannerClicked;
    Event<> BannerScreenPresented;
    Event<> BannerScreenDismissed;
    Event<> BannerLeftApplication;

private:
    bool IsCapped(const std::string& placement) const;
    // An impression served through one of the mediated networks' instances.
    AdImpression MakeInstanceImpression(Format format, const std::string& adUnit);
    void LoadRewarded();
    void ReportAvailability(bool available);
    void UpdateBannerStrip();

    bool initialized_ = false;
    std::string appKey_;
    bool clientSideCallbacks_ = false;
    bool consent_ = false;
    bool paused_ = false;
    std::map<std::string, std::string> metaData_;
    std::map<std::string, std::string> segment_;
    std::map<std::string, int, std::less<>> shows_;

    bool interstitialLoading_ = false;
    bool interstitialReady_ = false;
    std::uint64_t interstitialGeneration_ = 0;
    int interstitialLoads_ = 0;

    bool rewardedLoading_ = false;
    bool rewardedAvailable_ = false;
    std::optional<bool> reportedAvailability_;
    int rewardedFailures_ = 0;
    std::uint64_t rewardedGeneration_ = 0;

    bool bannerLoading_ = false;
    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    bool bannerImpressionSent_ = false;
    std::uint64_t bannerGeneration_ = 0;
    int bannerLoads_ = 0;
};

}  // namespace engine
