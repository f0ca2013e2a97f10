/*
 * Simulates an ad SDK whose requests and shows are answered by events. Initialize has to finish
 * first; then a load marks its unit as loaded after the latency, and a show uses that ad up and
 * hands it to the shared screen. Screen callbacks come back through Guard and Later, and leave as
 * events. State is kept per unit id in one map per format, and a generation number in each entry
 * lets a delayed callback see that its ad has been replaced or used. Banners skip the separate
 * show step: they appear on loading and are counted after a spell on screen.
 */
#include "engine/adnet/SimulatedAdUnitNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr double kPlayFailureDelay = 0.1;  // [seconds] a broken video fails just after the show
constexpr double kViewableSeconds = 1.0;   // a banner counts as seen after this long on screen

// "com.example.ads.FooAdapterConfiguration" → "Foo".
std::string ShortNetworkName(const std::string& adapterClass) {
    // Without a dot find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string name = adapterClass.substr(adapterClass.find_last_of('.') + 1);
    const std::string suffix = "AdapterConfiguration";
    // The strict comparison leaves a bare "AdapterConfiguration" as it is instead of shrinking it
    // to an empty name.
    if (name.size() > suffix.size() && name.ends_with(suffix)) name.resize(name.size() - suffix.size());
    return name;
}

}  // namespace

SimulatedAdUnitNetwork::SimulatedAdUnitNetwork(AdNetSettings settings, std::shared_ptr<AdScreen> screen)
    : SimulatedAdNetwork(std::move(settings), std::move(screen), kLabel, 1) {}

void SimulatedAdUnitNetwork::Note(const std::string& text) const {
    // The default configuration has logLevel None, so nothing is logged until Initialize has
    // stored another level.
    if (configuration_.logLevel != AdLogLevel::None) Log::Info(std::string(kLabel) + ": " + text);
}

void SimulatedAdUnitNetwork::Initialize(const AdUnitSdkConfiguration& configuration) {
    if (initializing_ || initialized_) {
        Note("Initialize called again; the first configuration stays");
        return;
    }
    // Set at once, so a second call during the start-up delay is turned away too.
    initializing_ = true;
    configuration_ = configuration;
    Note("starting for unit '" + configuration.adUnitId + "' with " +
         std::to_string(configuration.mediatedNetworks.size()) + " mediated networks");
    Later(settings_.initDelay, [this] {
        initializing_ = false;
        // Set before the event is raised, so a listener can request ads straight from its
        // SdkInitialized handler.
        initialized_ = true;
        Note("SDK initialised");
        SdkInitialized.Invoke(configuration_.adUnitId);
    });
}

void SimulatedAdUnitNetwork::LoadPluginsForAdUnits(const std::vector<std::string>& bannerUnits,
                                                   const std::vector<std::string>& interstitialUnits,
                                                   const std::vector<std::string>& rewardedUnits) {
    for (const auto* list : {&bannerUnits, &interstitialUnits, &rewardedUnits})
        pluginUnits_.insert(pluginUnits_.end(), list->begin(), list->end());
}

std::vector<std::string> SimulatedAdUnitNetwork::NetworkNames() const {
    std::vector<std::string> names;
    for (const auto& n : configuration_.mediatedNetworks) names.push_back(ShortNetworkName(n.adapterClass));
    return names;
}

