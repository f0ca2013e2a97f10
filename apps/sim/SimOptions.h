#pragma once
// The headless runner's command line: the run's flags and the "prefs" and "notifications"
// subcommands, each described once for parsing and for --help.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Sweep.h"
#include "engine/adnet/AdNetSettings.h"

namespace CLI {
class App;
}

namespace sim {

struct SimOptions {
    std::string scene = "level";          // a scene name in content/scenes, or a .json file
    std::string prefsPath;                // empty: the default preference path
    std::optional<double> seconds;        // game time to run [seconds]
    std::optional<std::uint64_t> frames;  // or a frame count
    // --sittings A,B,...: game seconds of each sitting; the player leaves between two (the game
    // goes to the background and quits) and comes back to a fresh start on the same store.
    // Their sum is the run's length; --seconds or --frames, when given, wins and may end the
    // run inside a sitting, but may not be longer than the sum.
    std::vector<double> sittings;
    // --config-fetched: the device holds the --remote-config answer from an earlier launch
    bool configFetched = false;
    // --away S[,S...]: seconds the player stays away between two sittings (one for every break,
    // or one per break); the device's clock moves on by that much. Empty: no time away.
    std::vector<double> away;
    double dt = 1.0 / 60.0;  // frame delta of the virtual clock [seconds]
    std::uint64_t seed = 1;
    std::string dumpScene;  // --dump-scene FILE, written at the end
    std::string logFile;
    std::string contentDir;      // --content DIR, else found next to the program
    std::string userDataFolder;  // --data DIR: notification schedule, caches; empty: the user data folder
    bool quiet = false;          // no summary, no progress bar, only warnings and errors on stderr
    std::string eventsFile;      // --events FILE: the native analytics calls, one JSON line each
    std::string inputFile;       // --input FILE: scripted joystick and button presses
    bool bot = false;            // --bot: the autoplayer drives the joystick
    // --offers accept|decline|ignore|SHARE; empty: decline with --bot, else ignore
    std::string offers;
    std::optional<double> offerShare;     // --offers given as a share of offers accepted, 0 to 1
    std::string remoteConfig;             // --remote-config FILE|URL: what the remote configuration answers
    std::string attribution = "organic";  // --attribution organic|non-organic:SOURCE:CAMPAIGN|none|fail
    std::string consent;                  // --consent granted|denied|undecided; empty keeps the stored answer
    std::string stateLog;                 // --state-log FILE: each frame's committed state (StateLog.h)
    std::string customerLog;              // --customer-log FILE: guests and doors each second
    std::string reportFile;               // --report FILE.html: the economy charts of the run
    std::string reportCsv;                // --report-csv FILE: the report's time series
    std::string resultFile;               // --result FILE: the player's outcome as one JSON document
    std::string revenueUrl;               // --revenue-url URL: where impression records go
    engine::AdNetSettings adnet;          // --rewarded, --fill, --ad-latency, --ads-mediation, --ad-viewer

    // The flags that set something, as "flag value" pairs in the order of --help (for the
    // economy report's table of the run's settings).
    std::vector<std::pair<std::string, std::string>> given;
    // The words of the run as given on the command line, to replay it alone.
    std::vector<std::string> args;
};

// What the words after the program's name ask for.
struct SimCommand {
    enum class Kind { Run, Prefs, Notifications, Impressions, Sweep, SweepMerge };
    Kind kind = Kind::Run;
    SimOptions run;
    SweepOptions sweep;  // Sweep and SweepMerge
    // Prefs, Notifications and Impressions: the arguments for engine::RunPrefsCommand,
    // engine::RunNotificationsCommand or sdk::RunImpressionsCommand, already checked.
    std::vector<std::string> toolArgs;
    // Prefs: the store named (empty: the default one) and whether the command writes to it.
    std::string store;
    bool writesStore = false;
};

class SimCommandLine {
public:
    SimCommandLine();
    ~SimCommandLine();
    SimCommandLine(const SimCommandLine&) = delete;
    SimCommandLine& operator=(const SimCommandLine&) = delete;

    // nullopt: go on with command(). Otherwise the program ends with the code returned (help,
    // version or a one-line error already written).
    std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    // False with the one-line error; help and version count as errors here.
    bool Parse(const std::vector<std::string>& args, std::string& error);

    const SimCommand& command() const { return command_; }
    CLI::App& app() { return *app_; }

private:
    struct Words;
    bool Finish(std::string& error);
    bool SittingsFinish(std::string& error);

    std::unique_ptr<CLI::App> app_;
    std::unique_ptr<Words> words_;
    SimCommand command_;
};

// The run's flags alone. On a bad flag returns nullopt with a one-line error.
std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace sim
