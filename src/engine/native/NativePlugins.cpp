#include "engine/native/NativePlugins.h"

#include "engine/core/FileRead.h"

#include <optional>

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/native/SimulatedAttribution.h"
#include "engine/native/SimulatedCrashReporting.h"
#include "engine/native/SimulatedDeviceServices.h"
#include "engine/native/SimulatedNativeAnalytics.h"
#include "engine/native/SimulatedRemoteConfig.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Not the engine's generator: a device id must not shift the game's seeded sequence. With an
// id seed (seeded headless runs) a fresh install gets the same ids every time.
std::string RandomHex(std::size_t n, const std::string& salt, std::optional<std::uint64_t> idSeed) {
    std::string out;
    if (idSeed) {
        std::uint64_t x = *idSeed ^ std::hash<std::string>()(salt);
        for (std::size_t i = 0; i < n; ++i) {
            x += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            out += "0123456789abcdef"[(z ^ (z >> 31)) & 15];
        }
        return out;
    }
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    for (std::size_t i = 0; i < n; ++i) out += "0123456789abcdef"[digit(device)];
    return out;
}

std::string InFolder(const std::string& folder, const char* file) {
    return folder.empty() ? std::string() : (fs::path(folder) / file).string();
}

}  // namespace

bool AttributionAnswer::Parse(std::string_view text, AttributionAnswer& out, std::string& error) {
    AttributionAnswer a;
    if (text == "organic") {
        a.kind = Kind::Organic;
    } else if (text == "none") {
        a.kind = Kind::None;
    } else if (text == "fail") {
        a.kind = Kind::Fail;
    } else if (text.starts_with("non-organic:")) {
        std::string_view rest = text.substr(12);
        std::size_t colon = rest.find(':');
        a.kind = Kind::NonOrganic;
        a.mediaSource = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) a.campaign = std::string(rest.substr(colon + 1));
        if (a.mediaSource.empty()) {
            error = "attribution '" + std::string(text) + "': the media source after 'non-organic:' is empty";
            return false;
        }
    } else {
        error = "attribution '" + std::string(text) +
                "': expected organic, non-organic:SOURCE:CAMPAIGN, none or fail";
        return false;
    }
    out = std::move(a);
    return true;
}

std::string PersistentId(const std::string& folder, const std::string& file, const std::string& fallback,
                         std::optional<std::uint64_t> idSeed) {
    if (folder.empty()) return fallback;
    fs::path path = fs::path(folder) / file;
    {
        std::string text, error;
        std::error_code ec;
        if (fs::exists(path, ec) && !ReadRegularFile(path, kMaxIdFileBytes, text, error)) {
            // Writing over it would not help either: the id stays for this run only.
            Log::Warning("NativePlugins: " + error + "; the id changes every run");
            return RandomHex(32, file, idSeed);
        }
        std::string id = text.substr(0, text.find('\n'));
        if (!id.empty()) return id;
    }
    std::string id = RandomHex(32, file, idSeed);
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ofstream out(path, std::ios::trunc);
    out << id << '\n';
    if (!out)
        Log::Warning("NativePlugins: cannot keep the id in " + path.string() + "; it changes every run");
    return id;
}

NativePlugins InstallNativePlugins(const NativePluginSettings& s) {
    NativePlugins p;
    std::string appInstanceId =
        !s.appInstanceId.empty()
            ? s.appInstanceId
            : PersistentId(s.userDataFolder, "analytics_instance_id", "simulated-app-instance", s.idSeed);
    p.analytics = std::make_shared<SimulatedNativeAnalytics>(s.eventsFile, s.appendEvents, appInstanceId,
                                                             s.appInstanceIdLatency);

    SimulatedRemoteConfig::Options rc;
    rc.source = s.remoteConfigSource;
    rc.asJson = s.remoteConfigAsJson;
    rc.latency = s.remoteConfigLatency;
    rc.failInitialize = s.failRemoteInitialize;
    rc.failFetch = s.failRemoteFetch;
    rc.cacheFile = InFolder(s.userDataFolder, "remote_config_cache.json");
    p.remoteConfig = std::make_shared<SimulatedRemoteConfig>(std::move(rc));

    std::string crashFile =
        !s.crashReportFile.empty() ? s.crashReportFile : InFolder(s.userDataFolder, "crash_report.jsonl");
    p.crashReporting = std::make_shared<SimulatedCrashReporting>(crashFile);

    p.deviceServices = std::make_shared<SimulatedDeviceServices>(
        SimulatedDeviceServices::Options{s.hmsOnly, s.storefront, s.region, s.installedApps});

    std::string deviceId = !s.attributionDeviceId.empty()
                               ? s.attributionDeviceId
                               : PersistentId(s.userDataFolder, "attribution_device_id",
                                              "simulated-attribution-device", s.idSeed);
    p.attribution = std::make_shared<SimulatedAttribution>(
        SimulatedAttribution::Options{s.attribution, s.attributionDelay, deviceId});

    SimulatedAndroidBridge& bridge = Platform::simulatedBridge();
    bridge.Register(p.analytics->MakeClass(p.analytics));
    bridge.Register(p.remoteConfig->MakeClass());
    bridge.Register(p.crashReporting->MakeClass(p.crashReporting));
    bridge.Register(p.deviceServices->MakeClass(p.deviceServices));
    bridge.Register(p.attribution->MakeClass(p.attribution));
    return p;
}

}  // namespace engine
