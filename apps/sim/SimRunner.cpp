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
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "player/PlayerController.h"

namespace sim {

SimRunner::SimRunner(SimOptions options) : options_(std::move(options)) {}

SimRunner::~SimRunner() {
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::SetStore(nullptr);
    if (started_.store) started_.store->Close();
    engine::Log::SetFile("");
    engine::Log::SetStderrMinimum(engine::LogType::Info);
}

std::uint64_t SimRunner::FramesWanted() const {
    if (options_.frames) return *options_.frames;
    double seconds = options_.seconds.value_or(kDefaultSeconds);
    return static_cast<std::uint64_t>(std::llround(seconds / options_.dt));
}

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
    std::string store = o.prefsPath.empty() ? engine::DefaultPreferencePath() : o.prefsPath;
    return host::CheckWritableStore("--prefs", store, error) && host::CheckScene("--scene", o.scene, error);
}

bool SimRunner::Start(std::string& error) {
    host::GameOptions game;
    game.scene = options_.scene;
    game.contentDir = options_.contentDir;
    game.prefsPath = options_.prefsPath;
    game.logFile = options_.logFile;
    game.seed = options_.seed;
    game.platform.userDataFolder = options_.userDataFolder;
    game.adnet = options_.adnet;
    game.revenueUrl = options_.revenueUrl;
    // The publisher layer's outside world; its native analytics plugin writes every call it
    // receives to the events file.
    game.sdk.eventsFile = options_.eventsFile;
    game.sdk.remoteConfig = options_.remoteConfig;
    game.sdk.attribution = options_.attribution;
    game.sdk.consent = options_.consent;
    game.checkHost = [this](std::string& why) { return CheckPaths(why); };
    game.prepareHost = [this](host::GameOptions&, std::string& why) {
        // --quiet leaves the terminal to what needs a look.
        engine::Log::SetStderrMinimum(options_.quiet ? engine::LogType::Warning : engine::LogType::Info);
        if (options_.inputFile.empty()) return true;
        input_ = ScriptedInput::Load(options_.inputFile, why);
        return input_.has_value();
    };
    game.installHost = [this](std::string& why) { return InstallHost(why); };
    return host::StartGame(std::move(game), started_, error);
}

bool SimRunner::InstallHost(std::string& error) {
    engine::Engine& e = engine::Engine::Get();
    if (!options_.stateLog.empty()) {
        stateLog_ = std::make_unique<StateLog>();
        if (!stateLog_->Open(options_.stateLog, *started_.store, error)) return false;
        // The engine's system order puts it first in the frame and just before the store's commit.
        e.AddSystem(engine::Phase::FrameStart, "state log", [this] { stateLog_->FrameStart(frames_ + 1); });
        e.AddSystem(engine::Phase::FrameEnd, "state log", [this] { stateLog_->BeforeCommit(); });
    }
    if (options_.bot) bot_ = std::make_unique<Autoplayer>();
    // The bot must get past the offers that pause play, so it declines unless told otherwise.
    std::string offers = !options_.offers.empty() ? options_.offers : options_.bot ? "decline" : "ignore";
    if (!options_.reportFile.empty() || !options_.reportCsv.empty() || !options_.resultFile.empty()) {
        report_ = std::make_unique<EconomyReport>();
        report_->SetRunSettings(RunSettings(offers));
    }
    if (!options_.customerLog.empty()) {
        customerLog_ = std::make_unique<CustomerLog>();
        if (!customerLog_->Open(options_.customerLog, error)) return false;
    }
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
    if (o.frames)
        length << *o.frames << " frames";
    else
        length << o.seconds.value_or(kDefaultSeconds) << " s of game time";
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
    for (const auto& [flag, value] : o.given)
        if (!leftOut.contains(flag)) rows.emplace_back(flag, value.empty() ? "on" : value);
    return rows;
}

void SimRunner::Step() {
    auto begin = std::chrono::steady_clock::now();
    // Input for the coming frame, whose real clock will read this much.
    double frameTime = engine::Time::unscaledTime() + options_.dt;
    if (input_) input_->BeforeFrame(frameTime);
    if (offers_) offers_->BeforeFrame(frameTime);
    if (bot_) bot_->BeforeFrame(frameTime, offers());
    // The run goes faster than the real clock, so an HTTP answer (the revenue server, a remote
    // configuration URL) would land on whichever frame happened to be running: the frame waits
    // for it instead, and the same run stays the same however busy the machine is.
    if (!engine::HttpClient::Shared().AwaitTransfers(kHttpWaitSeconds) && !httpWarned_) {
        httpWarned_ = true;
        engine::Log::Warning("mansion-sim: HTTP exchanges still running after " +
                             std::to_string(static_cast<int>(kHttpWaitSeconds)) +
                             " s; from here on the run may not repeat exactly");
    }
    engine::Engine::Get().Tick(options_.dt);
    wall_ += std::chrono::steady_clock::now() - begin;
    ++frames_;
    if (stateLog_) stateLog_->AfterCommit();
    if (report_) report_->Tick();
    if (customerLog_) customerLog_->AfterFrame();
}

void SimRunner::Run(const std::function<void(double)>& progress) {
    std::uint64_t wanted = FramesWanted();
    std::uint64_t every = std::max<std::uint64_t>(1, wanted / 200);
    for (std::uint64_t i = 0; i < wanted; ++i) {
        Step();
        if (progress && i % every == 0) progress(static_cast<double>(i) / static_cast<double>(wanted));
    }
    if (progress) progress(1.0);
}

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
    outcome.report = report_.get();
    if (offers_) outcome.offers = offers_->stats();
    return WriteResult(options_.resultFile, ResultJson(outcome), error);
}

bool SimRunner::WriteDump(std::string& error) const {
    if (options_.dumpScene.empty()) return true;
    std::ofstream out(options_.dumpScene);
    if (out) out << engine::SceneDump::Dump().dump(2) << "\n";
    if (out) out.close();
    if (!out) {
        error = "--dump-scene: writing " + options_.dumpScene + " failed";
        return false;
    }
    return true;
}

void SimRunner::PrintSummary(std::ostream& out) const {
    double wall = std::chrono::duration<double>(wall_).count();
    double game = engine::Time::time();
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
    if (bot_)
        out << "  bot: " << bot_->stats().levelsPaid << " levels and purchases paid, "
            << bot_->stats().pickups << " cash items picked up, " << bot_->stats().levelsFinished
            << " levels finished\n";
    if (offers()) {
        const OfferPolicy::Stats& s = offers_->stats();
        out << "  offers: " << s.accepted << " videos asked for, " << s.declined << " declined, "
            << s.continued << " continued, " << s.flyingTapped << " flying rewards tapped, " << s.closed
            << " small popups closed\n";
    }
    if (started_.store && game > 0) {
        // What a player's disk pays for the saved game.
        engine::SqlitePreferenceStore::WriteStats w = started_.store->Written();
        out << "  store: " << w.commits << " commits, " << std::setprecision(1) << w.logBytes / 1024.0
            << " KiB of log (" << w.commits / game << " commits, " << w.logBytes / game
            << " bytes a game second)\n";
    }
    if (input_)
        out << "  input: " << input_->played() << " of " << input_->entries().size() << " entries played\n";
}

}  // namespace sim