// Shared load path for interstitials and rewarded videos; `kind` picks the map and the events. A
// unit is idle, loading or loaded, and only an idle one starts a new request.
void SimulatedAdUnitNetwork::Load(Kind kind, const std::string& adUnitId) {
    auto& units = kind == Kind::Interstitial ? interstitials_ : rewarded_;
    // Captures its values by copy because it runs from delayed callbacks, after Load has returned.
    auto fail = [this, kind, adUnitId](const std::string& error) {
        if (kind == Kind::Interstitial)
            InterstitialFailed.Invoke(adUnitId, error);
        else
            RewardedVideoLoadFailed.Invoke(adUnitId, error);
    };
    if (!initialized_) {
        Later(0, [fail] { fail("the SDK is not initialised"); });
        return;
    }
    Unit& unit = units[adUnitId];
    // The repeated call gets no event of its own; the answer to the first request serves both.
    if (unit.loading) {
        Note("a request for '" + adUnitId + "' is already in flight");
        return;
    }
    if (unit.loaded) {
        // Already holding one: the SDK answers with the ad it has.
        Later(0, [this, kind, adUnitId] {
            if (kind == Kind::Interstitial)
                InterstitialLoaded.Invoke(adUnitId);
            else
                RewardedVideoLoaded.Invoke(adUnitId);
        });
        return;
    }
    unit.loading = true;
    std::uint64_t generation = ++unit.generation;
    // The outcome is fixed when the request is made, so a fill rate changed during the latency
    // affects only later requests. Fills() stands first so that it is evaluated even when rewarded
    // videos are set to Unavailable.
    bool fills = Fills() && !(kind == Kind::Rewarded && settings_.rewarded == RewardedOutcome::Unavailable);
    Later(settings_.latency, [this, kind, adUnitId, generation, fills, fail] {
        auto& all = kind == Kind::Interstitial ? interstitials_ : rewarded_;
        Unit& u = all[adUnitId];
        if (u.generation != generation) return;
        u.loading = false;
        if (!fills) {
            Note("no fill for '" + adUnitId + "'");
            fail("No fill");
            return;
        }
        // The unit is marked before the event, so a listener can show the ad from inside its
        // Loaded handler.
        u.loaded = true;
        ScheduleExpiry(kind, adUnitId, generation);
        if (kind == Kind::Interstitial)
            InterstitialLoaded.Invoke(adUnitId);
        else
            RewardedVideoLoaded.Invoke(adUnitId);
    });
}

void SimulatedAdUnitNetwork::ScheduleExpiry(Kind kind, const std::string& adUnitId,
                                            std::uint64_t generation) {
    // Zero or a negative value means that loaded ads do not expire.
    if (settings_.expirySeconds <= 0) return;
    Later(settings_.expirySeconds, [this, kind, adUnitId, generation] {
        auto& all = kind == Kind::Interstitial ? interstitials_ : rewarded_;
        Unit& u = all[adUnitId];
        // A timer may outlive its ad. A first load makes the generation 1, showing it 2 and the
        // next load 3, so the first ad's timer compares 1 with 3 and leaves the new ad alone.
        if (u.generation != generation || !u.loaded) return;
        u.loaded = false;
        ++u.generation;
        if (kind == Kind::Interstitial)
            InterstitialExpired.Invoke(adUnitId);
        else
            RewardedVideoExpired.Invoke(adUnitId);
    });
}

void SimulatedAdUnitNetwork::RequestInterstitial(const std::string& adUnitId, const std::string&,
                                                 const std::string&) {
    // Counted before any check, so requests that fail or are ignored are included.
    ++interstitialRequests_;
    Load(Kind::Interstitial, adUnitId);
}

bool SimulatedAdUnitNetwork::IsInterstitialReady(const std::string& adUnitId) const {
    // find, unlike operator[], adds no entry for a unit that was never requested.
    auto it = interstitials_.find(adUnitId);
    return initialized_ && it != interstitials_.end() && it->second.loaded;
}

