// The sweep's page: the variants side by side on paired players.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "ReportHtml.h"
#include "SweepResults.h"

namespace sim {

namespace {

using html::Escape;
using html::Num;

// Infinity, unlike a large number, sorts after every real time and can be told apart with
// std::isinf once a median lands on it.
constexpr double kNever = std::numeric_limits<double>::infinity();  // did not finish in the run
constexpr int kResamples = 2000;
constexpr std::uint64_t kBootstrapSeed = 0x5eed2023;
constexpr const char* kColours[] = {"#1f5fa8", "#c8102e", "#2a9d4a", "#8a4fbf", "#d9822b", "#6b6b6b"};

// The six colours repeat from the seventh variant on: index 6 gets the colour of index 0.
const char* Colour(std::size_t variant) {
    return kColours[variant % std::size(kColours)];
}

// The value at share `p` of the sorted `v` (linear between neighbours). Not finishing sorts
// after every finish, so a percentile that falls among them is itself "not finished".
double Quantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return std::nan("");
    // The rank counts from 0 to size - 1, so four values at p 0.5 give 1.5, halfway between the
    // second and third, and five values give exactly 2, the third.
    const double h = (static_cast<double>(sorted.size()) - 1) * p;
    const auto lo = static_cast<std::size_t>(std::floor(h));
    const double frac = h - static_cast<double>(lo);
    // A whole rank returns its value untouched. The test also prevents reading past the last
    // element and multiplying a zero fraction by an infinite gap, which would give NaN.
    if (lo + 1 >= sorted.size() || frac == 0) return sorted[lo];
    // There is no midpoint between a finish and a non-finish, and with both neighbours infinite
    // the subtraction below would be NaN. The times 60, 90, never, never have rank 1.5 at the
    // median and so read as never.
    if (std::isinf(sorted[lo + 1])) return kNever;
    return sorted[lo] + frac * (sorted[lo + 1] - sorted[lo]);
}

// Works on its own copy, since Quantile needs sorted input; the caller's list keeps its order.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return Quantile(v, 0.5);
}

// NaN, the quantile of an empty list, becomes a dash. kNever is not handled here, so a time that
// may be unfinished goes through FinishCell or an isinf test first.
std::string Minutes(double seconds) {
    if (std::isnan(seconds)) return "&mdash;";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", seconds / 60);
    return buffer;
}

// "the Parlour" in the middle of a sentence.
std::string InSentence(const std::string& layout) {
    if (layout.rfind("The ", 0) == 0) return "the " + layout.substr(4);
    return layout;
}

