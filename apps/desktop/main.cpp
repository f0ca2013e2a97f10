// mansion: the desktop game.
#include <iostream>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "DesktopOptions.h"
#include "FatalError.h"

namespace {

constexpr const char* kUsage =
    "usage: mansion [--scene NAME|FILE] [--prefs FILE] [--content DIR] [--data DIR] [--log FILE] [--events "
    "FILE]\n"
    "               [--screenshot FILE.png] [--seconds N] [--bot] [--record FILE]\n"
    "               [--size WIDTHxHEIGHT] [--fullscreen] [--mute] [--hidden] [--inspector]\n"
    "               [--inspect PATH] [--seed N] [--consent granted|denied|undecided]\n"
    "               [--remote-config FILE|URL]\n"
    "\n"
    "  --screenshot FILE.png  run N seconds (--seconds, default 3) on a virtual clock, write the\n"
    "                         last frame and quit\n"
    "  --record FILE          write the session's input as a mansion-sim --input script\n"
    "  --bot                  the autoplayer plays and declines the offers (as mansion-sim --bot)\n"
    "  --consent ANSWER       the player's privacy answer; without it the first run asks\n"
    "  --remote-config SOURCE the remote settings (default: the content's config/remote/default.json)\n"
    "\n"
    "  Keys: WASD / arrows move, Esc pause menu, H key help, F1 inspector, F11 full screen,\n"
    "  F12 screenshot.\n"
    "  A mouse drag on the floor or a gamepad's left stick move too. Without a display, use mansion-sim.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::string error;
    auto options = desktop::ParseDesktopOptions(args, error);
    if (!options) {
        std::cerr << "mansion: " << error << "\n";
        return 2;
    }
    // A player who started the game from a menu reads errors in a box.
    const bool dialogs = options->Interactive();
    desktop::DesktopApp app(*options);
    if (!app.Start(error)) {
        desktop::ReportFatal(error, dialogs);
        return 2;
    }
    int code = app.Run(error);
    if (code != 0) desktop::ReportFatal(error, dialogs);
    return code;
}
