#pragma once
// Sets up the publisher layer's simulated outside world for the desktop game and the headless
// runner: the native plugins in the Android bridge, the framework's services (consent, crash
// reporting, push messaging) and the player's consent from the command line.
//
// Host order: Platform::Install -> PlayerPrefs store -> ConfigureSimulatedSdk -> RegisterSdkTypes
// (once) -> load the first scene -> EnsureSdkObjects. After Engine::Reset a host that starts
// again calls ResetSdkClassState first.
#include <optional>
#include <string>

#include "engine/native/NativePlugins.h"

namespace sdk {

struct SimSdkSettings {
    std::string eventsFile;            // --events FILE: the native analytics lines; empty writes none
    bool appendEvents = false;
    std::string remoteConfig;          // --remote-config FILE|URL; empty: every fetch fails
    bool remoteConfigAsJson = false;   // answer through the JSON receiver instead of the list
    double remoteConfigLatency = 0.2;  // [seconds, real clock]
    bool failRemoteConfig = false;
    std::string attribution = "organic";  // --attribution organic|non-organic:SOURCE:CAMPAIGN|none|fail
    double attributionDelay = 1.0;        // [seconds, real clock]
    std::string consent;               // --consent granted|denied|undecided; empty keeps the stored answer
    std::string userDataFolder;        // caches and ids kept between runs; empty keeps them in memory
    std::optional<std::uint64_t> idSeed;  // a fresh folder's device ids follow from it (seeded runs)
    std::string crashReportFile;       // empty: <userDataFolder>/crash_report.jsonl
    bool hmsOnly = false;
    std::string pushToken = "simulated-push-token";
    double pushTokenDelay = 2.0;       // [seconds, real clock]
};

// False with a message naming the setting when a value is not one of its choices.
bool CheckSimSdkSettings(const SimSdkSettings& settings, std::string& error);

// Bad values (see CheckSimSdkSettings) are reported as errors and replaced by their defaults.
void ConfigureSimulatedSdk(const SimSdkSettings& settings);
// The plugins installed by the last ConfigureSimulatedSdk, for hosts and tests that look inside.
const engine::NativePlugins& SimulatedPlugins();

// Creates the persistent SDK objects of a scene start when the scene does not hold them: the
// object "SDKWrapper", whose wake starts the facade. Call after the first scene has loaded.
void EnsureSdkObjects();

// Registers every component class of the SDK layer (facade, wrapper, mechanisms, providers).
void RegisterSdkTypes();
// Forgets every class-wide state and listener of the SDK layer.
void ResetSdkClassState();

}  // namespace sdk
