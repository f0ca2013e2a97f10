/*
 * Reads and checks the ad network settings from two sources, a JSON object and single command-line
 * flags, and writes them into the same AdNetSettings. For JSON, ReadAdNetSettings walks the keys
 * and passes each value to a Reader method, which checks type and range and words the error;
 * ReadRevenue does the same for the nested revenue object. Flags go one at a time through
 * ApplyAdNetFlag. Both stop at the first problem, return false and leave the settings as they
 * were.
 */
#include "engine/adnet/AdNetSettings.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/NumberText.h"

namespace engine {
namespace {

using nlohmann::json;

// Empty text passes here, so the JSON may state outright that the facade's own choice stands; the
// command-line flag does not accept it.
bool ValidMediation(std::string_view m) {
    return m.empty() || m == "MP" || m == "IS";
}

// Reads one object of settings; `where` prefixes every message.
class Reader {
public:
    // The message goes straight into the caller's string, which is held by reference and must
    // outlive the Reader.
    Reader(std::string where, std::string& error) : where_(std::move(where)), error_(error) {}

    // Returns false so that a check can report and fail in a single expression.
    bool Fail(const std::string& key, const std::string& what) {
        error_ = where_ + ": '" + key + "' " + what;
        return false;
    }
    // Both bounds are allowed values, and whole numbers count as numbers too, so 1 is fine for a
    // rate. `out` is written only after the checks pass.
    bool Number(const std::string& key, const json& v, double& out, double min, double max) {
        if (!v.is_number()) return Fail(key, "must be a number");
        double d = v.get<double>();
        if (d < min || d > max)
            return Fail(key, "must lie between " + Format(min) + " and " + Format(max) + ", not " + v.dump());
        out = d;
        return true;
    }
    // A value written as 320.0 is a floating-point number to the JSON library and is refused.
    bool Int(const std::string& key, const json& v, int& out, int min, int max) {
        if (!v.is_number_integer()) return Fail(key, "must be a whole number");
        // Read as 64 bits before the range check, so 5000000000 is reported as out of range and
        // not first cut down to an int.
        auto i = v.get<std::int64_t>();
        if (i < min || i > max)
            return Fail(key, "must lie between " + std::to_string(min) + " and " + std::to_string(max));
        out = static_cast<int>(i);
        return true;
    }
    bool Text(const std::string& key, const json& v, std::string& out) {
        if (!v.is_string()) return Fail(key, "must be a string");
        out = v.get<std::string>();
        return true;
    }
    bool Bool(const std::string& key, const json& v, bool& out) {
        if (!v.is_boolean()) return Fail(key, "must be true or false");
        out = v.get<bool>();
        return true;
    }

private:
    // JSON's own number format keeps the bounds short: 1000 prints as 1000.0, where std::to_string
    // would give 1000.000000.
    static std::string Format(double d) {
        json j = d;
        return j.dump();
    }
    std::string where_;
    std::string& error_;
};

constexpr double kSeconds = 1e6;  // upper bound for durations: ~11 days

// Values before a bad key have already been written to `out` when this fails, so the caller passes
// part of a working copy, not the live settings.
bool ReadRevenue(const json& v, AdRevenueSettings& out, std::string& error) {
    if (!v.is_object()) {
        error = "adnet settings: 'revenue' must be an object";
        return false;
    }
    Reader r("adnet settings: revenue", error);
    for (const auto& [key, value] : v.items()) {
        // Only the branch of the matching key is evaluated; a key that matches none ends in Fail.
        bool ok = key == "interstitial"  ? r.Number(key, value, out.interstitial, 0, 1000)
                  : key == "rewarded"    ? r.Number(key, value, out.rewarded, 0, 1000)
                  : key == "banner"      ? r.Number(key, value, out.banner, 0, 1000)
                  : key == "spread"      ? r.Number(key, value, out.spread, 0, 1)
                  : key == "missingRate" ? r.Number(key, value, out.missingRate, 0, 1)
                                         : r.Fail(key, "is not a revenue setting");
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// Compares with the names from RewardedOutcomeName, so the spellings are kept in one place. The
// match is exact, including case. A new outcome has to be added to this list as well, or its name
// will not parse.
std::optional<RewardedOutcome> ParseRewardedOutcome(std::string_view text) {
    for (RewardedOutcome o : {RewardedOutcome::Complete, RewardedOutcome::Skip, RewardedOutcome::Fail,
                              RewardedOutcome::Unavailable})
        if (text == RewardedOutcomeName(o)) return o;
    return std::nullopt;
}

const char* RewardedOutcomeName(RewardedOutcome outcome) {
    switch (outcome) {
        case RewardedOutcome::Complete:
            return "complete";
        case RewardedOutcome::Skip:
            return "skip";
        case RewardedOutcome::Fail:
            return "fail";
        case RewardedOutcome::Unavailable:
            return "unavailable";
    }
    // Reached only with a value outside the four enumerators.
    return "complete";
}

bool ReadAdNetSettings(const json& v, AdNetSettings& settings, std::string& error) {
    if (!v.is_object()) {
        error = "adnet settings: expected an object, found " + std::string(v.type_name());
        return false;
    }
    // Changes collect in this copy and reach the caller only after the last key has passed: a good
    // fillRate followed by an unknown key leaves the caller's fillRate alone. Keys that are absent
    // keep the values passed in.
    AdNetSettings s = settings;
    Reader r("adnet settings", error);
    // nlohmann::json keeps object keys sorted, so with several mistakes the one reported is the
    // first by key name, not the first in the file.
    for (const auto& [key, value] : v.items()) {
        bool ok = true;
        if (key == "mediation") {
            // The type is checked first, then the value. Since Fail returns false, the whole
            // expression is the verdict.
            ok = r.Text(key, value, s.mediation) &&
                 (ValidMediation(s.mediation) || r.Fail(key, "must be \"MP\" or \"IS\""));
        } else if (key == "rewarded") {
            std::string text;
            ok = r.Text(key, value, text);
            if (ok) {
                auto o = ParseRewardedOutcome(text);
                // The comma expression stores the outcome and then yields true.
                ok = o ? (s.rewarded = *o, true) : r.Fail(key, "must be complete, skip, fail or unavailable");
            }
        } else if (key == "fillRate") {
            ok = r.Number(key, value, s.fillRate, 0, 1);
        } else if (key == "latency") {
            ok = r.Number(key, value, s.latency, 0, kSeconds);
        } else if (key == "initDelay") {
            ok = r.Number(key, value, s.initDelay, 0, kSeconds);
        } else if (key == "expirySeconds") {
            ok = r.Number(key, value, s.expirySeconds, 0, kSeconds);
        } else if (key == "rewardedSeconds") {
            ok = r.Number(key, value, s.rewardedSeconds, 0, kSeconds);
        } else if (key == "skipAfterSeconds") {
            ok = r.Number(key, value, s.skipAfterSeconds, 0, kSeconds);
        } else if (key == "interstitialSeconds") {
            ok = r.Number(key, value, s.interstitialSeconds, 0, kSeconds);
        } else if (key == "interstitialCloseAfter") {
            ok = r.Number(key, value, s.interstitialCloseAfter, 0, kSeconds);
        } else if (key == "closeDelay") {
            ok = r.Number(key, value, s.closeDelay, 0, kSeconds);
        } else if (key == "playFailRate") {
            ok = r.Number(key, value, s.playFailRate, 0, 1);
        } else if (key == "clickRate") {
            ok = r.Number(key, value, s.clickRate, 0, 1);
        } else if (key == "bannerWidth") {
            ok = r.Int(key, value, s.bannerWidth, 1, 4096);
        } else if (key == "bannerHeight") {
            ok = r.Int(key, value, s.bannerHeight, 1, 4096);
        } else if (key == "autoViewer") {
            ok = r.Bool(key, value, s.autoViewer);
        } else if (key == "placementCaps") {
            if (!value.is_object()) {
                ok = r.Fail(key, "must be an object of placement name → shows allowed");
            } else {
                // A given object replaces the earlier caps and is not merged with them: caps of a
                // = 2 followed by {"b": 1} leave only b.
                s.placementCaps.clear();
                for (const auto& [name, count] : value.items()) {
                    int n = 0;
                    // A Reader of its own makes the message name the placement; it writes to the
                    // same error string, so returning at once loses nothing.
                    if (!Reader("adnet settings: placementCaps", error).Int(name, count, n, 0, 1 << 30))
                        return false;
                    s.placementCaps[name] = n;
                }
            }
        } else if (key == "segmentName") {
            ok = r.Text(key, value, s.segmentName);
        } else if (key == "revenue") {
            ok = ReadRevenue(value, s.revenue, error);
        } else if (key == "country") {
            ok = r.Text(key, value, s.country);
        } else if (key == "appVersion") {
            ok = r.Text(key, value, s.appVersion);
        } else if (key == "seed") {
            // The JSON parser stores whole numbers without a minus sign as unsigned, so -1 and 1.5
            // both fail while the full 64-bit range is open to seeds. A JSON value built in code
            // from a signed int would be refused too.
            if (!value.is_number_unsigned())
                ok = r.Fail(key, "must be a whole number >= 0");
            else
                s.seed = value.get<std::uint64_t>();
        } else {
            ok = r.Fail(key, "is not an adnet setting");
        }
        if (!ok) return false;
    }
    settings = std::move(s);
    return true;
}

// Names the same flags as the branches of ApplyAdNetFlag. A flag added only here would be
// recognised and then rejected there as unknown.
bool IsAdNetFlag(std::string_view flag) {
    return flag == "--rewarded" || flag == "--fill" || flag == "--ad-latency" || flag == "--ads-mediation" ||
           flag == "--ad-viewer";
}

// Each branch checks its value before it assigns, so a refused flag changes nothing but `error`.
bool ApplyAdNetFlag(std::string_view flag, std::string_view value, AdNetSettings& settings,
                    std::string& error) {
    std::string f(flag);
    std::string v(value);
    if (flag == "--rewarded") {
        auto o = ParseRewardedOutcome(value);
        if (!o) {
            error = f + ": '" + v + "' is not complete, skip, fail or unavailable";
            return false;
        }
        settings.rewarded = *o;
    } else if (flag == "--fill") {
        double d = 0;
        // The range is tested only once parsing has succeeded, and it matches that of the fillRate
        // key.
        if (!ParseWholeNumber(value, d) || d < 0 || d > 1) {
            error = f + ": '" + v + "' is not a fill rate between 0 and 1";
            return false;
        }
        settings.fillRate = d;
    } else if (flag == "--ad-latency") {
        double d = 0;
        // Shares its upper limit with the latency key, so the flag and the file accept the same
        // range.
        if (!ParseWholeNumber(value, d) || d < 0 || d > kSeconds) {
            error = f + ": '" + v + "' is not a number of seconds >= 0";
            return false;
        }
        settings.latency = d;
    } else if (flag == "--ads-mediation") {
        if (value != "MP" && value != "IS") {
            error = f + ": '" + v + "' is not MP or IS";
            return false;
        }
        settings.mediation = v;
    } else if (flag == "--ad-viewer") {
        if (value != "auto" && value != "host") {
            error = f + ": '" + v + "' is not auto or host";
            return false;
        }
        // Other words were refused above, so false here means "host".
        settings.autoViewer = value == "auto";
    } else {
        error = "unknown ad network flag '" + f + "'";
        return false;
    }
    return true;
}

// The adjacent literals join into one string with a line break after each flag, the last included,
// so a program can print it between other usage lines.
const char* AdNetFlagsUsage() {
    return "  --rewarded complete|skip|fail|unavailable   what happens to rewarded videos\n"
           "  --fill RATE                                 share of ad loads that fill (0..1)\n"
           "  --ad-latency SECONDS                        time an ad load takes\n"
           "  --ads-mediation MP|IS                       which mediation network the SDK layer uses\n"
           "  --ad-viewer auto|host                       who closes full-screen ads\n";
}

}  // namespace engine
