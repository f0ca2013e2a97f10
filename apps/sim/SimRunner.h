#pragma once
// The headless runner: the game's frame loop on a virtual clock, as fast as it goes.
// Same seed, scene, preference store and inputs give the same run.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Autoplayer.h"
#include "CustomerLog.h"
#include "EconomyReport.h"
#include "OfferPolicy.h"
#include "RunResult.h"
#include "ScriptedInput.h"
#include "SimOptions.h"
#include "StartGame.h"
#include "StateLog.h"

namespace sim {

class SimRunner {
public:
    static constexpr double kDefaultSeconds = 600;  // [seconds of game time] without --seconds or --frames

    explicit SimRunner(SimOptions options);
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    // Content, preference store, types and the first scene. False with a one-line error.
    bool Start(std::string& error);
    void Step();
    // Runs the frames the options ask for, leaving and starting again between the sittings;
    // `progress` (0..1) is called now and then. False with a one-line error when a new start
    // failed (the run ends there).
    bool Run(std::string& error, const std::function<void(double)>& progress = nullptr);
    // The player leaves (the game goes to the background and quits, its store committed) and
    // comes back to a fresh start on the same store and data folder.
    bool Relaunch(double awaySeconds, std::string& error);
    int Sittings() const { return sitting_ + 1; }
    // [seconds] the run's game time and real clock so far, across sittings.
    double GameSeconds() const;
    double RunClock() const;
    // After the run: the scene dump, the economy report and its CSV, as asked for.
    bool Finish(std::string& error);
    bool WriteDump(std::string& error) const;
    void PrintSummary(std::ostream& out) const;

    std::uint64_t FramesRun() const { return frames_; }
    const Autoplayer* bot() const { return bot_.get(); }
    // Who answers the offers; none when they are left alone (only counted).
    const OfferPolicy* offers() const {
        return offers_ && offers_->mode() != OfferPolicy::Mode::Ignore ? &*offers_ : nullptr;
    }
    std::uint64_t FramesWanted() const;

private:
    // Every path the options name, before anything runs.
    bool CheckPaths(std::string& error) const;
    // The economy report's table of the run's settings; `offers` is how they are answered.
    std::vector<std::pair<std::string, std::string>> RunSettings(const std::string& offers) const;

    SimOptions options_;
    bool InstallHost(std::string& error);
    bool StartSitting(std::string& error);
    void Leave();
    // Frame counts at which each sitting but the last ends.
    std::vector<std::uint64_t> SittingEnds() const;

    host::StartedGame started_;
    std::optional<ScriptedInput> input_;
    std::unique_ptr<Autoplayer> bot_;
    std::unique_ptr<EconomyReport> report_;
    std::unique_ptr<StateLog> stateLog_;
    std::unique_ptr<CustomerLog> customerLog_;
    std::optional<OfferPolicy> offers_;  // none: nobody answers the offers
    std::uint64_t frames_ = 0;
    std::chrono::steady_clock::duration wall_{};
    int sitting_ = 0;
    // What the sittings before this one played: game time, real clock, the time away.
    double gameBefore_ = 0, clockBefore_ = 0, awayBefore_ = 0;
    // The device's clock when the run started; with sittings it moves on with the run and the
    // time away.
    std::chrono::system_clock::time_point deviceEpoch_ = std::chrono::system_clock::now();
    Autoplayer::Stats botBefore_;
    std::uint64_t commitsBefore_ = 0, logBytesBefore_ = 0;
    // Longer than any request's own timeout: only a stuck exchange runs into it.
    static constexpr double kHttpWaitSeconds = 60;
    bool httpWarned_ = false;
};

}  // namespace sim
