#pragma once
// The desktop game's command line.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct DesktopOptions {
    std::string scene = "level";  // a scene name in content/scenes, or a .json file
    std::string prefsPath;        // empty: the default preference path
    std::string contentDir;       // --content DIR, else found next to the program
    std::string userDataFolder;   // --data DIR; empty: the user data folder
    std::string logFile;
    std::string eventsFile;         // --events FILE: the native analytics calls, one JSON line each
    std::string screenshot;         // --screenshot FILE.png: write the last frame and quit
    std::optional<double> seconds;  // run this long, then quit [seconds]
    std::string record;             // --record FILE: the session's input, replayable by mansion-sim
    bool bot = false;               // the autoplayer steers instead of the player
    int width = 1280;               // window size [pixels]
    int height = 720;
    bool fullscreen = false;
    bool mute = false;       // no audio device at all
    bool hidden = false;     // no visible window
    bool inspector = false;  // start with the inspector open (F1 toggles it)
    std::string inspect;     // --inspect PATH: open it on this object
    std::uint64_t seed = 1;
    std::string consent;  // --consent granted|denied|undecided; empty keeps (or asks for) the answer
    // --remote-config FILE|URL: where the remote settings are fetched; empty: the content's
    // config/remote/default.json, the game's published settings.
    std::string remoteConfig;

    // A player's run, not a tool's: dialogs may wait for an answer. Timed, hidden and
    // screenshot runs never wait on a dialog.
    bool Interactive() const { return !hidden && !seconds && screenshot.empty(); }

    // A screenshot run is repeatable: it steps a virtual clock by kFixedFrame per frame, as
    // fast as the machine draws, instead of following the wall clock.
    bool VirtualClock() const { return !screenshot.empty(); }
};

inline constexpr double kFixedFrame = 1.0 / 60.0;  // [seconds]
// A screenshot run draws only its last frames: half a second, enough for pop-in fades to end.
inline constexpr int kDrawnFramesAtEnd = 30;

// Parses the words after the program name into `options`. nullopt: the game goes on; otherwise
// the program ends with the code returned (help, version or a one-line error already written).
std::optional<int> ParseDesktopCommandLine(const std::vector<std::string>& args, DesktopOptions& options,
                                           std::ostream& out, std::ostream& err);

// The same, for callers that report themselves: on a bad flag (or --help) returns nullopt
// with a one-line error.
std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace desktop
