/*
 * Reads what a sweep leaves on disk and writes its result files. The manifest goes to and from
 * JSON, and two manifests can be checked for a difference in what was swept. A player's folder is
 * read into one outcome that is either ok or carries a problem text, so a missing or damaged file
 * costs that player and not the whole sweep. The tables and the page are then made from the
 * manifest and the outcomes, with each outcome's variant as an index into the manifest's variants.
 */
#include "SweepResults.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ReportHtml.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

// ToJson writes it and FromJson accepts no other value, so changing it makes manifests already on
// disk unreadable here.
constexpr int kManifestFormat = 1;

// A number as the tables write it: whole values without decimals, others to the millisecond.
std::string Figure(double v) {
    char buffer[40];
    // 90 is written as 90 and 12.3456 as 12.346. Below 1e15 a double still holds whole numbers
    // exactly.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%.0f", v);
    else
        std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

// A field of the designer's text (layout and object names, styles): quoted, quotes doubled.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Returns nothing exactly when it has set error. An array or a bare number is refused too, because
// the callers look values up by key.
std::optional<nlohmann::json> ReadJson(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no " + file.filename().string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.filename().string() + " is not a JSON object";
        return std::nullopt;
    }
    return j;
}

// For fields that may be absent: a missing key or a value of another type gives the fallback
// instead of an exception.
double Number(const nlohmann::json& j, const char* key, double fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// FromJson requires each key written here, so the two must change together.
nlohmann::json SweepManifest::ToJson() const {
    nlohmann::json vs = nlohmann::json::array();
    for (const Variant& v : variants) vs.push_back({{"name", v.name}, {"hash", v.hash}});
    return {{"format", kManifestFormat},
            {"players", players},
            {"seconds", seconds},
            {"seedBase", seedBase},
            {"variants", vs},
            {"shard", {{"index", shardIndex}, {"count", shardCount}}}};
}

// On false, error is set and out may already hold some of the new values, so it may be used only
// after true.
bool SweepManifest::FromJson(const nlohmann::json& j, SweepManifest& out, std::string& error) {
    try {
        if (j.at("format").get<int>() != kManifestFormat) {
            error = "format " + j.at("format").dump() + " is not one this program reads";
            return false;
        }
        out.players = j.at("players").get<int>();
        out.seconds = j.at("seconds").get<double>();
        out.seedBase = j.at("seedBase").get<std::uint64_t>();
        out.variants.clear();
        for (const auto& v : j.at("variants"))
            out.variants.push_back({v.at("name").get<std::string>(), v.at("hash").get<std::string>()});
        out.shardIndex = j.at("shard").at("index").get<int>();
        out.shardCount = j.at("shard").at("count").get<int>();
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not a sweep manifest (") + e.what() + ")";
        return false;
    }
    // Shards count from 1: index 3 of 3 passes, while 0 of 3 and 4 of 3 are refused.
    if (out.players < 1 || out.seconds <= 0 || out.variants.empty() || out.shardCount < 1 ||
        out.shardIndex < 1 || out.shardIndex > out.shardCount) {
        error = "not a sweep manifest (a count out of range)";
        return false;
    }
    return true;
}

// Describes the first setting that differs, or returns an empty text when the two agree. The
// shard's index and count are left out of the comparison, so two shards of one sweep agree.
std::string SweepManifest::Difference(const SweepManifest& o, const std::string& otherLabel,
                                      const std::string& thisLabel) const {
    auto against = [&](const std::string& what, const std::string& a, const std::string& b) {
        return what + ": " + a + " in " + otherLabel + ", " + b + " in " + thisLabel;
    };
    if (players != o.players) return against("players", std::to_string(o.players), std::to_string(players));
    if (seconds != o.seconds) return against("seconds", Figure(o.seconds), Figure(seconds));
    if (seedBase != o.seedBase)
        return against("seed base", std::to_string(o.seedBase), std::to_string(seedBase));
    // Joining the names makes order count as well: a,b differs from b,a. The loop below relies on
    // this when it compares the hashes by index.
    auto names = [](const SweepManifest& m) {
        std::string s;
        for (const Variant& v : m.variants) s += (s.empty() ? "" : ",") + v.name;
        return s;
    };
    if (names(*this) != names(o)) return against("variants", names(o), names(*this));
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (variants[i].hash != o.variants[i].hash)
            return against("variant " + variants[i].name + "'s configuration", o.variants[i].hash,
                           variants[i].hash);
    return {};
}

fs::path PlayerFolder(const std::string& variant, int player) {
    return fs::path("players") / variant / std::to_string(player);
}

// The variant and player are filled in first and ok last, so an early return still says whose run
// failed and why. variant must be a valid index into the manifest's variants.
PlayerOutcome ReadPlayer(const fs::path& sweepDir, const SweepManifest& manifest, std::size_t variant,
                         int player) {
    PlayerOutcome p;
    p.variant = variant;
    p.player = player;
    const fs::path folder = sweepDir / PlayerFolder(manifest.variants[variant].name, player);
    std::string error;
    // What the sweep decided for the player, written before it ran.
    if (auto info = ReadJson(folder / "player.json", error)) {
        // Number goes through a double, which is exact only up to 2^53: 9007199254740993 would
        // lose its last 1. The unsigned read that follows replaces it with the exact seed.
        p.seed = static_cast<std::uint64_t>(Number(*info, "seed"));
        if (auto it = info->find("seed"); it != info->end() && it->is_number_unsigned())
            p.seed = it->get<std::uint64_t>();
        p.style = Text(*info, "style");
        p.offerShare = Number(*info, "offers");
        if (auto it = info->find("sittings"); it != info->end() && it->is_array())
            p.sittings = static_cast<int>(it->size());
        if (auto it = info->find("args"); it != info->end() && it->is_array())
            for (const auto& a : *it)
                if (a.is_string()) p.args.push_back(a.get<std::string>());
    } else {
        p.problem = error;
        return p;
    }
    auto result = ReadJson(folder / "result.json", error);
    if (!result) {
        p.problem = error;
        return p;
    }
    try {
        const nlohmann::json& r = *result;
        for (const auto& s : r.at("samples"))
            p.samples.push_back({s.at("t").get<double>(), s.at("cash").get<double>(),
                                 s.at("income").get<double>(), s.at("level").get<int>(), Text(s, "layout")});
        for (const auto& l : r.at("layouts")) {
            PlayerOutcome::Layout layout;
            layout.level = l.at("level").get<int>();
            layout.layout = Text(l, "layout");
            layout.started = l.at("started").get<double>();
            // A null or absent time leaves the optional empty, which the report takes as not
            // finished.
            if (l.contains("finished") && l["finished"].is_number())
                layout.finished = l["finished"].get<double>();
            layout.purchases = static_cast<int>(Number(l, "purchases"));
            if (l.contains("longestWait") && l["longestWait"].is_number())
                layout.longestWait = l["longestWait"].get<double>();
            layout.longestWaitObject = Text(l, "longestWaitObject");
            p.layouts.push_back(std::move(layout));
        }
        const nlohmann::json& offers = r.at("offers");
        // An absent counter reads as 0, but one of the wrong type throws and is caught below.
        p.offersShown = offers.value("shown", 0);
        p.offersAccepted = offers.value("accepted", 0);
        p.offersDeclined = offers.value("declined", 0);
        p.flyingShown = offers.value("flyingShown", 0);
        p.flyingTapped = offers.value("flyingTapped", 0);
    } catch (const nlohmann::json::exception& e) {
        p.problem = std::string("result.json lacks what a result holds (") + e.what() + ")";
        // An exception can come halfway through the lists, so what was read is dropped and a
        // failed player holds no partial data.
        p.samples.clear();
        p.layouts.clear();
        return p;
    }
    p.ok = true;
    return p;
}

// One row for each player and layout; a player without layouts has none. The offer counts are the
// player's totals repeated on each of its rows, so summing that column counts them several times.
// An empty time cell means there is no value, which differs from 0.
std::string PlayersCsv(const SweepManifest& manifest, const std::vector<PlayerOutcome>& outcomes) {
    std::ostringstream o;
    o << "variant,player,seed,style,offer_share,sittings,level,layout,started_s,finished_s,purchases,"
         "longest_wait_s,longest_wait_object,offers_shown,offers_accepted\n";
    for (const PlayerOutcome& p : outcomes) {
        if (!p.ok) continue;
        for (const PlayerOutcome::Layout& l : p.layouts)
            o << manifest.variants[p.variant].name << "," << p.player << "," << p.seed << ","
              << Quoted(p.style) << "," << Figure(p.offerShare) << "," << p.sittings << "," << l.level << ","
              << Quoted(l.layout) << "," << Figure(l.started) << ","
              << (l.finished ? Figure(*l.finished) : "") << "," << l.purchases << ","
              << (l.longestWait ? Figure(*l.longestWait) : "") << "," << Quoted(l.longestWaitObject) << ","
              << p.offersShown << "," << p.offersAccepted << "\n";
    }
    return o.str();
}

std::string SamplesCsv(const SweepManifest& manifest, const std::vector<PlayerOutcome>& outcomes) {
    std::ostringstream o;
    o << "variant,player,seed,t_s,cash,income_per_minute,level,layout\n";
    for (const PlayerOutcome& p : outcomes) {
        if (!p.ok) continue;
        for (const PlayerOutcome::Sample& s : p.samples)
            o << manifest.variants[p.variant].name << "," << p.player << "," << p.seed << "," << Figure(s.t)
              << "," << Figure(s.cash) << "," << Figure(s.income) << "," << s.level << "," << Quoted(s.layout)
              << "\n";
    }
    return o.str();
}

// The && chain stops at the first file that fails, leaving those before it written and error
// describing the failure.
bool WriteSweepResults(const fs::path& dir, const SweepManifest& manifest,
                       const std::vector<PlayerOutcome>& outcomes, std::string& error) {
    return html::WriteText((dir / "players.csv").string(), "player table", PlayersCsv(manifest, outcomes),
                           error) &&
           html::WriteText((dir / "samples.csv").string(), "sample table", SamplesCsv(manifest, outcomes),
                           error) &&
           html::WriteText((dir / "report.html").string(), "sweep report",
                           SweepReportHtml(manifest, outcomes), error);
}

// Quotes for a POSIX shell. An empty word needs quotes, or the argument would vanish from the
// line. Inside single quotes nothing can be escaped, so a quote closes the string, adds an escaped
// one and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_-.,/:=+@%") == std::string::npos;
    if (plain) return word;
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace sim
