/*
 * Plays the part of an ad network: each load or show request sets flags at once and queues its
 * answer through Later, so an event follows the call that caused it. Init has to come first, since
 * loads and shows are refused until then. Each format keeps a generation number that goes up when
 * a load starts; a delayed callback carries the number it was queued with and gives up when the
 * two differ. Interstitials and banners load on request, while rewarded videos keep themselves
 * loaded through LoadRewarded. Fullscreen ads report back through screen handlers, and all formats
 * announce impressions through one event.
 */
#include "engine/adnet/SimulatedAppKeyNetwork.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr double kPlayFailureDelay = 0.1;  // [seconds]
constexpr double kViewableSeconds = 1.0;   // a banner counts as seen after this long on screen
constexpr double kRetryStep = 5.0;         // [seconds] rewarded reload wait per failure in a row
constexpr double kRetryMax = 60.0;         // [seconds]

const std::vector<std::string>& NetworkNames() {
    static const std::vector<std::string> names = {"SimulatedExchange", "SimulatedDirect", "SimulatedBidder"};
    return names;
}

}  // namespace

SimulatedAppKeyNetwork::SimulatedAppKeyNetwork(AdNetSettings settings, std::shared_ptr<AdScreen> screen)
    : SimulatedAdNetwork(std::move(settings), std::move(screen), kLabel, 2) {}

// A second call keeps the first key and only logs. LoadRewarded does not test initialized_ itself,
// so this call is what starts the chain of rewarded loads.
void SimulatedAppKeyNetwork::Init(const std::string& appKey) {
    if (initialized_) {
        Log::Warning(std::string(kLabel) + ": Init called again; the network is already running");
        return;
    }
    initialized_ = true;
    appKey_ = appKey;
    Later(settings_.latency, [this] { SegmentReceived.Invoke(settings_.segmentName); });
    LoadRewarded();
}

// Builds the instance name from the picked network and the format text, so a pick of
// SimulatedDirect gives "SimulatedDirect", the format, then "Bidding". The placement stays for the
// caller to fill in.
AdImpression SimulatedAppKeyNetwork::MakeInstanceImpression(Format format, const std::string& adUnit) {
    AdImpression impression = MakeImpression(format, adUnit, PickNetworkName(NetworkNames()));
    impression.instanceName = impression.networkName + " " + impression.adUnitFormat + " Bidding";
    return impression;
}

// With a cap of 2 the first two shows pass and the third is refused; a cap of 0 blocks the
// placement from the start. A placement without an entry has no limit.
bool SimulatedAppKeyNetwork::IsCapped(const std::string& placement) const {
    auto cap = settings_.placementCaps.find(placement);
    return cap != settings_.placementCaps.end() && ShowsOf(placement) >= cap->second;
}

int SimulatedAppKeyNetwork::ShowsOf(const std::string& placement) const {
    auto it = shows_.find(placement);
    return it == shows_.end() ? 0 : it->second;
}

// Every call counts in interstitialLoads_, refused ones too. A call during a running load gets no
// event of its own, and a call with an ad in hand just announces it again.
void SimulatedAppKeyNetwork::LoadInterstitial() {
    ++interstitialLoads_;
    if (!initialized_) {
        Later(0, [this] { InterstitialLoadFailed.Invoke("the network is not initialised"); });
        return;
    }
    if (interstitialLoading_) return;
    if (interstitialReady_) {
        Later(0, [this] { InterstitialReady.Invoke(); });
        return;
    }
    interstitialLoading_ = true;
    // Names this load for its timers. If ad 1 expires after 30 seconds but is shown after 10 and
    // replaced by load 3, its timer compares 1 with 3 and leaves the new ad ready.
    std::uint64_t generation = ++interstitialGeneration_;
    // The outcome is settled when the load starts and only reported after the latency.
    bool fills = Fills();
    Later(settings_.latency, [this, generation, fills] {
        if (generation != interstitialGeneration_) return;
        interstitialLoading_ = false;
        if (!fills) {
            InterstitialLoadFailed.Invoke("No fill");
            return;
        }
        interstitialReady_ = true;
        // Zero or less means the ad does not expire.
        if (settings_.expirySeconds > 0) {
            // An expired interstitial quietly stops being ready; the next load fetches a fresh one.
            Later(settings_.expirySeconds, [this, generation] {
                if (generation == interstitialGeneration_) interstitialReady_ = false;
            });
        }
        // The ready flag is already set here, so a handler may show the ad straight from this
        // event.
        InterstitialReady.Invoke();
    });
}

