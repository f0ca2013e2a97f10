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
    // Runs the frames the options ask for; `progress` (0..1) is called now and then.
    void Run(const std::function<void(double)>& progress = nullptr);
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

    host::StartedGame started_;
    std::optional<ScriptedInput> input_;
    std::unique_ptr<Autoplayer> bot_;
    std::unique_ptr<EconomyReport> report_;
    std::unique_ptr<StateLog> stateLog_;
    std::unique_ptr<CustomerLog> customerLog_;
    std::optional<OfferPolicy> offers_;  // none: nobody answers the offers
    std::uint64_t frames_ = 0;
    std::chrono::steady_clock::duration wall_{};
    // Longer than any request's own timeout: only a stuck exchange runs into it.
    static constexpr double kHttpWaitSeconds = 60;
    bool httpWarned_ = false;
};

}  // namespace sim
