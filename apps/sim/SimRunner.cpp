/*
 * Plays the game frame by frame with a fixed time step and gathers what the run leaves behind. Run
 * turns the options into a frame count and calls Step for each frame; between sittings it calls
 * Relaunch, which takes the game down through Leave and brings it up again through StartSitting.
 * Clocks and counters that belong to one sitting are added to the members ending in Before_ ahead
 * of that, so a run total is the carried part plus the live value. Start has to succeed before
 * Step or Run. Finish and PrintSummary read the engine as the last frame left it.
 */
#include "SimRunner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>

#include "HostSetup.h"
#include "StartChecks.h"
#include "engine/adnet/AdNet.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/platform/SimulatedNotifications.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "player/PlayerController.h"

namespace sim {

SimRunner::SimRunner(SimOptions options) : options_(std::move(options)) {}

// The engine goes down while its store is still installed and open, and the global store pointer
// is cleared before the store closes, so PlayerPrefs is not left with a closed one. The store is
// null when no start got as far as opening it or when a relaunch failed after Leave. The log's
// settings are global and would outlive this object.
SimRunner::~SimRunner() {
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::SetStore(nullptr);
    if (started_.store) started_.store->Close();
    engine::Log::SetFile("");
    engine::Log::SetStderrMinimum(engine::LogType::Info);
}

// A frame count wins over seconds, seconds win over the sum of the sittings, and the default
// applies when none is given. The quotient is rounded because a division that lands just below a
// whole number would otherwise lose a frame: 600 s at 1/60 gives 36000.
std::uint64_t SimRunner::FramesWanted() const {
    if (options_.frames) return *options_.frames;
    double sittings = 0;
    for (double s : options_.sittings) sittings += s;
    double seconds = options_.seconds.value_or(options_.sittings.empty() ? kDefaultSeconds : sittings);
    return static_cast<std::uint64_t>(std::llround(seconds / options_.dt));
}

// Ends come from the running sum, so the rounding of one sitting does not add to the next.
// Sittings of 10, 20 and 30 s at 1/60 give 600 and 1800.
std::vector<std::uint64_t> SimRunner::SittingEnds() const {
    std::vector<std::uint64_t> ends;
    double sum = 0;
    // The last sitting gets no entry, as it ends with the run. Adding 1 to i, not taking 1 from
    // the unsigned size, keeps an empty list from wrapping around.
    for (std::size_t i = 0; i + 1 < options_.sittings.size(); ++i) {
        sum += options_.sittings[i];
        ends.push_back(static_cast<std::uint64_t>(std::llround(sum / options_.dt)));
    }
    return ends;
}

double SimRunner::GameSeconds() const {
    return gameBefore_ + engine::Time::time();
}
// Scripted input, offers, the bot and the device's clock are timed by this one, not by
// GameSeconds, so they follow unscaled time.
double SimRunner::RunClock() const {
    return clockBefore_ + engine::Time::unscaledTime();
}

// Stops at the first path that fails, with its flag passed along for the message. Output paths are
// handed over even when their flag was not given, while the input file is looked at only when
// named.
bool SimRunner::CheckPaths(std::string& error) const {
    const SimOptions& o = options_;
    for (const auto& [flag, path] : {std::pair{"--log", &o.logFile},
                                     {"--dump-scene", &o.dumpScene},
                                     {"--events", &o.eventsFile},
                                     {"--report", &o.reportFile},
                                     {"--report-csv", &o.reportCsv},
                                     {"--result", &o.resultFile},
                                     {"--state-log", &o.stateLog},
                                     {"--customer-log", &o.customerLog}})
        if (!host::CheckOutputFile(flag, *path, error)) return false;
    if (!o.inputFile.empty() && !host::CheckInputFile("--input", o.inputFile, error)) return false;
    if (!host::CheckRemoteConfig("--remote-config", o.remoteConfig, error)) return false;
    // The default path is filled in first, so the check looks at the store the run would use.
    std::string store = o.prefsPath.empty() ? engine::DefaultPreferencePath() : o.prefsPath;
    return host::CheckWritableStore("--prefs", store, error) && host::CheckScene("--scene", o.scene, error);
}

bool SimRunner::Start(std::string& error) {
    return StartSitting(error);
}

// Fills new options for each start, since StartGame takes them over by move. The callbacks capture
// this object, and InstallHost reads started_.store, so the store has to be in started_ by the
// time installHost is called.
bool SimRunner::StartSitting(std::string& error) {
    host::GameOptions game;
    game.scene = options_.scene;
    game.contentDir = options_.contentDir;
    game.prefsPath = options_.prefsPath;
    game.logFile = options_.logFile;
    game.seed = options_.seed;
    // The same device comes back; its random numbers go on differently from the last start.
    if (sitting_ > 0)
        game.randomSeed = options_.seed ^ (0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(sitting_));
    game.platform.userDataFolder = options_.userDataFolder;
    game.adnet = options_.adnet;
    game.revenueUrl = options_.revenueUrl;
    // The publisher layer's outside world; its native analytics plugin writes every call it
    // receives to the events file.
    game.sdk.eventsFile = options_.eventsFile;
    game.sdk.remoteConfig = options_.remoteConfig;
    if (options_.configFetched) game.configFetchedBefore = options_.remoteConfig;
    game.sdk.attribution = options_.attribution;
    game.sdk.consent = options_.consent;
    // Later sittings skip the check, as the paths were looked at before the first one.
    if (sitting_ == 0) game.checkHost = [this](std::string& why) { return CheckPaths(why); };
    game.prepareHost = [this](host::GameOptions&, std::string& why) {
        // --quiet leaves the terminal to what needs a look.
        engine::Log::SetStderrMinimum(options_.quiet ? engine::LogType::Warning : engine::LogType::Info);
        // A script that is already loaded stays in place at a new start; loading it again would
        // replace the one whose entries are partly played.
        if (options_.inputFile.empty() || input_) return true;
        input_ = ScriptedInput::Load(options_.inputFile, why);
        return input_.has_value();
    };
    game.installHost = [this](std::string& why) { return InstallHost(why); };
    if (!host::StartGame(std::move(game), started_, error)) return false;
    if (!options_.sittings.empty()) {
        // The device's clock (what notifications are scheduled by and fire at) goes on through
        // the sittings and the breaks between them, as a phone's would.
        engine::Platform::simulatedNotifications().SetClock([this] {
            // RunClock already carries the earlier sittings. After 300 s played and 3600 s away,
            // the second sitting starts at the epoch plus 3900 s. The cast is needed because
            // fractional seconds do not convert to the system clock's duration by themselves.
            return deviceEpoch_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                      std::chrono::duration<double>(RunClock() + awayBefore_));
        });
    }
    return true;
}