void SimulatedAdUnitNetwork::ShowInterstitial(const std::string& adUnitId) {
    if (!IsInterstitialReady(adUnitId)) {
        Later(0, [this, adUnitId] {
            InterstitialFailed.Invoke(adUnitId, "no interstitial is loaded for this unit");
        });
        return;
    }
    Unit& unit = interstitials_[adUnitId];
    // The ad is used up before the attempt to play it. If playback fails or the screen is busy,
    // the unit still needs a new request.
    unit.loaded = false;
    ++unit.generation;
    if (Roll(settings_.playFailRate)) {
        Later(kPlayFailureDelay,
              [this, adUnitId] { InterstitialFailed.Invoke(adUnitId, "the interstitial failed to play"); });
        return;
    }
    AdScreen::Handlers handlers;
    // Guard covers the screen outliving this network, since the screen is shared. The inner Later
    // raises the event after the screen's Click has returned, not within it.
    handlers.clicked =
        Guard([this, adUnitId] { Later(0, [this, adUnitId] { InterstitialClicked.Invoke(adUnitId); }); });
    handlers.closed = Guard(
        [this, adUnitId](bool) { Later(0, [this, adUnitId] { InterstitialDismissed.Invoke(adUnitId); }); });
    if (!OpenFullscreen(FullscreenAdKind::Interstitial, adUnitId, std::move(handlers))) {
        Later(0, [this, adUnitId] { InterstitialFailed.Invoke(adUnitId, "another ad is on the screen"); });
        return;
    }
    // The record is made now, so the impression totals rise at once, while listeners hear of it
    // from the delayed call, after InterstitialShown.
    AdImpression impression = MakeImpression(Format::Interstitial, adUnitId, PickNetworkName(NetworkNames()));
    Later(0, [this, adUnitId, impression] {
        InterstitialShown.Invoke(adUnitId);
        ImpressionTracked.Invoke(adUnitId, impression);
    });
}

void SimulatedAdUnitNetwork::RequestRewardedVideo(const std::string& adUnitId, const std::string&,
                                                  const std::string&, double, double, const std::string&) {
    ++rewardedRequests_;
    Load(Kind::Rewarded, adUnitId);
}

bool SimulatedAdUnitNetwork::HasRewardedVideo(const std::string& adUnitId) const {
    auto it = rewarded_.find(adUnitId);
    return initialized_ && it != rewarded_.end() && it->second.loaded;
}

void SimulatedAdUnitNetwork::ShowRewardedVideo(const std::string& adUnitId, const std::string&) {
    if (!HasRewardedVideo(adUnitId)) {
        Later(0, [this, adUnitId] {
            RewardedVideoFailedToPlay.Invoke(adUnitId, "no rewarded video is loaded for this unit");
        });
        return;
    }
    Unit& unit = rewarded_[adUnitId];
    unit.loaded = false;
    ++unit.generation;
    // Failure follows the configured outcome here; playFailRate is rolled for interstitials only.
    if (settings_.rewarded == RewardedOutcome::Fail) {
        Later(kPlayFailureDelay,
              [this, adUnitId] { RewardedVideoFailedToPlay.Invoke(adUnitId, "the video failed to play"); });
        return;
    }
    AdScreen::Handlers handlers;
    // The reward comes from the screen's completion timer, not from closing. A video closed early
    // therefore raises RewardedVideoClosed without a reward event, and the flag passed to `closed`
    // is not needed.
    handlers.completed = Guard([this, adUnitId] {
        Later(0, [this, adUnitId] { RewardedVideoReceivedReward.Invoke(adUnitId, "reward", 1.0f); });
    });
    // This network reports no clicks on rewarded videos.
    handlers.closed = Guard(
        [this, adUnitId](bool) { Later(0, [this, adUnitId] { RewardedVideoClosed.Invoke(adUnitId); }); });
    // On failure the handlers are never kept by the screen, so the only answer is the failure
    // event below.
    if (!OpenFullscreen(FullscreenAdKind::Rewarded, adUnitId, std::move(handlers))) {
        Later(0, [this, adUnitId] {
            RewardedVideoFailedToPlay.Invoke(adUnitId, "another ad is on the screen");
        });
        return;
    }
    AdImpression impression = MakeImpression(Format::Rewarded, adUnitId, PickNetworkName(NetworkNames()));
    Later(0, [this, adUnitId, impression] {
        RewardedVideoShown.Invoke(adUnitId);
        ImpressionTracked.Invoke(adUnitId, impression);
    });
}

