/*
 * Provides the delayed calls, random draws, impression records and full-screen openings that a
 * concrete ad network builds on. Later and Guard hold only a weak pointer to the network, so a
 * shared_ptr must own it before either is used. The random choices here share one generator, so
 * adding or removing a draw shifts the results that follow. OpenFullscreen passes the ad to the
 * screen and then, with the automatic viewer on, drives it through delayed Click and Close calls.
 */
#include "engine/adnet/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/MainThread.h"

namespace engine {

// random_ is seeded from settings_, as the parameter has been moved from by then; this relies on
// settings_ being declared before random_. The salt gives networks that share a seed different
// starting points.
SimulatedAdNetwork::SimulatedAdNetwork(AdNetSettings settings, std::shared_ptr<AdScreen> screen,
                                       std::string label, std::uint64_t salt)
    : settings_(std::move(settings)),
      screen_(std::move(screen)),
      label_(std::move(label)),
      random_(settings_.seed * 0x9E3779B97F4A7C15ull + salt) {}

void SimulatedAdNetwork::Later(double seconds, std::function<void()> fn) {
    MainThread::PostDelayed(std::max(0.0, seconds), [weak = weak_from_this(), fn = std::move(fn)] {
        // `alive` keeps the network in existence while fn runs, so fn may use a raw `this`.
        if (auto alive = weak.lock()) fn();
    });
}

std::function<void()> SimulatedAdNetwork::Guard(std::function<void()> fn) {
    return [weak = weak_from_this(), fn = std::move(fn)] {
        if (auto alive = weak.lock()) fn();
    };
}

std::function<void(bool)> SimulatedAdNetwork::Guard(std::function<void(bool)> fn) {
    return [weak = weak_from_this(), fn = std::move(fn)](bool value) {
        if (auto alive = weak.lock()) fn(value);
    };
}

bool SimulatedAdNetwork::Roll(double probability) {
    // Rates at or beyond 0 and 1 are decided without a draw.
    if (probability <= 0) return false;
    if (probability >= 1) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

// The result refers into `names` or to the static fallback, so a temporary list has to live until
// the name is used.
const std::string& SimulatedAdNetwork::PickNetworkName(const std::vector<std::string>& names) {
    static const std::string kHouse = "SimulatedHouseNetwork";
    if (names.empty()) return kHouse;
    return names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random_)];
}

AdImpression SimulatedAdNetwork::MakeImpression(Format format, const std::string& adUnitId,
                                                const std::string& networkName) {
    const AdRevenueSettings& r = settings_.revenue;
    double base = format == Format::Interstitial ? r.interstitial
                  : format == Format::Rewarded   ? r.rewarded
                                                 : r.banner;
    AdImpression imp;
    imp.appVersion = settings_.appVersion;
    imp.adUnitId = adUnitId;
    imp.adUnitFormat = format == Format::Interstitial ? "Interstitial"
                       : format == Format::Rewarded   ? "Rewarded"
                                                      : "Banner";
    imp.adUnitName = label_ + " " + imp.adUnitFormat;
    ++impressions_;
    char id[40];
    std::snprintf(id, sizeof id, "%016llx-%llu", static_cast<unsigned long long>(random_()),
                  static_cast<unsigned long long>(impressions_));
    imp.id = id;
    if (!Roll(r.missingRate)) {
        // With base 0.01 and spread 0.5 the revenue falls between 0.005 and 0.015; a spread above
        // 1 could turn it negative, hence the floor at 0.
        double factor = 1.0 + r.spread * std::uniform_real_distribution<double>(-1.0, 1.0)(random_);
        // Networks report micro-dollar precision.
        double revenue = std::round(std::max(0.0, base * factor) * 1e6) / 1e6;
        imp.publisherRevenue = revenue;
        revenueTotal_ += revenue;
        imp.precision = "estimated";
    } else {
        imp.precision = "undisclosed";
    }
    imp.networkName = networkName;
    imp.networkPlacementId = networkName + "-" + imp.adUnitFormat;
    imp.adGroupId = "group-" + std::to_string(static_cast<int>(format) + 1);
    imp.adGroupName = networkName + " " + imp.adUnitFormat;
    imp.adGroupType = "network";
    imp.adGroupPriority = static_cast<int>(format) + 1;
    imp.country = settings_.country;
    return imp;
}

bool SimulatedAdNetwork::OpenFullscreen(FullscreenAdKind kind, const std::string& adUnit,
                                        AdScreen::Handlers handlers) {
    AdOnScreen ad;
    ad.kind = kind;
    ad.network = label_;
    ad.adUnit = adUnit;
    ad.length = kind == FullscreenAdKind::Rewarded ? settings_.rewardedSeconds : 0;
    std::uint64_t id = screen_->Open(ad, settings_.interstitialCloseAfter, std::move(handlers));
    if (id == 0) return false;
    if (!settings_.autoViewer) return true;

    double closeAt = 0;
    if (kind == FullscreenAdKind::Interstitial) {
        // Close is tried once and refused before closableAt, so the later time wins: 2 and 5 give
        // 5.
        closeAt = std::max(settings_.interstitialSeconds, settings_.interstitialCloseAfter);
    } else if (settings_.rewarded == RewardedOutcome::Skip) {
        // A skip always lands before the end, however short the video.
        closeAt = std::min(settings_.skipAfterSeconds, settings_.rewardedSeconds * 0.5);
    } else {
        closeAt = settings_.rewardedSeconds + settings_.closeDelay;
    }
    std::weak_ptr<AdScreen> screen = screen_;
    if (Roll(settings_.clickRate)) {
        Later(closeAt * 0.5, [screen, id] {
            if (auto s = screen.lock(); s && s->showing() == id) s->Click();
        });
    }
    // The id check keeps this from closing a later ad if this one is already gone.
    Later(closeAt, [screen, id] {
        if (auto s = screen.lock(); s && s->showing() == id) s->Close();
    });
    return true;
}

}  // namespace engine