// The order matters: the pause message lets the game write its last values, Save commits them, the
// counters are read while their owners still exist, and only then do engine and store go. With a
// state log attached, Save passes through its wrapper and is logged too. A failed save is reported
// but does not stop the run.
void SimRunner::Leave() {
    // As a phone app the player leaves: it goes to the background, and is then closed with
    // its store committed.
    engine::Engine::Get().SendApplicationPause(true);
    if (!engine::PlayerPrefs::Save())
        engine::Log::Error("mansion-sim: the game could not be saved on leaving");
    gameBefore_ += engine::Time::time();
    clockBefore_ += engine::Time::unscaledTime();
    if (bot_) {
        botBefore_.levelsPaid += bot_->stats().levelsPaid;
        botBefore_.pickups += bot_->stats().pickups;
        botBefore_.levelsFinished += bot_->stats().levelsFinished;
    }
    // Read after Save, so the commit made on leaving is counted, and before the store is let go.
    engine::SqlitePreferenceStore::WriteStats w = started_.store->Written();
    commitsBefore_ += w.commits;
    logBytesBefore_ += w.logBytes;
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::SetStore(nullptr);
    started_.store->Close();
    started_.store.reset();
}

// Leave comes first because it works on the old store and adds up the old clocks. The sitting
// number goes up before StartSitting, which derives the random seed from it and skips the
// once-only setup when it is above 0.
bool SimRunner::Relaunch(double awaySeconds, std::string& error) {
    Leave();
    awayBefore_ += awaySeconds;
    ++sitting_;
    // gameBefore_ now includes the sitting just left, so the report's times go on from there.
    if (report_) report_->SetTimeOffset(gameBefore_);
    return StartSitting(error);
}

