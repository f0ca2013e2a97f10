// mansion-sim: the game headless, on a virtual clock.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "SimRunner.h"
#include "engine/platform/NotificationsCommand.h"
#include "engine/prefs/PrefsCommand.h"
#include "sdk/tracking/ImpressionsCommand.h"

namespace {

constexpr const char* kUsage =
    "usage: mansion-sim [--scene NAME|FILE] [--prefs FILE] [--seconds N | --frames N] [--dt SECONDS]\n"
    "                   [--seed N] [--dump-scene FILE] [--log FILE] [--content DIR] [--data DIR] [--quiet]\n"
    "                   [--events FILE] [--input FILE | --bot] [--offers accept|decline|ignore] "
    "[--remote-config FILE|URL]\n"
    "                   [--attribution organic|non-organic:SOURCE:CAMPAIGN|none|fail] [--consent "
    "granted|denied|undecided]\n"
    "                   [--state-log FILE]\n"
    "                   [--report FILE.html] [--revenue-url URL] [--rewarded complete|skip|fail|unavailable] "
    "[--fill RATE]\n"
    "                   [--ad-latency SECONDS] [--ads-mediation MP|IS] [--ad-viewer auto|host]\n"
    "       mansion-sim prefs list | get KEY | set KEY int|float|string VALUE | delete KEY [--prefs FILE]\n"
    "       mansion-sim notifications list | cancel-all [--file FILE]\n"
    "       mansion-sim impressions list | resend [--prefs FILE] [--data DIR] [--revenue-url URL]\n";

void DrawProgress(double fraction) {
    constexpr int kWidth = 40;
    int filled = static_cast<int>(fraction * kWidth);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kWidth - filled, "", static_cast<int>(fraction * 100));
    if (fraction >= 1.0) std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (!args.empty() && args[0] == "prefs")
        return engine::RunPrefsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args[0] == "impressions")
        return sdk::RunImpressionsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
    if (!args.empty() && args[0] == "notifications")
        return engine::RunNotificationsCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);

    std::string error;
    auto options = sim::ParseSimOptions(args, error);
    if (!options) {
        std::cerr << "mansion-sim: " << error << "\n";
        return 2;
    }
    sim::SimRunner runner(*options);
    if (!runner.Start(error)) {
        std::cerr << "mansion-sim: " << error << "\n";
        return 2;
    }
    bool showProgress = !options->quiet && isatty(STDERR_FILENO) && runner.FramesWanted() > 6000;
    runner.Run(showProgress ? std::function<void(double)>(DrawProgress) : nullptr);
    if (!runner.WriteDump(error) || !runner.WriteReport(error)) {
        std::cerr << "mansion-sim: " << error << "\n";
        return 2;
    }
    if (!options->quiet) runner.PrintSummary(std::cout);
    return 0;
}
