/*
 * Turns the command line's words into a DesktopOptions. Most flags are bound straight to option
 * fields and filled during the parse; the size and the seconds land in CommandLine's own members,
 * and Finish then copies them over and settles the values that depend on other flags. The CLI app
 * refers to both objects, so they must outlive the parse, and Finish belongs after a successful
 * one. The two entry points differ only in how they report: one through streams and an exit code,
 * the other through an error text.
 */
#include "DesktopOptions.h"

#include <memory>
#include <ostream>

#include "CommandLine.h"
#include "engine/core/NumberText.h"

namespace desktop {
namespace {

// Splits at the first 'x', so "1280x720" gives 1280 and 720. The range is tested after the outputs
// are written: "63x720" returns false with 63 already in width, so callers must not use the
// outputs after a failure.
bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return engine::ParseWholeNumber(text.substr(0, x), width) &&
           engine::ParseWholeNumber(text.substr(x + 1), height) && width >= 64 && height >= 64 &&
           width <= 16384 && height <= 16384;
}

constexpr const char* kFooter =
    "Keys: WASD or arrows move, Esc pause menu, H key help, F1 inspector, F11 full screen, F12 screenshot.\n"
    "A mouse drag on the floor or a gamepad's left stick move too. Without a display, use mansion-sim.";

// The flags, described once for parsing and for --help; `size` and `seconds` are read into
// the options once the words are parsed.
struct CommandLine {
    explicit CommandLine(DesktopOptions& o)
        : app("The game in a window: the same game as mansion-sim, played with keyboard, mouse or gamepad.",
              "mansion") {
        cli::Conventions(app);
        app.footer(kFooter);
        cli::AddSceneFlag(app, o.scene);
        cli::AddPrefsFlag(app, o.prefsPath);
        cli::AddContentFlag(app, o.contentDir);
        cli::AddDataFlag(app, o.userDataFolder);
        cli::AddLogFlag(app, o.logFile);
        cli::AddEventsFlag(app, o.eventsFile);
        app.add_option("--screenshot", o.screenshot,
                       "run --seconds (default 3) on a virtual clock, write the last frame and quit")
            ->type_name("FILE.png")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string {
                    // CLI11 takes an empty string as acceptance and anything else as the error.
                    // The length test refuses a bare ".png", and the ending is case-sensitive:
                    // "a.png" passes, "a.PNG" does not.
                    if (text.size() >= 5 && text.ends_with(".png")) return {};
                    return "expects a file name ending in .png, got '" + text + "'";
                },
                ""));
        app.add_option("--seconds", seconds, "run this long, then quit")
            ->type_name("N")
            ->check(cli::NumberAbove(0, 1e9, "a number of seconds > 0"));
        app.add_flag("--bot", o.bot, "the autoplayer plays and declines the offers (as mansion-sim --bot)");
        app.add_option("--consent", o.consent,
                       "the player's privacy answer (default: the stored answer; a first run asks)")
            ->type_name("granted|denied|undecided")
            ->check(cli::OneOf({"granted", "denied", "undecided"}));
        app.add_option(
               "--remote-config", o.remoteConfig,
               "where the remote settings come from (default: the content's config/remote/default.json)")
            ->type_name("FILE|URL");
        app.add_option("--record", o.record, "write the session's input as a mansion-sim --input script")
            ->type_name("FILE");
        app.add_option("--size", size, "window size in pixels, 64 to 16384 each (default 1280x720)")
            ->type_name("WIDTHxHEIGHT")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string {
                    // Scratch values: the validator only judges the text, and Finish parses it
                    // again into the options.
                    int w = 0, h = 0;
                    if (ParseSize(text, w, h)) return {};
                    return "expects WIDTHxHEIGHT in pixels (64 to 16384), got '" + text + "'";
                },
                ""));
        app.add_flag("--fullscreen", o.fullscreen, "start in full screen (F11 toggles it)");
        app.add_flag("--mute", o.mute, "no sound at all: no audio device is opened");
        app.add_flag("--hidden", o.hidden, "no visible window (screenshots and tests)");
        app.add_flag("--inspector", o.inspector, "start with the inspector open (F1 toggles it)");
        app.add_option("--inspect", o.inspect, "open the inspector on this object")->type_name("PATH");
        app.add_option("--seed", o.seed, "seed of the game's random numbers (default 1)")
            ->type_name("N")
            ->check(cli::Count("a whole number"));
    }

    void Finish(DesktopOptions& o) const {
        // Copied only when the flag was given. An unset value means no time limit, and
        // Interactive() tests for exactly that, so copying the 0 default would turn a player's run
        // into a timed one.
        if (app.count("--seconds") > 0) o.seconds = seconds;
        // The result can be ignored because the validator accepted the same text with the same
        // function. Without the flag the default size stays.
        if (app.count("--size") > 0) ParseSize(size, o.width, o.height);
        if (!o.inspect.empty()) o.inspector = true;
        // Runs after the copy above so that an explicit --seconds 5 wins over the default. The
        // default of 3 seconds makes 180 steps of kFixedFrame.
        if (!o.screenshot.empty() && !o.seconds) o.seconds = 3.0;
    }

    CLI::App app;
    // Bound by reference in the constructor, so these two must stay in place as long as the app is
    // used.
    std::string size;
    double seconds = 0;
};

}  // namespace

std::optional<int> ParseDesktopCommandLine(const std::vector<std::string>& args, DesktopOptions& options,
                                           std::ostream& out, std::ostream& err) {
    // Reset before the flags are bound, so a reused object carries nothing over from an earlier
    // parse.
    options = {};
    CommandLine line(options);
    // This tests whether there is a code, not its value, so a code of 0 ends the program too.
    // Finish has not run by then, and the options should not be used.
    if (auto code = cli::Parse(line.app, args, out, err)) return code;
    line.Finish(options);
    return std::nullopt;
}

std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions options;
    CommandLine line(options);
    // On failure the partly filled local is dropped, so the caller gets a finished set of options
    // or none.
    if (!cli::Parse(line.app, args, error)) return std::nullopt;
    line.Finish(options);
    return options;
}

}  // namespace desktop
