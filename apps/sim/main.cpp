// mansion-sim: the game headless, on a virtual clock.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "SimRunner.h"
#include "StartChecks.h"
#include "Sweep.h"
#include "engine/platform/NotificationsCommand.h"
#include "engine/prefs/PrefsCommand.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "sdk/tracking/ImpressionsCommand.h"

namespace {

// Draws a 40-column bar from a fraction between 0 and 1. The precision takes that many characters
// from the string of hashes and a padded empty string fills the rest, so 0.5 gives 20 hashes, 20
// spaces and 50%. The carriage return makes each call overwrite the last; the newline comes only
// at 1.0.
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
    sim::SimCommandLine line;
    // A code handed back by parsing, 0 included, ends the program at once; the command is read
    // only when there is none.
    if (auto code = line.Parse({argv + 1, argv + argc}, std::cout, std::cerr)) return *code;
    const sim::SimCommand& command = line.command();
    std::string error;
    switch (command.kind) {
        case sim::SimCommand::Kind::Prefs:
            // A store that cannot take the change is refused before anything is tried on it.
            if (command.writesStore &&
                !host::CheckWritableStore(
                    "prefs", command.store.empty() ? engine::DefaultPreferencePath() : command.store,
                    error)) {
                std::cerr << "mansion-sim: " << error << "\n";
                return 2;
            }
            return engine::RunPrefsCommand(command.toolArgs, std::cout, std::cerr);
        case sim::SimCommand::Kind::Notifications:
            return engine::RunNotificationsCommand(command.toolArgs, std::cout, std::cerr);
        case sim::SimCommand::Kind::Impressions:
            return sdk::RunImpressionsCommand(command.toolArgs, std::cout, std::cerr);
        case sim::SimCommand::Kind::Sweep:
            return sim::RunSweep(command.sweep, std::cerr);
        case sim::SimCommand::Kind::SweepMerge:
            return sim::RunSweepMerge(command.sweep, std::cerr);
        // The only case that leaves the switch; the others return their tool's exit status.
        case sim::SimCommand::Kind::Run:
            break;
    }

    const sim::SimOptions& options = command.run;
    sim::SimRunner runner(options);
    if (!runner.Start(error)) {
        std::cerr << "mansion-sim: " << error << "\n";
        return 2;
    }
    // The bar needs a terminal on stderr, since its carriage returns would clutter a log, and a
    // run of more than 6000 frames.
    bool showProgress = !options.quiet && isatty(STDERR_FILENO) && runner.FramesWanted() > 6000;
    // Finish is called only when Run succeeded, and a failure of either is reported from the same
    // error string.
    if (!runner.Run(error, showProgress ? std::function<void(double)>(DrawProgress) : nullptr) ||
        !runner.Finish(error)) {
        std::cerr << "mansion-sim: " << error << "\n";
        return 2;
    }
    if (!options.quiet) runner.PrintSummary(std::cout);
    return 0;
}
