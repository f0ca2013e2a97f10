#pragma once
// What a sweep keeps: its manifest (sweep.json) and every player's outcome, read back from the
// players' folders, and the tables and page written from them. Everything written here
// depends only on the manifest and the players' results, in player order, never on where or
// in how many pieces they ran.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim {

struct SweepManifest {
    struct Variant {
        std::string name;
        std::string hash;  // of the configuration's JSON, keys sorted, whitespace dropped
    };
    int players = 0;
    double seconds = 0;
    std::uint64_t seedBase = 1;
    std::vector<Variant> variants;
    int shardIndex = 1, shardCount = 1;  // 1-based, as array jobs count

    bool Runs(int player) const { return player % shardCount == shardIndex - 1; }
    nlohmann::json ToJson() const;
    // False with what is wrong with the file's content.
    static bool FromJson(const nlohmann::json& j, SweepManifest& out, std::string& error);
    // Why `other` is not the same sweep apart from the shard, empty when it is: "players: 20 in
    // OTHER, 200 in THIS" with the labels given.
    std::string Difference(const SweepManifest& other, const std::string& otherLabel,
                           const std::string& thisLabel) const;
};

// One player's run in one variant, as its folder holds it.
struct PlayerOutcome {
    struct Sample {
        double t = 0;  // [seconds of game time]
        double cash = 0, income = 0;
        int level = 0;  // layouts completed so far
        std::string layout;
    };
    struct Layout {
        int level = 0;
        std::string layout;
        double started = 0;
        std::optional<double> finished;  // [seconds of game time]; none: not finished in the run
        int purchases = 0;
        std::optional<double> longestWait;  // [seconds] from affordable to bought
        std::string longestWaitObject;
    };
    std::size_t variant = 0;  // index into the manifest's variants
    int player = 0;
    std::uint64_t seed = 0;
    std::string style;
    double offerShare = 0;
    int sittings = 0;
    std::vector<std::string> args;  // the run's words, relative to the sweep's folder

    bool ok = false;      // the run finished and left a readable result
    std::string problem;  // why not
    std::vector<Sample> samples;
    std::vector<Layout> layouts;
    int offersShown = 0, offersAccepted = 0, offersDeclined = 0, flyingShown = 0, flyingTapped = 0;
};

// The folder of a player, relative to the sweep's folder.
std::filesystem::path PlayerFolder(const std::string& variant, int player);

// Reads players/VARIANT/I/player.json and result.json under `sweepDir`; a missing or unreadable
// result gives an outcome that is not ok, with the problem named.
PlayerOutcome ReadPlayer(const std::filesystem::path& sweepDir, const SweepManifest& manifest,
                         std::size_t variant, int player);

std::string PlayersCsv(const SweepManifest& manifest, const std::vector<PlayerOutcome>& outcomes);
std::string SamplesCsv(const SweepManifest& manifest, const std::vector<PlayerOutcome>& outcomes);
// `outcomes` in variant order, then player order.
std::string SweepReportHtml(const SweepManifest& manifest, const std::vector<PlayerOutcome>& outcomes);

// players.csv, samples.csv and report.html into `dir`. False with the one-line error.
bool WriteSweepResults(const std::filesystem::path& dir, const SweepManifest& manifest,
                       const std::vector<PlayerOutcome>& outcomes, std::string& error);

// A word as a POSIX shell reads it back (quoted only when it needs to be).
std::string ShellQuote(const std::string& word);

}  // namespace sim
