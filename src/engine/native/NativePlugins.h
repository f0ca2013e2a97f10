#pragma once
// The publisher's native Android plugins, simulated for the desktop and headless builds and
// registered in the platform's Android bridge under their Java class names
// (NativeClassNames.h). Like the real ones they answer asynchronously, on the main thread, by
// message to a named scene object, and they can be told to fail.
//
//     NativePluginSettings s;
//     s.eventsFile = "run/events.jsonl";
//     s.remoteConfigSource = "content/config/remote/default.json";
//     auto plugins = InstallNativePlugins(s);   // again after every Platform::Install
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What the attribution SDK answers after start.
struct AttributionAnswer {
    enum class Kind : std::uint8_t { Organic, NonOrganic, None, Fail };
    Kind kind = Kind::Organic;
    std::string mediaSource;  // NonOrganic only
    std::string campaign;     // NonOrganic only; may be empty

    // "organic", "non-organic:SOURCE:CAMPAIGN" (the campaign may be empty or hold ':'),
    // "none" (never answers) or "fail" (reports a conversion failure).
    static bool Parse(std::string_view text, AttributionAnswer& out, std::string& error);
};

struct NativePluginSettings {
    // Folder for what the plugins keep between runs (remote-configuration cache, generated
    // ids, the default crash report). Empty keeps everything in memory.
    std::string userDataFolder;

    // Analytics: every call received, one JSON line each. Empty writes nothing.
    std::string eventsFile;
    bool appendEvents = false;         // false empties the file when the first line is written
    std::string appInstanceId;         // empty: made once and kept in the user data folder
    std::optional<std::uint64_t> idSeed;  // fresh ids derived from it (seeded runs); else random
    double appInstanceIdLatency = 0.1; // [seconds, real clock]

    // Remote configuration: a JSON object read from a file or fetched from an http(s) URL.
    // Empty: every fetch fails.
    std::string remoteConfigSource;
    bool remoteConfigAsJson = false;   // answer through the JSON receiver instead of the list
    double remoteConfigLatency = 0.2;  // [seconds, real clock]
    bool failRemoteInitialize = false;
    bool failRemoteFetch = false;

    // Crash reporting: LogMessage lines. Empty: <userDataFolder>/crash_report.jsonl, or none.
    std::string crashReportFile;

    // Device services.
    bool hmsOnly = false;
    int storefront = 0;  // 0 the main store, 1 the alternative store
    std::string region = "US";
    std::vector<std::string> installedApps;

    // Attribution SDK.
    AttributionAnswer attribution;
    double attributionDelay = 1.0;  // [seconds, real clock] from start to the answer
    std::string attributionDeviceId;  // empty: made once and kept in the user data folder
};

class SimulatedNativeAnalytics;
class SimulatedRemoteConfig;
class SimulatedCrashReporting;
class SimulatedDeviceServices;
class SimulatedAttribution;

// The installed plugins, for hosts and tests that look inside or change a setting mid-run.
struct NativePlugins {
    std::shared_ptr<SimulatedNativeAnalytics> analytics;
    std::shared_ptr<SimulatedRemoteConfig> remoteConfig;
    std::shared_ptr<SimulatedCrashReporting> crashReporting;
    std::shared_ptr<SimulatedDeviceServices> deviceServices;
    std::shared_ptr<SimulatedAttribution> attribution;
};

// Registers all five plugins in Platform::simulatedBridge(), replacing earlier ones.
NativePlugins InstallNativePlugins(const NativePluginSettings& settings);

// An id kept in <folder>/<file>, made on first use; `fallback` when the folder is empty.
std::string PersistentId(const std::string& folder, const std::string& file, const std::string& fallback,
                         std::optional<std::uint64_t> idSeed = std::nullopt);

}  // namespace engine