// Refusals by the first three checks leave a loaded ad in place, so the app can still show it
// under another placement.
void SimulatedAppKeyNetwork::ShowInterstitial(const std::string& placement) {
    auto fail = [this](std::string why) { Later(0, [this, why] { InterstitialShowFailed.Invoke(why); }); };
    if (!initialized_) return fail("the network is not initialised");
    if (IsCapped(placement)) return fail("placement '" + placement + "' is capped");
    if (!interstitialReady_) return fail("no interstitial is loaded");
    // The ad is used up before it plays, so a failed play also needs a new load.
    interstitialReady_ = false;
    ++interstitialGeneration_;
    if (Roll(settings_.playFailRate)) {
        Later(kPlayFailureDelay,
              [this] { InterstitialShowFailed.Invoke("the interstitial failed to play"); });
        return;
    }
    AdScreen::Handlers handlers;
    handlers.clicked = Guard([this] { Later(0, [this] { InterstitialClicked.Invoke(); }); });
    handlers.closed = Guard([this](bool) { Later(0, [this] { InterstitialClosed.Invoke(); }); });
    if (!OpenFullscreen(FullscreenAdKind::Interstitial, placement, std::move(handlers)))
        return fail("another ad is on the screen");
    // Counted only once the screen has taken the ad, so a failed play does not bring the placement
    // closer to its cap.
    ++shows_[placement];
    AdImpression impression = MakeInstanceImpression(Format::Interstitial, "interstitial");
    impression.placement = placement;
    Later(0, [this, impression] {
        InterstitialOpened.Invoke();
        InterstitialShowSucceeded.Invoke();
        ImpressionSucceeded.Invoke(impression);
    });
}

// Called from Init, from the retry and expiry timers and after a show. The check on the flags lets
// these calls overlap without starting a second load.
void SimulatedAppKeyNetwork::LoadRewarded() {
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    std::uint64_t generation = ++rewardedGeneration_;
    bool fills = Fills() && settings_.rewarded != RewardedOutcome::Unavailable;
    Later(settings_.latency, [this, generation, fills] {
        if (generation != rewardedGeneration_) return;
        rewardedLoading_ = false;
        if (!fills) {
            ++rewardedFailures_;
            ReportAvailability(false);
            // The wait grows by 5 seconds per failure in a row: 5, 10, 15 and so on, staying at 60
            // from the twelfth. A fill resets the count.
            Later(std::min(kRetryMax, kRetryStep * rewardedFailures_), [this] { LoadRewarded(); });
            return;
        }
        rewardedFailures_ = 0;
        rewardedAvailable_ = true;
        if (settings_.expirySeconds > 0) {
            // An expired video is reported as gone and replaced at once, unlike an interstitial,
            // which waits for the app to load again.
            Later(settings_.expirySeconds, [this, generation] {
                if (generation != rewardedGeneration_ || !rewardedAvailable_) return;
                rewardedAvailable_ = false;
                ReportAvailability(false);
                LoadRewarded();
            });
        }
        ReportAvailability(true);
    });
}

// Raises the event only on a change, so several failed loads in a row give one false. The stored
// value starts empty, which lets the first report through whichever way it goes. It is updated
// before the event, so a handler that leads back here sees the new state.
void SimulatedAppKeyNetwork::ReportAvailability(bool available) {
    if (reportedAvailability_ == available) return;
    reportedAvailability_ = available;
    RewardedVideoAvailabilityChanged.Invoke(available);
}

