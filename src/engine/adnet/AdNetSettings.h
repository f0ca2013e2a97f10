#pragma once
// How the simulated ad-mediation networks behave: fill, latency, what the viewer does with a
// rewarded video, revenue per impression. Read from the "adnet" object of the configuration
// file and from command-line flags (flags win, as they are applied last).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// What happens to a rewarded video. complete and skip describe the automatic viewer (with a
// host viewer the player decides); fail and unavailable are the network's doing either way.
enum class RewardedOutcome : std::uint8_t {
    Complete,     // watched to the end: reward, then close
    Skip,         // closed early, no reward
    Fail,         // the video fails to play when shown
    Unavailable,  // no rewarded video ever fills
};

std::optional<RewardedOutcome> ParseRewardedOutcome(std::string_view text);
const char* RewardedOutcomeName(RewardedOutcome outcome);

// Revenue of one impression [USD]; each draw lies within ±spread of the base value.
struct AdRevenueSettings {
    double interstitial = 0.012;
    double rewarded = 0.025;
    double banner = 0.0006;
    double spread = 0.5;     // fraction of the base, 0..1
    double missingRate = 0;  // share of impressions reported without a revenue figure
};

struct AdNetSettings {
    // The mediation the facade should use ("MP" or "IS"); empty leaves its configuration alone.
    std::string mediation;
    RewardedOutcome rewarded = RewardedOutcome::Complete;
    double fillRate = 1.0;              // share of loads that fill, 0..1
    double latency = 0.5;               // [seconds, real clock] from a load request to its answer
    double initDelay = 1.0;             // [seconds, real clock] the ad-unit network takes to initialise
    double expirySeconds = 3600;        // [seconds, real clock] a loaded ad unused this long expires; 0 never
    double rewardedSeconds = 15;        // [seconds] length of a rewarded video
    double skipAfterSeconds = 5;        // [seconds] the automatic viewer's skip point
    double interstitialSeconds = 5;     // [seconds] the automatic viewer closes an interstitial then
    double interstitialCloseAfter = 3;  // [seconds] an interstitial's close button appears then
    double closeDelay = 0.5;            // [seconds] the automatic viewer: end of video to close
    double playFailRate = 0;            // share of interstitial shows that fail to play, 0..1
    double clickRate = 0;               // share of ads the automatic viewer clicks, 0..1
    int bannerWidth = 320;              // [pixels]
    int bannerHeight = 50;              // [pixels]
    bool autoViewer = true;             // false: a host shows the ads and the player closes them
    // The app-key network's placement caps: shows allowed per run (0: always capped).
    std::map<std::string, int, std::less<>> placementCaps;
    std::string segmentName = "all_users";  // the segment the app-key network assigns
    AdRevenueSettings revenue;
    std::string country = "US";
    std::string appVersion = "0.1.0";
    std::uint64_t seed = 1;
};

// Keys, all optional: mediation, rewarded, fillRate, latency, initDelay, expirySeconds,
// rewardedSeconds, skipAfterSeconds, interstitialSeconds, interstitialCloseAfter, closeDelay,
// playFailRate, clickRate, bannerWidth, bannerHeight, autoViewer, placementCaps (object of
// name → count), segmentName, revenue (object: interstitial, rewarded, banner, spread,
// missingRate), country, appVersion, seed. False with a message naming the key on a wrong
// type, a value out of range or an unknown key; `settings` is then unchanged.
bool ReadAdNetSettings(const nlohmann::json& json, AdNetSettings& settings, std::string& error);

// Command-line flags: --rewarded complete|skip|fail|unavailable, --fill RATE,
// --ad-latency SECONDS, --ads-mediation MP|IS, --ad-viewer auto|host.
bool IsAdNetFlag(std::string_view flag);
bool ApplyAdNetFlag(std::string_view flag, std::string_view value, AdNetSettings& settings,
                    std::string& error);
// One line per flag, for a program's usage text.
const char* AdNetFlagsUsage();

}  // namespace engine
