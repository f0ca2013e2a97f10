#pragma once
// What the two simulated mediation networks share: answers that arrive later on the main
// thread, dice for fill and failures, impressions with revenue, and the automatic viewer that
// watches, clicks and closes full-screen ads in headless runs.
//
// Every answer goes through MainThread::PostDelayed and is dropped when the network is gone
// (AdNet::Install replaced it), so nothing reaches a provider inside the call that asked.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/adnet/AdImpression.h"
#include "engine/adnet/AdNetSettings.h"
#include "engine/adnet/AdScreen.h"

namespace engine {

class SimulatedAdNetwork : public std::enable_shared_from_this<SimulatedAdNetwork> {
public:
    virtual ~SimulatedAdNetwork() = default;
    const AdNetSettings& settings() const { return settings_; }
    // Mid-run changes (a debug panel, tests); they apply to later requests and shows.
    void SetFillRate(double rate) { settings_.fillRate = rate < 0 ? 0 : rate > 1 ? 1 : rate; }
    void SetRewardedOutcome(RewardedOutcome outcome) { settings_.rewarded = outcome; }
    const std::string& label() const { return label_; }
    // Impressions reported so far, and their revenue [USD].
    std::uint64_t impressionCount() const { return impressions_; }
    double revenueTotal() const { return revenueTotal_; }

protected:
    SimulatedAdNetwork(AdNetSettings settings, std::shared_ptr<AdScreen> screen, std::string label,
                       std::uint64_t salt);

    // Runs `fn` on the main thread after `seconds` of real time, unless the network is gone.
    void Later(double seconds, std::function<void()> fn);
    // Callbacks handed to others (the screen) do nothing once the network is gone.
    std::function<void()> Guard(std::function<void()> fn);
    std::function<void(bool)> Guard(std::function<void(bool)> fn);
    bool Roll(double probability);
    bool Fills() { return Roll(settings_.fillRate); }

    enum class Format : std::uint8_t { Interstitial, Rewarded, Banner };
    AdImpression MakeImpression(Format format, const std::string& adUnitId, const std::string& networkName);
    const std::string& PickNetworkName(const std::vector<std::string>& names);

    // Puts a full-screen ad up and, with the automatic viewer, schedules its click and close.
    // False when another ad is on the screen.
    bool OpenFullscreen(FullscreenAdKind kind, const std::string& adUnit, AdScreen::Handlers handlers);

    AdNetSettings settings_;
    std::shared_ptr<AdScreen> screen_;
    std::string label_;

private:
    std::mt19937_64 random_;
    std::uint64_t impressions_ = 0;
    double revenueTotal_ = 0;
};

}  // namespace engine
