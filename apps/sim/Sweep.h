#pragma once
// Economy sweeps: many bot players per variant of the remote configuration, each one the
// ordinary deterministic run of this program in a process of its own, and a report comparing
// the variants on paired players (player i has the same seed and play style in every variant).
//
//     mansion-sim sweep --players 200 --seconds 3600 --variant doubled=doubled.json --out DIR
//     mansion-sim sweep-merge SHARD_DIR... --out DIR
//
// DIR holds sweep.json (what was swept), variants/NAME.json (the configurations the players
// ran), players/VARIANT/I/ (each player's store, data, result.json, player.json and the
// command line that replays it alone), players.csv, samples.csv and report.html. A player runs
// with DIR as its working folder and every path in its command line relative to it, so a
// shard's results merge into the same page as one run's, byte for byte.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SweepOptions {
    int players = 0;
    double seconds = 0;                 // [seconds of game time] each player plays
    std::vector<std::string> variants;  // NAME=REMOTE_CONFIG.json, as given
    std::string out;
    int jobs = 0;  // 0: every logical core
    std::uint64_t seedBase = 1;
    std::string shard;    // K/M as given; empty: the whole sweep
    std::string content;  // --content DIR handed to every player; empty: found next to the program
    std::vector<std::string> inputs;  // sweep-merge: the shards' folders
};

// How one simulated player plays: the length of each sitting (between two the game is quit
// and started again on the same store, with the welcome-back popup), the time away between
// two, and the share of offers answered with a video.
struct PlayStyle {
    std::string sitting;           // "commuter", "regular" or "long sessions"
    std::string offer;             // "never", "sometimes" or "always"
    double offers = 0;             // share of offers accepted, 0 to 1
    std::vector<double> sittings;  // [seconds of game time]; they add up to the player's time
    std::vector<double> away;      // [seconds] between two sittings, one fewer than the sittings
    std::string Label() const { return sitting + "/" + offer; }
};

std::uint64_t PlayerSeed(std::uint64_t base, int player);
// Drawn from the seed alone, so a player keeps its style in every variant and every shard.
PlayStyle DrawStyle(std::uint64_t seed, double seconds);

// The words of one player's run, relative to the sweep's folder.
std::vector<std::string> PlayerArgs(const std::string& variant, int player, std::uint64_t seed,
                                    double seconds, const PlayStyle& style, const std::string& content);

// Exit code: 0 every player ran and the results are written, 1 some player failed (the others'
// results are written), 2 the arguments were refused (one line on `err`).
int RunSweep(const SweepOptions& options, std::ostream& err);
int RunSweepMerge(const SweepOptions& options, std::ostream& err);

}  // namespace sim
