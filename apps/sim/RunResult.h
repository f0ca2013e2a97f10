#pragma once
// The outcome of one player's run (--result), for a sweep over many players: cash, income and
// level every minute of game time, each layout's start, finish, purchases and longest wait,
// how the offers went, and the run's own words, so an outlier can be replayed alone.
//
//     {"format": 1, "seed": 7, "seconds": 3600.0, "args": [...],
//      "samples": [{"t": 0.0, "cash": 0, "income": 120, "level": 0, "layout": "Parlour"}, ...],
//      "layouts": [{"level": 0, "layout": "Parlour", "started": 0.0, "finished": 812.5,
//                   "purchases": 49, "longestWait": 73.2, "longestWaitObject": "..."}, ...],
//      "offers": {"shown": 12, "accepted": 4, "declined": 8, "continued": 0,
//                 "flyingShown": 3, "flyingTapped": 2},
//      "sittings": 1, "final": {"cash": 123, "income": 4766, "level": 2}}
//
// Times are game seconds from the start of the run, across sittings; "level" is the stored
// level number (levels completed so far); "finished" is null for a layout the run left
// unfinished.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EconomyReport.h"
#include "OfferPolicy.h"

namespace sim {

struct RunOutcome {
    std::uint64_t seed = 0;
    std::vector<std::string> args;
    int sittings = 1;
    const EconomyReport* report = nullptr;  // finished
    OfferPolicy::Stats offers;              // all zero when nobody answered them
};

inline constexpr int kResultFormat = 1;
inline constexpr double kResultSampleSeconds = 60;  // [seconds of game time] between two samples

nlohmann::ordered_json ResultJson(const RunOutcome& outcome);

// Written beside the file and renamed over it, so a run killed while writing leaves no half
// document (and an earlier one whole).
bool WriteResult(const std::string& path, const nlohmann::ordered_json& result, std::string& error);

}  // namespace sim