// One SplitMix64 step: the state advances by a fixed amount and a mixed copy of it is returned.
// Unsigned 64-bit arithmetic wraps by definition, so the same starting state yields the same draws
// on every platform.
std::uint64_t Next(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// One layout the players reached: level number and name.
struct LayoutKey {
    // The tables print this plus one, so level 0 shows as #1.
    int level;
    std::string name;
    bool operator<(const LayoutKey& o) const { return level < o.level; }
};

// Groups the outcomes for the page without copying them. It keeps a reference to the manifest and
// pointers into the outcomes list, so both must outlive it and the list must not grow or move
// meanwhile.
struct Sweep {
    const SweepManifest& manifest;
    // by variant: the players with a result, in player order
    std::vector<std::vector<const PlayerOutcome*>> players;
    std::vector<const PlayerOutcome*> failed;
    std::vector<LayoutKey> layouts;

    // Each outcome's variant indexes players directly, so it must be below the number of variants
    // in the manifest. The order of the outcomes carries over into each variant's list.
    Sweep(const SweepManifest& m, const std::vector<PlayerOutcome>& outcomes)
        : manifest(m), players(m.variants.size()) {
        // Keyed by level, so the layouts come out in ascending level whichever player is read
        // first. emplace keeps the first name met for a level and ignores later ones.
        std::map<int, std::string> seen;
        for (const PlayerOutcome& p : outcomes) {
            if (!p.ok) {
                failed.push_back(&p);
                continue;
            }
            players[p.variant].push_back(&p);
            for (const auto& l : p.layouts) seen.emplace(l.level, l.layout);
        }
        for (const auto& [level, name] : seen) layouts.push_back({level, name});
    }

    // [seconds of game time] when the player finished the layout; kNever when it did not.
    static double Finished(const PlayerOutcome& p, int level) {
        // An entry without a finish time falls through to kNever, just as a layout with no entry
        // does.
        for (const auto& l : p.layouts)
            if (l.level == level && l.finished) return *l.finished;
        return kNever;
    }
    // One time for each player with a result, the unfinished ones included, sorted as Quantile
    // requires with kNever at the end. The length therefore equals the variant's player count.
    std::vector<double> FinishTimes(std::size_t variant, int level) const {
        std::vector<double> v;
        for (const PlayerOutcome* p : players[variant]) v.push_back(Finished(*p, level));
        std::sort(v.begin(), v.end());
        return v;
    }
};

struct Band {
    double minutes, p10, p50, p90;
};

// p10, p50 and p90 of a sampled value at each sample time of a variant's players.
std::vector<Band> Bands(const std::vector<const PlayerOutcome*>& players,
                        double PlayerOutcome::Sample::*value, bool level) {
    // Whole milliseconds as keys make equal times from different players fall together, which
    // comparing doubles could miss. The map also yields the points in time order, as the chart's
    // lines need.
    std::map<long long, std::vector<double>> at;  // [milliseconds] -> values
    for (const PlayerOutcome* p : players) {
        // A player's value at each point of the minute grid (a sample a frame off the minute,
        // as after a relaunch, counts for that minute) and at the end; the last sample wins.
        std::map<long long, double> mine;
        for (const auto& s : p->samples) {
            // A sample at 119.7 s rounds to minute 2, is 0.3 s off it and gets key 120000; one at
            // 130 s is 10 s off and keeps its own key, 130000.
            const double minute = std::round(s.t / 60);
            const long long key =
                std::fabs(s.t - minute * 60) < 0.5 ? std::llround(minute * 60000) : std::llround(s.t * 1000);
            mine[key] = level ? static_cast<double>(s.level) : s.*value;
        }
        for (const auto& [key, v] : mine) at[key].push_back(v);
    }
    std::vector<Band> bands;
    for (auto& [ms, values] : at) {
        std::sort(values.begin(), values.end());
        bands.push_back({static_cast<double>(ms) / 60000, Quantile(values, 0.1), Quantile(values, 0.5),
                         Quantile(values, 0.9)});
    }
    return bands;
}

// Draws one SVG chart. names and bands are both indexed by variant, and that index also picks the
// colour, so the legend fits the curves only if the two lists keep the same order. allowLog
// permits a logarithmic axis, and the title says so when the returned axis is one.
std::string BandChart(const std::string& title, const std::vector<std::string>& names,
                      const std::vector<std::vector<Band>>& bands, double endMinutes, bool allowLog) {
    constexpr double W = 960, left = 78, right = 20, bottom = 42, plotH = 250, top = 48;
    const double H = top + plotH + bottom;
    html::Axis minutes;
    minutes.hi = std::max(endMinutes, 1.0);
    minutes.start = left;
    minutes.length = W - left - right;
    // Starting at 1 keeps the range above zero when all values are 0. p90 is the highest line
    // drawn, so it alone sets the top.
    double maxV = 1;
    for (const auto& b : bands)
        for (const Band& x : b) maxV = std::max(maxV, x.p90);
    const html::Axis values = html::ValueAxis(maxV, allowLog, top, plotH);

    std::ostringstream o;
    o << "<svg viewBox=\"0 0 " << W << " " << Num(H) << "\" width=\"100%\" role=\"img\" aria-label=\""
      << Escape(title) << "\">\n<text x=\"" << left << "\" y=\"18\" class=\"title\">" << Escape(title)
      << (values.log ? " (logarithmic)" : "") << "</text>\n";
    double x = left;
    for (std::size_t v = 0; v < names.size(); ++v) {
        o << "<rect x=\"" << Num(x) << "\" y=\"28\" width=\"14\" height=\"10\" fill=\"" << Colour(v)
          << "\" fill-opacity=\"0.3\" stroke=\"" << Colour(v) << "\"/><text x=\"" << Num(x + 18)
          << "\" y=\"37\" class=\"axis\">" << Escape(names[v]) << "</text>\n";
        // Text cannot be measured here, so its width is estimated at 6.5 units a byte, plus 30 for
        // the swatch and gap: an 8-letter name moves the next entry by 82.
        x += 30 + static_cast<double>(names[v].size()) * 6.5;
    }
    o << "<text x=\"" << Num(W - right)
      << "\" y=\"37\" class=\"axis\" text-anchor=\"end\">line: median; "
         "band: p10 to p90</text>\n";
    o << html::TimeChartGrid(values, minutes, left, right, W, H, bottom);
    for (std::size_t v = 0; v < bands.size(); ++v) {
        if (bands[v].empty()) continue;
        // The outline runs forward along p90 and then back along p10, so the polygon closes around
        // the band. Running forward twice would make it cross itself.
        o << "<polygon fill=\"" << Colour(v) << "\" fill-opacity=\"0.15\" stroke=\"none\" points=\"";
        for (const Band& b : bands[v]) o << Num(minutes.At(b.minutes)) << "," << Num(values.At(b.p90)) << " ";
        for (auto it = bands[v].rbegin(); it != bands[v].rend(); ++it)
            o << Num(minutes.At(it->minutes)) << "," << Num(values.At(it->p10)) << " ";
        o << "\"/>\n<polyline fill=\"none\" stroke=\"" << Colour(v) << "\" stroke-width=\"2\" points=\"";
        for (const Band& b : bands[v]) o << Num(minutes.At(b.minutes)) << "," << Num(values.At(b.p50)) << " ";
        o << "\"/>\n";
    }
    o << "<rect x=\"" << left << "\" y=\"" << Num(top) << "\" width=\"" << Num(W - left - right)
      << "\" height=\"" << plotH << "\" class=\"frame\"/>\n</svg>\n";
    return o.str();
}

std::string FinishCell(double seconds) {
    if (std::isinf(seconds)) return "not finished";
    return Minutes(seconds);
}

// The difference of the median finish (variant minus the first variant) on the same players,
// and its 95 % interval from resampling the players; times not reached count as the run's
// length in the resamples.
struct Difference {
    // [seconds], positive when the variant finishes later. They carry meaning only when known is
    // set; otherwise they stay 0.
    double median = 0, lo = 0, hi = 0;
    bool known = false;  // both medians finished
    std::size_t pairs = 0;
};

// Pairs the players by number, takes the difference of the two medians as the estimate, then
// repeats that on random draws of the same pairs to get the interval. Sentence turns the outcome
// into words.
Difference Compare(const Sweep& sweep, std::size_t variant, int level) {
    // Looking players up by number leaves out one that has a result in only one of the two
    // variants. If player 7 failed in the base, its run in the variant is not used here.
    std::map<int, double> first;
    for (const PlayerOutcome* p : sweep.players[0]) first[p->player] = Sweep::Finished(*p, level);
    std::vector<std::pair<double, double>> pairs;
    for (const PlayerOutcome* p : sweep.players[variant])
        if (auto it = first.find(p->player); it != first.end())
            pairs.emplace_back(it->second, Sweep::Finished(*p, level));
    Difference d;
    d.pairs = pairs.size();
    if (pairs.empty()) return d;
    std::vector<double> a, b;
    for (const auto& [x, y] : pairs) {
        a.push_back(x);
        b.push_back(y);
    }
    // These medians use the uncapped times, so one that falls among the non-finishers is infinite
    // and ends the comparison; subtracting two infinities would give NaN.
    const double ma = Median(a), mb = Median(b);
    if (std::isinf(ma) || std::isinf(mb)) return d;
    d.known = true;
    d.median = mb - ma;
    // A resample can draw enough non-finishers to push its median to kNever even when both real
    // medians are finite. Capping keeps each difference finite, so the sort below does not meet a
    // NaN.
    const double cap = sweep.manifest.seconds;
    // Each pair of level and variant gets its own starting state, so an interval does not depend
    // on which comparisons ran before it.
    std::uint64_t state = kBootstrapSeed ^ (static_cast<std::uint64_t>(level) << 32) ^ variant;
    std::vector<double> diffs(kResamples);
    std::vector<double> ra(pairs.size()), rb(pairs.size());
    for (double& out : diffs) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            // One draw picks both times of a player, which keeps the pairing: a slow player weighs
            // on both medians at once. Pairs are drawn with replacement, so some appear several
            // times and others not at all.
            const auto& [x, y] = pairs[Next(state) % pairs.size()];
            ra[k] = std::min(x, cap);
            rb[k] = std::min(y, cap);
        }
        out = Median(rb) - Median(ra);
    }
    std::sort(diffs.begin(), diffs.end());
    // The ends of the middle 95 % of the sorted differences. With 2000 of them the lower rank is
    // 0.025 * 1999 = 49.975, just under the fifty-first value.
    d.lo = Quantile(diffs, 0.025);
    d.hi = Quantile(diffs, 0.975);
    return d;
}