void SimulatedAdUnitNetwork::RequestBanner(const std::string& adUnitId, BannerPosition, float /*maxWidth*/,
                                           float maxHeight, const std::string&, const std::string&) {
    ++bannerRequests_;
    if (!initialized_) {
        Later(0, [this, adUnitId] { BannerFailed.Invoke(adUnitId, "the SDK is not initialised"); });
        return;
    }
    Banner& banner = banners_[adUnitId];
    if (banner.loading) {
        Note("a banner request for '" + adUnitId + "' is already in flight");
        return;
    }
    banner.loading = true;
    std::uint64_t generation = ++banner.generation;
    // The limit can only lower the configured height: with 50 configured, a maxHeight of 90 gives
    // 50, 32.5 gives 32, and 0 or less means no limit and gives 50.
    int height = std::min(settings_.bannerHeight,
                          static_cast<int>(maxHeight > 0 ? maxHeight : settings_.bannerHeight));
    bool fills = Fills();
    Later(settings_.latency, [this, adUnitId, generation, fills, height] {
        // find is used so that an answer for a destroyed banner does not create its entry again.
        auto it = banners_.find(adUnitId);
        if (it == banners_.end() || it->second.generation != generation) return;
        Banner& b = it->second;
        b.loading = false;
        if (!fills) {
            b.loaded = false;
            Note("no banner fill for '" + adUnitId + "'");
            BannerFailed.Invoke(adUnitId, "No fill");
            return;
        }
        // A new banner appears on screen as soon as it has loaded.
        b.loaded = true;
        b.visible = true;
        // Each newly loaded banner may report one impression of its own.
        b.impressionSent = false;
        b.height = height;
        UpdateBannerStrip(adUnitId);
        ScheduleBannerImpression(adUnitId);
        BannerLoaded.Invoke(adUnitId, static_cast<float>(height));
    });
}

void SimulatedAdUnitNetwork::ShowBanner(const std::string& adUnitId, bool show) {
    auto it = banners_.find(adUnitId);
    // Showing or hiding has no effect until a banner has loaded; the request is not remembered,
    // and loading makes it visible anyway.
    if (it == banners_.end() || !it->second.loaded) return;
    it->second.visible = show;
    UpdateBannerStrip(adUnitId);
    if (show) ScheduleBannerImpression(adUnitId);
}

void SimulatedAdUnitNetwork::DestroyBanner(const std::string& adUnitId) {
    // While the unit has no entry, pending load and impression callbacks return without doing
    // anything.
    banners_.erase(adUnitId);
    screen_->HideBanner(label_);
}

bool SimulatedAdUnitNetwork::IsBannerVisible(const std::string& adUnitId) const {
    auto it = banners_.find(adUnitId);
    return it != banners_.end() && it->second.loaded && it->second.visible;
}

void SimulatedAdUnitNetwork::UpdateBannerStrip(const std::string& adUnitId) {
    // Both callers have already found the entry, so operator[] does not create one here.
    const Banner& b = banners_[adUnitId];
    if (b.loaded && b.visible) {
        screen_->ShowBanner({label_, settings_.bannerWidth, b.height}, Guard([this, adUnitId] {
                                Later(0, [this, adUnitId] { BannerClicked.Invoke(adUnitId); });
                            }));
    } else {
        // The label limits this to a strip put up by this network.
        screen_->HideBanner(label_);
    }
}

void SimulatedAdUnitNetwork::ScheduleBannerImpression(const std::string& adUnitId) {
    Banner& b = banners_[adUnitId];
    // Hiding and showing a banner that has been counted does not count it again.
    if (b.impressionSent) return;
    std::uint64_t generation = b.generation;
    Later(kViewableSeconds, [this, adUnitId, generation] {
        auto it = banners_.find(adUnitId);
        if (it == banners_.end()) return;
        Banner& banner = it->second;
        // Several timers can be pending after repeated shows; the first to pass these checks sets
        // impressionSent and the others stop here. A banner hidden at this moment is not counted,
        // but its next show starts another timer.
        if (banner.generation != generation || !banner.visible || banner.impressionSent) return;
        // Set before the event, so a listener that calls ShowBanner does not start another count.
        banner.impressionSent = true;
        ImpressionTracked.Invoke(adUnitId,
                                 MakeImpression(Format::Banner, adUnitId, PickNetworkName(NetworkNames())));
    });
}

}  // namespace engine
