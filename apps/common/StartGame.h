#pragma once
// The one start-up of both hosts, in this order: the content, the host's check of its paths,
// the log file, the host's own preparations, a fresh game for the seed, the preference store,
// every component class, the engine's modules with the platform's devices, the ad networks, the
// publisher layer's outside world, the host's input source and screen, the first scene and the
// SDK objects.
//
// What differs between the desktop game and the headless runner is passed in: the platform's
// settings (a desktop opens links in a browser), the ad networks' and the publisher layer's
// answers, and two steps of the host's own. The clock is the host's: it ticks the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/adnet/AdNetSettings.h"
#include "engine/platform/Platform.h"
#include "services/sdk/SimulatedSdk.h"

namespace engine {
class SqlitePreferenceStore;
}

namespace host {

struct GameOptions {
    std::string scene = "level";  // a scene name in content/scenes, or a .json file
    std::string contentDir;       // empty: the content found next to the program
    std::string prefsPath;        // empty: the default preference path
    std::string logFile;          // empty: no log file
    std::uint64_t seed = 1;       // of the random generator, the ad networks and fresh device ids
    // Of the random generator and the ad networks alone, when set: a relaunch of the same
    // device (its ids from `seed`) whose random numbers go on differently.
    std::optional<std::uint64_t> randomSeed;
    engine::PlatformSettings platform;  // an empty userDataFolder is the user's data folder
    engine::AdNetSettings adnet;        // its seed is replaced by `seed`
    std::string revenueUrl;             // where impression records go; empty keeps the default
    sdk::SimSdkSettings sdk;            // its userDataFolder and idSeed follow from the above
    // A remote configuration file whose answer the device already holds from an earlier launch:
    // what a start fixes for its whole sitting (the prices) follows it from the first frame.
    std::string configFetchedBefore;

    // Once the content is found, before the log file opens: the host checks the files its flags
    // name, so a bad one is reported before anything is written.
    std::function<bool(std::string& error)> checkHost;
    // Once the log is open and before anything of the game is touched: the host reads its own
    // settings (into the platform's, the publisher layer's) and opens its devices (a window, a
    // script of input).
    std::function<bool(GameOptions& options, std::string& error)> prepareHost;
    // Once the engine and the publisher layer are in place, before the first scene: the host's
    // input source, screen and systems.
    std::function<bool(std::string& error)> installHost;
};

// What the start-up opened; the preference store stays the game's while this lives.
struct StartedGame {
    std::unique_ptr<engine::SqlitePreferenceStore> store;
};

// False with a one-line error naming what failed and why.
bool StartGame(GameOptions options, StartedGame& game, std::string& error);

}  // namespace host