// Puts one comparison into words: without a known difference it reports how many players did not
// finish, otherwise the size and direction of the difference with its interval.
std::string Sentence(const Sweep& sweep, std::size_t variant, const LayoutKey& layout, const Difference& d) {
    const std::string& name = sweep.manifest.variants[variant].name;
    const std::string& base = sweep.manifest.variants[0].name;
    const std::string where = InSentence(layout.name);
    std::ostringstream o;
    if (!d.known) {
        const auto unfinished = [&](std::size_t v) {
            const auto times = sweep.FinishTimes(v, layout.level);
            return std::count_if(times.begin(), times.end(), [](double t) { return std::isinf(t); });
        };
        const bool inVariant = std::isinf(Quantile(sweep.FinishTimes(variant, layout.level), 0.5));
        const bool inBase = std::isinf(Quantile(sweep.FinishTimes(0, layout.level), 0.5));
        o << "The median player does not finish " << Escape(where) << " within "
          << Minutes(sweep.manifest.seconds) << " min in "
          << (inVariant && inBase ? "either variant"
              : inVariant         ? name
                                  : base)
          << " (" << Escape(name) << ": " << unfinished(variant) << " of " << sweep.players[variant].size()
          << " do not; " << Escape(base) << ": " << unfinished(0) << " of " << sweep.players[0].size()
          << "), so the medians cannot be compared.";
        return o.str();
    }
    char buffer[160];
    const double m = std::fabs(d.median) / 60;
    // The interval in the direction of the sentence: "later" reads the differences as they are.
    const bool later = d.median >= 0;
    // When the variant is earlier the interval is negated and its ends swap, so the lower bound
    // still comes first. A median of -120 s with an interval from -300 to 60 s reads as 2.0 min
    // earlier, from -1.0 to 5.0.
    const double lo = (later ? d.lo : -d.hi) / 60, hi = (later ? d.hi : -d.lo) / 60;
    auto signed1 = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%s%.1f", v < 0 ? "\u2212" : "", std::fabs(v));
        return std::string(b);
    };
    // Under 0.05 min, which is 3 seconds, the difference would print as 0.0, so the sentence calls
    // the medians the same instead of naming a direction.
    if (m < 0.05)
        std::snprintf(buffer, sizeof buffer, " finishes %s at the same median time as %s", where.c_str(),
                      base.c_str());
    else
        std::snprintf(buffer, sizeof buffer, " finishes %s %.1f min %s", where.c_str(), m,
                      later ? "later" : "earlier");
    o << Escape(name) << Escape(buffer) << " (95 % CI " << signed1(lo) << "\u2013" << signed1(hi) << " min)";
    // Tests the interval in its original direction, and adds nothing when the sentence already
    // calls the medians the same.
    if (d.lo <= 0 && d.hi >= 0 && m >= 0.05) o << "; the interval includes no difference";
    o << ".";
    return o.str();
}

