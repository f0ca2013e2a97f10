/*
 * Turns a finished economy report and the facts around it into one JSON document, then puts that
 * document on disk. Samples are thinned to about one a minute, and level events and purchases are
 * folded into one row per layout played, both in a single pass over the report's own order.
 * ResultJson only builds the value and WriteResult only stores one, so a caller runs them in that
 * order and can inspect the document in between. The report is read through the pointer in
 * RunOutcome and is not changed.
 */
#include "RunResult.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace sim {

namespace {

using json = nlohmann::ordered_json;

// Frame times carry the float sums of the deltas; a millisecond is finer than any reader needs.
double Rounded(double seconds) {
    // Scales to milliseconds, rounds, and scales back: 812.49996 gives 812.5.
    return std::round(seconds * 1000) / 1000;
}

json SampleJson(const EconomyReport::Sample& s) {
    // The names shift on the way out: the sample's `stage` is written as "level" and its `level`
    // as "layout".
    return {{"t", Rounded(s.time)},
            {"cash", s.cash},
            {"income", s.income},
            {"level", s.stage},
            {"layout", s.level}};
}

json Samples(const EconomyReport& report) {
    // The report samples more often; every minute is each `stride`th of its samples, the first
    // at or after the minute.
    const auto stride =
        std::max<long>(1, std::lround(kResultSampleSeconds / std::max(report.interval(), 1e-9)));
    // With an interval of 10 s the stride is 60 / 10 = 6, so samples 0, 6, 12 are kept. An
    // interval above a minute still gives a stride of at least 1, since a stride of 0 would keep
    // the loop from advancing.
    json out = json::array();
    const auto& samples = report.samples();
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(stride))
        out.push_back(SampleJson(samples[i]));
    // Adds the last sample when the stride steps over it, so the list ends where the run did: 10
    // samples at stride 6 give 0, 6 and then 9, while 13 samples already end on 12. The empty test
    // comes first because size() - 1 would wrap around.
    if (!samples.empty() && (samples.size() - 1) % static_cast<std::size_t>(stride) != 0)
        out.push_back(SampleJson(samples.back()));
    return out;
}

struct Layout {
    std::int32_t stage = 0;
    std::string name;
    double started = 0;
    double finished = -1;  // -1: not finished
    int purchases = 0;
    double longestWait = 0;
    std::string longestWaitObject;
};

std::vector<Layout> Layouts(const EconomyReport& report) {
    // Depends on level events being in time order, since both branches look no further than the
    // newest row.
    std::vector<Layout> layouts;
    for (const EconomyReport::LevelEvent& e : report.levels()) {
        if (e.completed) {
            // A completion closes the newest row if it is still open; with no open row it is
            // dropped.
            if (!layouts.empty() && layouts.back().finished < 0) layouts.back().finished = e.time;
            continue;
        }
        // A relaunch starts the level it left again: still the same level played.
        if (!layouts.empty() && layouts.back().stage == e.stage && layouts.back().finished < 0) continue;
        Layout layout;
        layout.stage = e.stage;
        layout.name = e.level;
        layout.started = e.time;
        layouts.push_back(std::move(layout));
    }
    for (const EconomyReport::Purchase& p : report.purchases()) {
        // Searching from the newest row matters when a stage was started twice: with starts at 0
        // and 900, a purchase at 950 belongs to the second and one at 500 to the first.
        auto it = std::find_if(layouts.rbegin(), layouts.rend(), [&p](const Layout& l) {
            return l.stage == p.stage && l.started <= p.boughtAt;
        });
        // A purchase made before any start of its stage is counted nowhere.
        if (it == layouts.rend()) continue;
        ++it->purchases;
        // The strict comparison keeps the earlier object on a tie, and a wait of 0 leaves the name
        // empty.
        if (p.HasWait() && p.Wait() > it->longestWait) {
            it->longestWait = p.Wait();
            it->longestWaitObject = p.object;
        }
    }
    return layouts;
}

}  // namespace

json ResultJson(const RunOutcome& outcome) {
    // The caller must have set `report`; it is dereferenced without a test.
    const EconomyReport& report = *outcome.report;
    json layouts = json::array();
    for (const Layout& l : Layouts(report))
        layouts.push_back({{"level", l.stage},
                           {"layout", l.name},
                           {"started", Rounded(l.started)},
                           {"finished", l.finished >= 0 ? json(Rounded(l.finished)) : json(nullptr)},
                           {"purchases", l.purchases},
                           {"longestWait", Rounded(l.longestWait)},
                           {"longestWaitObject", l.longestWaitObject}});
    const OfferPolicy::Stats& o = outcome.offers;
    // A report without samples falls back to a default Sample, so "seconds" and "final" are still
    // written.
    const EconomyReport::Sample end =
        report.samples().empty() ? EconomyReport::Sample{} : report.samples().back();
    // In the documented order, for a reader by eye.
    json result = json::object();
    result["format"] = kResultFormat;
    result["seed"] = outcome.seed;
    result["seconds"] = Rounded(end.time);
    result["args"] = outcome.args;
    result["samples"] = Samples(report);
    result["layouts"] = std::move(layouts);
    result["offers"] = {
        {"shown", o.shown},         {"accepted", o.accepted},       {"declined", o.declined},
        {"continued", o.continued}, {"flyingShown", o.flyingShown}, {"flyingTapped", o.flyingTapped}};
    result["sittings"] = outcome.sittings;
    result["final"] = {{"cash", end.cash}, {"income", end.income}, {"level", end.stage}};
    return result;
}

bool WriteResult(const std::string& path, const json& result, std::string& error) {
    namespace fs = std::filesystem;
    // The same folder as the target, so the rename does not have to cross file systems.
    const std::string temporary = path + ".part";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << result.dump(1) << '\n';
        // Flushing here brings out a failed open or a full disk while the old file at `path` is
        // still untouched.
        if (!out.flush()) {
            error = "--result: cannot write " + temporary;
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    // The error_code overload reports a failure through `ec` instead of throwing.
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "--result: cannot replace " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace sim