void SimulatedAppKeyNetwork::ShowRewardedVideo(const std::string& placement) {
    auto fail = [this](std::string why) { Later(0, [this, why] { RewardedVideoShowFailed.Invoke(why); }); };
    if (!initialized_) return fail("the network is not initialised");
    if (IsCapped(placement)) return fail("placement '" + placement + "' is capped");
    if (!rewardedAvailable_) return fail("no rewarded video is available");
    rewardedAvailable_ = false;
    // The expiry timer of this video still holds the old number and does nothing when it fires.
    ++rewardedGeneration_;
    // The app hears that availability is gone before it hears of the failure, and the reload
    // starts after both.
    if (settings_.rewarded == RewardedOutcome::Fail) {
        Later(kPlayFailureDelay, [this] {
            ReportAvailability(false);
            RewardedVideoShowFailed.Invoke("the video failed to play");
            LoadRewarded();
        });
        return;
    }
    AdScreen::Handlers handlers;
    // Ended comes before the reward. The callback switch is read when the event is raised, so a
    // change made during the video still counts.
    handlers.completed = Guard([this, placement] {
        Later(0, [this, placement] {
            RewardedVideoEnded.Invoke();
            if (clientSideCallbacks_)
                RewardedVideoRewarded.Invoke(placement);
            else
                Log::Warning(std::string(kLabel) + ": reward for '" + placement +
                             "' not delivered to the app: client-side reward callbacks are off");
        });
    });
    // The handler ignores its argument: the next video is loaded whether or not this one was
    // watched to the end.
    handlers.closed = Guard([this](bool) {
        Later(0, [this] {
            RewardedVideoClosed.Invoke();
            LoadRewarded();
        });
    });
    if (!OpenFullscreen(FullscreenAdKind::Rewarded, placement, std::move(handlers)))
        return fail("another ad is on the screen");
    ++shows_[placement];
    AdImpression impression = MakeInstanceImpression(Format::Rewarded, "rewarded_video");
    impression.placement = placement;
    Later(0, [this, impression] {
        RewardedVideoOpened.Invoke();
        ReportAvailability(false);
        RewardedVideoStarted.Invoke();
        ImpressionSucceeded.Invoke(impression);
    });
}

// Size and position are not used; the strip takes its size from the settings. A banner already on
// screen stays there while its replacement loads, but a load without fill takes it down.
void SimulatedAppKeyNetwork::LoadBanner(AppKeyBannerSize, AppKeyBannerPosition) {
    ++bannerLoads_;
    if (!initialized_) {
        Later(0, [this] { BannerLoadFailed.Invoke("the network is not initialised"); });
        return;
    }
    if (bannerLoading_) return;
    bannerLoading_ = true;
    std::uint64_t generation = ++bannerGeneration_;
    bool fills = Fills();
    Later(settings_.latency, [this, generation, fills] {
        if (generation != bannerGeneration_) return;
        bannerLoading_ = false;
        if (!fills) {
            bannerLoaded_ = false;
            UpdateBannerStrip();
            BannerLoadFailed.Invoke("No fill");
            return;
        }
        bannerLoaded_ = true;
        // A filled load shows the banner by itself, even if HideBanner was called while it was
        // loading.
        bannerVisible_ = true;
        // Each loaded banner earns one impression, however often it is hidden and displayed.
        bannerImpressionSent_ = false;
        UpdateBannerStrip();
        BannerLoaded.Invoke();
    });
}

void SimulatedAppKeyNetwork::DisplayBanner() {
    if (!bannerLoaded_) return;
    bannerVisible_ = true;
    UpdateBannerStrip();
}

// The banner stays loaded, so DisplayBanner can bring it back without a new load.
void SimulatedAppKeyNetwork::HideBanner() {
    bannerVisible_ = false;
    UpdateBannerStrip();
}

// Clearing the loading flag lets a new load start at once, and the new generation silences the
// answer of the old one as well as its impression timers.
void SimulatedAppKeyNetwork::DestroyBanner() {
    bannerLoaded_ = false;
    bannerVisible_ = false;
    bannerLoading_ = false;
    ++bannerGeneration_;
    UpdateBannerStrip();
}

// Brings the screen in line with the banner flags, so it has to run after each change to them.
void SimulatedAppKeyNetwork::UpdateBannerStrip() {
    if (!IsBannerVisible()) {
        screen_->HideBanner(label_);
        return;
    }
    screen_->ShowBanner({label_, settings_.bannerWidth, settings_.bannerHeight}, Guard([this] {
                            Later(0, [this] {
                                BannerClicked.Invoke();
                                BannerScreenPresented.Invoke();
                                BannerLeftApplication.Invoke();
                            });
                            Later(1.0, [this] { BannerScreenDismissed.Invoke(); });
                        }));
    if (bannerImpressionSent_) return;
    std::uint64_t generation = bannerGeneration_;
    Later(kViewableSeconds, [this, generation] {
        // Repeated updates can start several timers for one banner. The first to find it visible
        // sends the impression and sets the flag, and the rest stop here.
        if (generation != bannerGeneration_ || !IsBannerVisible() || bannerImpressionSent_) return;
        bannerImpressionSent_ = true;
        ImpressionSucceeded.Invoke(MakeInstanceImpression(Format::Banner, "banner"));
    });
}

}  // namespace engine