std::string Percent(double share) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f %%", share * 100);
    return buffer;
}

std::string Command(const PlayerOutcome& p) {
    std::string line = "mansion-sim";
    for (const std::string& a : p.args) line += " " + ShellQuote(a);
    return line;
}

}  // namespace

// Builds the whole page in memory and returns it; writing it is the caller's task. The figures
// come from the grouped players, while failed ones appear only in the closing list. The first
// variant is the base that the others are measured against.
std::string SweepReportHtml(const SweepManifest& manifest, const std::vector<PlayerOutcome>& outcomes) {
    const Sweep sweep(manifest, outcomes);
    const std::size_t nv = manifest.variants.size();
    std::vector<std::string> names;
    for (const auto& v : manifest.variants) names.push_back(v.name);
    std::ostringstream o;
    o << html::PageHead(
        "Mansion economy sweep",
        "pre{font-size:12px;background:#f6f6f6;padding:6px;white-space:pre-wrap;word-break:break-all}"
        "p.finding{font-size:15px;margin:6px 0}");
    o << "<h1>Economy sweep</h1>\n<p class=\"headline\">" << manifest.players << " players per variant, "
      << Minutes(manifest.seconds) << " min of game time each, seeds " << manifest.seedBase << " to "
      << manifest.seedBase + static_cast<std::uint64_t>(manifest.players) - 1
      << ". Player i has the same seed and play style in every variant, so the variants are compared on the "
         "same "
         "players.</p>\n";
    o << "<table><tr><th>Variant</th><th>Configuration</th><th class=\"n\">Players with a result</th></tr>\n";
    for (std::size_t v = 0; v < nv; ++v)
        o << "<tr><td style=\"color:" << Colour(v) << "\">" << Escape(names[v]) << "</td><td>"
          << Escape(manifest.variants[v].hash) << "</td><td class=\"n\">" << sweep.players[v].size()
          << "</td></tr>\n";
    o << "</table>\n";

    // The findings first: what a designer came for.
    if (nv > 1) {
        o << "<h2>Against " << Escape(names[0]) << "</h2>\n";
        for (const LayoutKey& l : sweep.layouts)
            for (std::size_t v = 1; v < nv; ++v)
                o << "<p class=\"finding\">" << Sentence(sweep, v, l, Compare(sweep, v, l.level)) << "</p>\n";
        o << "<p class=\"note\">The difference of the median game time at which the players finish each "
             "layout, "
             "the variant's minus "
          << Escape(names[0]) << "'s, with a 95 % interval from " << kResamples
          << " resamples of the players (paired: a player is drawn with both its runs; a fixed seed, so the "
             "same "
             "results give the same page). A time not reached in a resample counts as the run's "
             "length.</p>\n";
    }

    o << "<h2>Over time</h2>\n";
    const double endMinutes = manifest.seconds / 60;
    // Cash and income may use a logarithmic axis only in runs longer than 30 minutes; at exactly
    // 30 they stay linear.
    const bool longRun = manifest.seconds > 30 * 60;
    const std::pair<const char*, double PlayerOutcome::Sample::*> series[] = {
        {"Cash", &PlayerOutcome::Sample::cash}, {"Income per minute", &PlayerOutcome::Sample::income}};
    for (const auto& [title, member] : series) {
        std::vector<std::vector<Band>> bands;
        for (std::size_t v = 0; v < nv; ++v) bands.push_back(Bands(sweep.players[v], member, false));
        o << BandChart(title, names, bands, endMinutes, longRun);
    }
    {
        std::vector<std::vector<Band>> bands;
        // Level is an int and cannot be reached through a pointer to a double member, so null is
        // passed and the flag selects it.
        for (std::size_t v = 0; v < nv; ++v) bands.push_back(Bands(sweep.players[v], nullptr, true));
        o << BandChart("Layouts completed", names, bands, endMinutes, false);
    }

    o << "<h2>Time to finish each layout</h2>\n<table><tr><th>Layout</th><th>Variant</th><th class=\"n\">p10 "
         "[min]</th><th class=\"n\">p50 [min]</th><th class=\"n\">p90 [min]</th><th class=\"n\">Not "
         "finished</th></tr>\n";
    for (const LayoutKey& l : sweep.layouts)
        for (std::size_t v = 0; v < nv; ++v) {
            const auto times = sweep.FinishTimes(v, l.level);
            const auto unfinished =
                std::count_if(times.begin(), times.end(), [](double t) { return std::isinf(t); });
            o << "<tr><td>" << (v == 0 ? "#" + std::to_string(l.level + 1) + " " + Escape(l.name) : "")
              << "</td><td>" << Escape(names[v]) << "</td><td class=\"n\">"
              << FinishCell(Quantile(times, 0.1)) << "</td><td class=\"n\">"
              << FinishCell(Quantile(times, 0.5)) << "</td><td class=\"n\">"
              << FinishCell(Quantile(times, 0.9)) << "</td><td class=\"n\">" << unfinished << " of "
              << times.size() << "</td></tr>\n";
        }
    o << "</table>\n<p class=\"note\">Game time since the player's first start at which the layout was "
         "finished. "
         "Players who did not finish it within the run count as later than every finish (not dropped), so a "
         "percentile among them reads \"not finished\".</p>\n";

    o << "<h2>Longest waits before a purchase</h2>\n<table><tr><th>Layout</th><th>Variant</th><th "
         "class=\"n\">p50 [min]</th><th class=\"n\">p90 [min]</th><th>Most often behind the longest "
         "wait</th></tr>\n";
    for (const LayoutKey& l : sweep.layouts)
        for (std::size_t v = 0; v < nv; ++v) {
            std::vector<double> waits;
            std::map<std::string, int> objects;
            for (const PlayerOutcome* p : sweep.players[v])
                for (const auto& x : p->layouts)
                    // No object: nothing was bought in the layout after a wait.
                    if (x.level == l.level && x.longestWait && !x.longestWaitObject.empty()) {
                        waits.push_back(*x.longestWait);
                        ++objects[x.longestWaitObject];
                    }
            std::sort(waits.begin(), waits.end());
            // Negated counts make the plain ascending sort put the largest first and break ties by
            // name. With rug 9, lamp 5 and chair 5 the order is rug, chair, lamp.
            std::vector<std::pair<int, std::string>> top;
            for (const auto& [name, n] : objects) top.emplace_back(-n, name);
            std::sort(top.begin(), top.end());
            std::string behind;
            for (std::size_t k = 0; k < top.size() && k < 3; ++k)
                behind +=
                    (k ? ", " : "") + Escape(top[k].second) + " (" + std::to_string(-top[k].first) + ")";
            o << "<tr><td>" << (v == 0 ? "#" + std::to_string(l.level + 1) + " " + Escape(l.name) : "")
              << "</td><td>" << Escape(names[v]) << "</td><td class=\"n\">" << Minutes(Quantile(waits, 0.5))
              << "</td><td class=\"n\">" << Minutes(Quantile(waits, 0.9)) << "</td><td>" << behind
              << "</td></tr>\n";
        }
    o << "</table>\n<p class=\"note\">Each player's longest wait in the layout, from the moment its cash "
         "covered a "
         "purchase to the moment it was bought; the objects are counted over the players.</p>\n";

    o << "<h2>Offers</h2>\n<table><tr><th>Variant</th><th class=\"n\">Shown</th><th "
         "class=\"n\">Accepted</th><th "
         "class=\"n\">Declined</th><th class=\"n\">Accepted of shown</th><th class=\"n\">Shown per player "
         "(p50)</th><th class=\"n\">Flying rewards shown</th><th class=\"n\">Tapped</th></tr>\n";
    for (std::size_t v = 0; v < nv; ++v) {
        long shown = 0, accepted = 0, declined = 0, flying = 0, tapped = 0;
        std::vector<double> perPlayer;
        for (const PlayerOutcome* p : sweep.players[v]) {
            shown += p->offersShown;
            accepted += p->offersAccepted;
            declined += p->offersDeclined;
            flying += p->flyingShown;
            tapped += p->flyingTapped;
            perPlayer.push_back(p->offersShown);
        }
        // The share is taken only when something was shown, which avoids dividing by zero;
        // otherwise the cell holds a dash.
        o << "<tr><td>" << Escape(names[v]) << "</td><td class=\"n\">" << html::Thousands(shown)
          << "</td><td class=\"n\">" << html::Thousands(accepted) << "</td><td class=\"n\">"
          << html::Thousands(declined) << "</td><td class=\"n\">"
          << (shown > 0 ? Percent(static_cast<double>(accepted) / static_cast<double>(shown)) : "&mdash;")
          << "</td><td class=\"n\">" << html::Short(Median(perPlayer)) << "</td><td class=\"n\">"
          << html::Thousands(flying) << "</td><td class=\"n\">" << html::Thousands(tapped) << "</td></tr>\n";
    }
    o << "</table>\n";

    // The sections below measure the first layout, so they need at least one; front() on an empty
    // list is undefined.
    if (!sweep.layouts.empty()) {
        const LayoutKey& first = sweep.layouts.front();
        o << "<h2>By play style</h2>\n<table><tr><th>Variant</th><th>Sittings/offers</th><th "
             "class=\"n\">Players</th><th class=\"n\">"
          << Escape(first.name)
          << " finished, p50 [min]</th><th class=\"n\">Income at the end, p50</th></tr>\n";
        for (std::size_t v = 0; v < nv; ++v) {
            // Finish times and closing incomes for each style. A style enters the map only with a
            // player, so neither list is empty when its median is taken and rounded.
            std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> byStyle;
            for (const PlayerOutcome* p : sweep.players[v]) {
                auto& [times, income] = byStyle[p->style];
                times.push_back(Sweep::Finished(*p, first.level));
                // The last sample stands for the end of the run; a player without samples counts
                // as 0.
                income.push_back(p->samples.empty() ? 0 : p->samples.back().income);
            }
            for (const auto& [style, figures] : byStyle)
                o << "<tr><td>" << Escape(names[v]) << "</td><td>" << Escape(style) << "</td><td class=\"n\">"
                  << figures.first.size() << "</td><td class=\"n\">" << FinishCell(Median(figures.first))
                  << "</td><td class=\"n\">" << html::Thousands(std::llround(Median(figures.second)))
                  << "</td></tr>\n";
        }
        o << "</table>\n<p class=\"note\">Sittings: commuter (3 to 10 min), regular (12 to 30 min), long "
             "sessions "
             "(45 to 120 min), the game quit and started again between two after 1 to 8, 4 to 24 or 20 to 72 "
             "hours away. Offers: never, sometimes (a "
             "share "
             "between 10 and 90 %) or always answered with a video.</p>\n";

        o << "<h2>Slowest players</h2>\n<p class=\"note\">Each replays alone with its command line, run in "
             "the "
             "sweep's folder (a shard's, for a merged sweep) after moving its prefs.db and data aside.</p>\n";
        for (std::size_t v = 0; v < nv; ++v) {
            // A copy of the pointers, so sorting leaves the sweep's own order alone. The stable
            // sort keeps that order among ties, which matters when several players did not finish
            // and so compare equal.
            std::vector<const PlayerOutcome*> order = sweep.players[v];
            std::stable_sort(order.begin(), order.end(), [&](const PlayerOutcome* a, const PlayerOutcome* b) {
                return Sweep::Finished(*a, first.level) > Sweep::Finished(*b, first.level);
            });
            for (std::size_t k = 0; k < order.size() && k < 3; ++k) {
                const PlayerOutcome& p = *order[k];
                o << "<p>" << Escape(names[v]) << ", player " << p.player << " (seed " << p.seed << ", "
                  << Escape(p.style) << "): " << Escape(first.name) << " "
                  << (std::isinf(Sweep::Finished(p, first.level))
                          ? std::string("not finished")
                          : "finished at " + Minutes(Sweep::Finished(p, first.level)) + " min")
                  << "</p>\n<pre>" << Escape(Command(p)) << "</pre>\n";
            }
        }
    }

    if (!sweep.failed.empty()) {
        o << "<h2>Players without a result</h2>\n<p class=\"note\">Left out of every figure above; each "
             "one's folder "
             "keeps the last lines of its standard error.</p>\n<ul>\n";
        for (const PlayerOutcome* p : sweep.failed)
            o << "<li>" << Escape(names[p->variant]) << ", player " << p->player << ": " << Escape(p->problem)
              << "</li>\n";
        o << "</ul>\n";
    }
    o << "</body></html>\n";
    return o.str();
}

}  // namespace sim
