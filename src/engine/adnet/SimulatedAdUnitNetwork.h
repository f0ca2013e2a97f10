#pragma once
// The first simulated mediation network: ad units per format, an explicit start-up that
// answers "SDK initialised" after a delay, and a configuration of mediated networks.
//
// Every answer is an event raised on the main thread in a later frame. Requests made before
// the network is initialised fail (loads) or are refused (shows). One unit holds at most one
// loaded ad; a loaded ad expires after settings().expirySeconds unless it is shown.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/adnet/SimulatedAdNetwork.h"
#include "engine/core/Event.h"

namespace engine {

enum class AdLogLevel : int { Debug = 20, Info = 30, None = 70 };

struct MediatedNetworkConfig {
    std::string adapterClass;                     // the adapter's configuration class
    std::map<std::string, std::string> settings;  // network key → value
};

struct AdUnitSdkConfiguration {
    std::string adUnitId;  // any one of the app's units; identifies the app
    AdLogLevel logLevel = AdLogLevel::None;
    std::vector<MediatedNetworkConfig> mediatedNetworks;
};

enum class BannerPosition : std::uint8_t { TopCenter, BottomCenter };

class SimulatedAdUnitNetwork final : public SimulatedAdNetwork {
public:
    static constexpr const char* kLabel = "AdUnitNetwork";

    SimulatedAdUnitNetwork(AdNetSettings settings, std::shared_ptr<AdScreen> screen);

    // Start-up. A second call while starting or started is ignored.
    void Initialize(const AdUnitSdkConfiguration& configuration);
    bool IsSdkInitialized() const { return initialized_; }
    const AdUnitSdkConfiguration& configuration() const { return configuration_; }
    void LoadPluginsForAdUnits(const std::vector<std::string>& bannerUnits,
                               const std::vector<std::string>& interstitialUnits,
                               const std::vector<std::string>& rewardedUnits);
    const std::vector<std::string>& pluginUnits() const { return pluginUnits_; }

    // Consent on behalf of the mediated networks.
    void GrantConsent() { consent_ = true; }
    void RevokeConsent() { consent_ = false; }
    bool canCollectPersonalInfo() const { return consent_; }

    void RequestInterstitial(const std::string& adUnitId, const std::string& keywords = {},
                             const std::string& userDataKeywords = {});
    bool IsInterstitialReady(const std::string& adUnitId) const;
    void ShowInterstitial(const std::string& adUnitId);

    static constexpr double kNoLocation = 99999;
    void RequestRewardedVideo(const std::string& adUnitId, const std::string& keywords = {},
                              const std::string& userDataKeywords = {}, double latitude = kNoLocation,
                              double longitude = kNoLocation, const std::string& customerId = {});
    bool HasRewardedVideo(const std::string& adUnitId) const;
    void ShowRewardedVideo(const std::string& adUnitId, const std::string& customData = {});

    void RequestBanner(const std::string& adUnitId, BannerPosition position, float maxWidth, float maxHeight,
                       const std::string& keywords = {}, const std::string& userDataKeywords = {});
    void ShowBanner(const std::string& adUnitId, bool show);
    void DestroyBanner(const std::string& adUnitId);
    bool IsBannerVisible(const std::string& adUnitId) const;

    // Requests received so far, per kind, for tests and the runner's summary.
    int interstitialRequests() const { return interstitialRequests_; }
    int rewardedRequests() const { return rewardedRequests_; }
    int bannerRequests() const { return bannerRequests_; }

    Event<std::string> SdkInitialized;                   // the unit given to Initialize
    Event<std::string, AdImpression> ImpressionTracked;  // unit, record
    Event<std::string> InterstitialLoaded;
    Event<std::string, std::string> InterstitialFailed;  // unit, error (load or show)
    Event<std::string> InterstitialShown;
    Event<std::string> InterstitialClicked;
    Event<std::string> InterstitialDismissed;
    Event<std::string> InterstitialExpired;
    Event<std::string> RewardedVideoLoaded;
    Event<std::string, std::string> RewardedVideoLoadFailed;
    Event<std::string, std::string> RewardedVideoFailedToPlay;
    Event<std::string> RewardedVideoShown;
    Event<std::string, std::string, float> RewardedVideoReceivedReward;  // unit, label, amount
    Event<std::string> RewardedVideoClosed;
    Event<std::string> RewardedVideoExpired;
    Event<std::string, float> BannerLoaded;  // unit, height [pixels]
    Event<std::string, std::string> BannerFailed;
    Event<std::string> BannerClicked;

private:
    struct Unit {
        bool loading = false;
        bool loaded = false;
        std::uint64_t generation = 0;  // changes with every load and show; stale answers see it
    };
    struct Banner {
        bool loading = false;
        bool loaded = false;
        bool visible = false;
        bool impressionSent = false;
        int height = 0;
        std::uint64_t generation = 0;
    };
    enum class Kind : std::uint8_t { Interstitial, Rewarded };

    void Note(const std::string& text) const;
    void Load(Kind kind, const std::string& adUnitId);
    void ScheduleExpiry(Kind kind, const std::string& adUnitId, std::uint64_t generation);
    void UpdateBannerStrip(const std::string& adUnitId);
    void ScheduleBannerImpression(const std::string& adUnitId);
    std::vector<std::string> NetworkNames() const;

    bool initializing_ = false;
    bool initialized_ = false;
    bool consent_ = false;
    AdUnitSdkConfiguration configuration_;
    std::vector<std::string> pluginUnits_;
    std::map<std::string, Unit> interstitials_;
    std::map<std::string, Unit> rewarded_;
    std::map<std::string, Banner> banners_;
    int interstitialRequests_ = 0;
    int rewardedRequests_ = 0;
    int bannerRequests_ = 0;
};

}  // namespace engine