// The first part runs at every start, because store, engine systems and bot belong to one sitting.
// The part after the sitting check runs once, so reports, customer log and offer counts cover the
// whole run.
bool SimRunner::InstallHost(std::string& error) {
    engine::Engine& e = engine::Engine::Get();
    // The file stays open across sittings; only the store behind the wrapper is new.
    if (stateLog_) {
        stateLog_->Attach(*started_.store);
    } else if (!options_.stateLog.empty()) {
        stateLog_ = std::make_unique<StateLog>();
        if (!stateLog_->Open(options_.stateLog, *started_.store, error)) return false;
    }
    // frames_ counts finished frames, so the frame now starting is one more, and the first is
    // logged as 1.
    if (stateLog_) {
        // The engine's system order puts it first in the frame and just before the store's commit.
        e.AddSystem(engine::Phase::FrameStart, "state log", [this] { stateLog_->FrameStart(frames_ + 1); });
        e.AddSystem(engine::Phase::FrameEnd, "state log", [this] { stateLog_->BeforeCommit(); });
    }
    // A new start's bot knows nothing of the last one's scene.
    if (options_.bot) bot_ = std::make_unique<Autoplayer>();
    // What the run records and how it answers offers goes on through the sittings.
    if (sitting_ > 0) return true;
    // The bot must get past the offers that pause play, so it declines unless told otherwise.
    std::string offers = !options_.offers.empty() ? options_.offers : options_.bot ? "decline" : "ignore";
    // The result document is built from the report's data, so --result alone also creates a
    // report.
    if (!options_.reportFile.empty() || !options_.reportCsv.empty() || !options_.resultFile.empty()) {
        report_ = std::make_unique<EconomyReport>();
        report_->SetRunSettings(RunSettings(offers));
    }
    if (!options_.customerLog.empty()) {
        customerLog_ = std::make_unique<CustomerLog>();
        if (!customerLog_->Open(options_.customerLog, error)) return false;
    }
    // A share takes precedence over a named mode and draws from the run's seed, so a repeated run
    // can make the same choices.
    if (options_.offerShare) {
        offers_.emplace(*options_.offerShare, options_.seed);
    } else if (auto mode = OfferPolicy::Parse(offers);
               mode && (*mode != OfferPolicy::Mode::Ignore || !options_.resultFile.empty())) {
        // Left alone, the offers are still counted for the result.
        offers_.emplace(*mode);
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> SimRunner::RunSettings(const std::string& offers) const {
    const SimOptions& o = options_;
    std::ostringstream length, dt;
    // Seconds are worked back from the rounded frame count, so the table shows what is really run:
    // 1.01 s at a delta of 0.25 is 4 frames and reads 1 s.
    if (o.frames)
        length << *o.frames << " frames";
    else
        length << static_cast<double>(FramesWanted()) * o.dt << " s of game time";
    dt << o.dt << " s";
    std::vector<std::pair<std::string, std::string>> rows = {
        {"scene", o.scene},
        {"seed", std::to_string(o.seed)},
        {"length", length.str()},
        {"frame delta", dt.str()},
        {"player", o.bot                  ? "the autoplayer"
                   : !o.inputFile.empty() ? "the script " + o.inputFile
                                          : "nobody"},
        {"offers", offers},
    };
    // The rest of what the command line set that shapes the run, as given (not the outputs).
    static const std::set<std::string> leftOut = {"--scene",      "--seed",   "--seconds",    "--frames",
                                                  "--dt",         "--bot",    "--input",      "--offers",
                                                  "--quiet",      "--report", "--report-csv", "--log",
                                                  "--dump-scene", "--events", "--state-log",  "--result"};
    // Flags already covered by the rows above and most output files are left out; a flag with an
    // empty value is shown as on.
    for (const auto& [flag, value] : o.given)
        if (!leftOut.contains(flag)) rows.emplace_back(flag, value.empty() ? "on" : value);
    return rows;
}

// Input, offers and bot act before the tick so that the frame sees what they did. The logs and the
// report follow it, because they record the finished frame.
void SimRunner::Step() {
    auto begin = std::chrono::steady_clock::now();
    // Input for the coming frame, whose real clock (the run's, across sittings) will read this
    // much.
    double frameTime = RunClock() + options_.dt;
    if (input_) input_->BeforeFrame(frameTime);
    if (offers_) offers_->BeforeFrame(frameTime);
    if (bot_) bot_->BeforeFrame(frameTime, offers());
    // The run goes faster than the real clock, so an HTTP answer (the revenue server, a remote
    // configuration URL) would land on whichever frame happened to be running: the frame waits
    // for it instead, and the same run stays the same however busy the machine is.
    if (!engine::HttpClient::Shared().AwaitTransfers(kHttpWaitSeconds) && !httpWarned_) {
        // The warning comes once, but later frames still wait, since AwaitTransfers stands before
        // this flag in the condition.
        httpWarned_ = true;
        engine::Log::Warning("mansion-sim: HTTP exchanges still running after " +
                             std::to_string(static_cast<int>(kHttpWaitSeconds)) +
                             " s; from here on the run may not repeat exactly");
    }
    engine::Engine::Get().Tick(options_.dt);
    // Wall time covers the input, the HTTP wait and the tick, but not the logging and reporting
    // below.
    wall_ += std::chrono::steady_clock::now() - begin;
    ++frames_;
    if (stateLog_) stateLog_->AfterCommit();
    if (report_) report_->Tick();
    if (customerLog_) customerLog_->AfterFrame();
}

bool SimRunner::Run(std::string& error, const std::function<void(double)>& progress) {
    const std::uint64_t wanted = FramesWanted();
    // 36000 frames give a step of 180, so 200 progress calls. The minimum of 1 keeps the remainder
    // below from dividing by zero in runs under 200 frames.
    const std::uint64_t every = std::max<std::uint64_t>(1, wanted / 200);
    const std::vector<std::uint64_t> ends = SittingEnds();
    for (std::uint64_t i = 0; i < wanted; ++i) {
        const auto next = static_cast<std::size_t>(sitting_);
        // The sitting number is also the index of the next end. With ends 600 and 1800, frames 0
        // to 599 belong to the first sitting and the relaunch comes before frame 600. Past the
        // last end nothing more is due.
        if (next < ends.size() && i >= ends[next]) {
            // Two or more values are indexed by break, so the list must then hold one for every
            // break.
            const double away = options_.away.empty()       ? 0
                                : options_.away.size() == 1 ? options_.away[0]
                                                            : options_.away[next];
            if (!Relaunch(away, error)) return false;
        }
        Step();
        if (progress && i % every == 0) progress(static_cast<double>(i) / static_cast<double>(wanted));
    }
    if (progress) progress(1.0);
    return true;
}

// The dump needs no report and goes first. The report exists when any of its three outputs was
// asked for, and its own Finish has to run before they are written.
bool SimRunner::Finish(std::string& error) {
    if (!WriteDump(error)) return false;
    if (!report_) return true;
    report_->Finish();
    if (!options_.reportFile.empty() && !report_->Write(options_.reportFile, error)) return false;
    if (!options_.reportCsv.empty() && !report_->WriteCsv(options_.reportCsv, error)) return false;
    if (options_.resultFile.empty()) return true;
    RunOutcome outcome;
    outcome.seed = options_.seed;
    outcome.args = options_.args;
    // Only borrowed: report_ keeps ownership and outlives the outcome.
    outcome.report = report_.get();
    outcome.sittings = Sittings();
    if (offers_) outcome.offers = offers_->stats();
    return WriteResult(options_.resultFile, ResultJson(outcome), error);
}

bool SimRunner::WriteDump(std::string& error) const {
    if (options_.dumpScene.empty()) return true;
    std::ofstream out(options_.dumpScene);
    if (out) out << engine::SceneDump::Dump().dump(2) << "\n";
    // Closing flushes the buffer, so a full disk that shows only at the last write is still caught
    // by the test below, which also covers a failed open.
    if (out) out.close();
    if (!out) {
        error = "--dump-scene: writing " + options_.dumpScene + " failed";
        return false;
    }
    return true;
}

// Objects, components and player are those of the current sitting, while times, bot and store
// figures cover the run.
void SimRunner::PrintSummary(std::ostream& out) const {
    double wall = std::chrono::duration<double>(wall_).count();
    double game = GameSeconds();
    std::size_t objects = 0, components = 0;
    for (const auto& o : engine::Engine::Get().Objects()) {
        ++objects;
        components += o->components().size();
    }
    out << "mansion-sim: scene " << options_.scene << ", seed " << options_.seed << "\n"
        << std::fixed << std::setprecision(1) << "  " << frames_ << " frames, " << game
        << " s of game time in " << std::setprecision(3) << wall << " s of wall time";
    if (wall > 0) out << " (" << std::setprecision(0) << game / wall << "x real time)";
    out << "\n  " << objects << " objects, " << components
        << " components; log: " << engine::Log::Count(engine::LogType::Warning) << " warnings, "
        << engine::Log::Count(engine::LogType::Error) + engine::Log::Count(engine::LogType::Exception)
        << " errors\n";
    if (::game::PlayerController* player = ::game::PlayerController::Instance.get())
        out << "  player: cash " << player->Money() << ", income " << player->Revenue() << "/min\n";
    if (sitting_ > 0) out << "  sittings: " << Sittings() << "\n";
    if (bot_)
        out << "  bot: " << botBefore_.levelsPaid + bot_->stats().levelsPaid << " levels and purchases paid, "
            << botBefore_.pickups + bot_->stats().pickups << " cash items picked up, "
            << botBefore_.levelsFinished + bot_->stats().levelsFinished << " levels finished\n";
    if (offers()) {
        const OfferPolicy::Stats& s = offers_->stats();
        out << "  offers: " << s.accepted << " videos asked for, " << s.declined << " declined, "
            << s.continued << " continued, " << s.flyingTapped << " flying rewards tapped, " << s.closed
            << " small popups closed\n";
    }
    // The store is gone if a relaunch failed, and a run without game time would divide by zero.
    if (started_.store && game > 0) {
        // What a player's disk pays for the saved game.
        engine::SqlitePreferenceStore::WriteStats w = started_.store->Written();
        // Adds to a local copy, not to the store's own counters. For 120 commits and 61440 bytes
        // in 600 s this prints 60.0 KiB, 0.2 commits and 102.4 bytes a second.
        w.commits += commitsBefore_;
        w.logBytes += logBytesBefore_;
        out << "  store: " << w.commits << " commits, " << std::setprecision(1) << w.logBytes / 1024.0
            << " KiB of log (" << w.commits / game << " commits, " << w.logBytes / game
            << " bytes a game second)\n";
    }
    if (input_)
        out << "  input: " << input_->played() << " of " << input_->entries().size() << " entries played\n";
}

}  // namespace sim
