#pragma once
// The headless runner's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/adnet/AdNetSettings.h"

namespace sim {

struct SimOptions {
    std::string scene = "level";          // a scene name in content/scenes, or a .json file
    std::string prefsPath;                // empty: the default preference path
    std::optional<double> seconds;        // game time to run [seconds]
    std::optional<std::uint64_t> frames;  // or a frame count
    double dt = 1.0 / 60.0;               // frame delta of the virtual clock [seconds]
    std::uint64_t seed = 1;
    std::string dumpScene;                // --dump-scene FILE, written at the end
    std::string logFile;
    std::string contentDir;               // --content DIR, else found next to the program
    std::string userDataFolder;           // --data DIR: notification schedule, caches; empty: the user data folder
    bool quiet = false;                   // no summary, no progress bar
    std::string eventsFile;               // --events FILE: the native analytics calls, one JSON line each
    std::string inputFile;                // --input FILE: scripted joystick and button presses
    bool bot = false;                     // --bot: the autoplayer drives the joystick
    std::string offers;                   // --offers accept|decline|ignore; empty: decline with --bot, else ignore
    std::string remoteConfig;             // --remote-config FILE|URL: what the remote configuration answers
    std::string attribution = "organic";  // --attribution organic|non-organic:SOURCE:CAMPAIGN|none|fail
    std::string consent;                  // --consent granted|denied|undecided; empty keeps the stored answer
    std::string stateLog;                 // --state-log FILE: each frame's committed state (StateLog.h)
    std::string customerLog;              // --customer-log FILE: guests and doors each second
    std::string reportFile;               // --report FILE.html: the economy charts of the run
    std::string revenueUrl;               // --revenue-url URL: where impression records go
    engine::AdNetSettings adnet;          // --rewarded, --fill, --ad-latency, --ads-mediation, --ad-viewer
};

// Parses the words after the program name. On a bad flag returns nullopt with a one-line error.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace sim
