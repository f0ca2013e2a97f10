// mansion-sim sweep and sweep-merge as a designer uses them: a planted balance change shows in
// the report, shards merge into the page of one run, any player replays alone, and bad
// arguments are refused before anything runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <vector>

#include "SimBinary.h"
#include "Sweep.h"

namespace {

namespace fs = simtest::fs;
using simtest::ReadFile;

// Infinity sorts after and compares greater than each real time, so players who never finish need
// no special case in sorting or in "later than" checks.
constexpr double kNotFinished = std::numeric_limits<double>::infinity();

// Runs the binary through the shell and returns its exit code and both outputs. The two log files
// are overwritten by the next call with the same folder, so their text is read before returning.
simtest::Outcome Sim(const std::string& args, const fs::path& logs) {
    const fs::path out = logs / "stdout.txt", err = logs / "stderr.txt";
    const std::string cmd =
        std::string(MANSION_SIM_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

std::vector<std::string> CsvFields(const std::string& line) {
    // Starts with one empty field for characters to be appended to, so even an empty line yields
    // one field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes, two quote characters stand for one literal quote. This must be tested
        // before the single quote below, which would otherwise end the field. The line a,"b,""c"""
        // gives the two fields a and b,"c".
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            // Only a comma outside quotes starts a new field, so a trailing comma leaves an empty
            // last field.
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// players.csv as rows of named fields.
std::vector<std::map<std::string, std::string>> CsvRows(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = CsvFields(line);
    std::vector<std::map<std::string, std::string>> rows;
    // Rows are split at line breaks before the quotes are looked at, so a field must not contain a
    // line break.
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = CsvFields(line);
        std::map<std::string, std::string> row;
        // Stops at the shorter of header and row. A column missing from a short row has no entry,
        // and at() on it throws.
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

// The report's p10, p50 and p90 of the first layout for a variant [minutes]; "not finished"
// reads as infinity.
std::vector<double> ReportedFinish(const std::string& html, const std::string& variant) {
    // A cell must be a plain number or exactly "not finished"; with any other text the row does
    // not match.
    static const std::string cell = R"(<td class="n">([0-9.]+|not finished)</td>)";
    // Group 1 is the layout's label, which may be absent, and groups 2 to 4 are the three
    // percentiles. The first match in the page is taken, so the first layout's rows have to come
    // first. The variant goes into the pattern as it is and must not hold characters special to
    // regular expressions.
    const std::regex row("<tr><td>(#1 [^<]*)?</td><td>" + variant + "</td>" + cell + cell + cell);
    std::smatch m;
    // An empty result means no such row, so callers check for three values before indexing.
    if (!std::regex_search(html, m, row)) return {};
    std::vector<double> out;
    for (int i = 2; i <= 4; ++i) out.push_back(m[i] == "not finished" ? kNotFinished : std::stod(m[i]));
    return out;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, because
// the middle element is read without a check.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    if (n % 2 == 1) return v[n / 2];
    // With an even count the upper middle value decides: {60, infinity} is not finished, while
    // {60, 120} gives 90. An odd {60, 120, infinity} has already returned 120 above.
    if (std::isinf(v[n / 2])) return kNotFinished;
    return (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The sweeps the tests read, run once for the suite: a planted price change long enough for
// the first layout, and a short sweep run whole and as two shards. The planted sweep's players
// are seeds 17 to 21.
class Sweeps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test_support::TempFolder>("sweeps");
        const fs::path& dir = folder_->path();
        // A variant is the whole configuration its players get: the shipped one with one change.
        for (const auto& [name, multiplier] :
             {std::pair{"doubled.json", 2.0}, std::pair{"cheap.json", 0.5}}) {
            // Parsed anew for each variant, so that the two files differ from the shipped
            // configuration in this one key and not through each other.
            nlohmann::json config =
                nlohmann::json::parse(ReadFile(MANSION_TEST_CONTENT_DIR "/config/remote/default.json"));
            config["PRICE_MULTIPLIER"] = multiplier;
            std::ofstream(dir / name) << config.dump(2);
        }
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static fs::path Dir(const std::string& name) { return folder_->path() / name; }

    // Each sweep runs on the first test that reads it (each test may be a process of its own).
    static const simtest::Outcome& Planted() {
        // A function-local static runs the sweep on the first call in a process and hands out the
        // stored outcome afterwards. A failed sweep is not tried again, so each test that uses it
        // checks the code first.
        static const simtest::Outcome planted =
            Sim("sweep --players 5 --seconds 2100 --seed 17 --variant baseline=" MANSION_TEST_CONTENT_DIR
                "/config/remote/default.json --variant doubled_prices=" +
                    Dir("doubled.json").string() + " --out " + Dir("planted").string() + kOwn,
                folder_->path());
        return planted;
    }
    // A short sweep run whole (0) and as its shards 1/2 and 2/2.
    static const simtest::Outcome& Small(int shard) {
        // The first call runs all three sweeps, whichever index is asked for. They share each
        // argument but the shard and the output folder, which is what makes comparing the whole
        // run with the merged one meaningful.
        static const std::vector<simtest::Outcome> runs = [] {
            const std::string small =
                "sweep --players 3 --seconds 150 --seed 40 --variant cheap=" + Dir("cheap.json").string() +
                " --variant doubled=" + Dir("doubled.json").string() + kOwn;
            return std::vector<simtest::Outcome>{
                Sim(small + " --out " + Dir("whole").string(), folder_->path()),
                Sim(small + " --shard 1/2 --out " + Dir("shard1").string(), folder_->path()),
                Sim(small + " --shard 2/2 --out " + Dir("shard2").string(), folder_->path())};
        }();
        // The index must be 0, 1 or 2; it is not checked.
        return runs[static_cast<std::size_t>(shard)];
    }

    // Begins with a space because it is appended directly to a path or an option value.
    static constexpr const char* kOwn = " --content " MANSION_TEST_CONTENT_DIR " --jobs 4";
    static std::unique_ptr<test_support::TempFolder> folder_;
};

std::unique_ptr<test_support::TempFolder> Sweeps::folder_;

TEST_F(Sweeps, DoubledPricesFinishTheFirstLayoutLaterAtEveryPercentileAndTheReportSaysSo) {
#ifdef MANSION_SANITIZED
    // Returns from the test at once, so Planted() is not called and its sweep never starts in this
    // build.
    GTEST_SKIP() << "the planted sweep is left to the optimised build";
#endif
    ASSERT_EQ(Planted().code, 0) << Planted().err;
    const std::string html = ReadFile(Dir("planted") / "report.html");
    const std::vector<double> base = ReportedFinish(html, "baseline");
    const std::vector<double> doubled = ReportedFinish(html, "doubled_prices");
    // Both sizes are asserted before the loop below indexes the three percentiles.
    ASSERT_EQ(base.size(), 3u) << html;
    ASSERT_EQ(doubled.size(), 3u) << html;
    const char* names[] = {"p10", "p50", "p90"};
    for (int i = 0; i < 3; ++i) {
        // The baseline must be finite, otherwise no variant could be later than it. The doubled
        // prices may well be infinite, and that passes the comparison below.
        EXPECT_FALSE(std::isinf(base[i])) << "baseline " << names[i] << " finishes within the run";
        EXPECT_GT(doubled[i], base[i]) << names[i];
    }

    // The report's median is the players' own: read back from the table of players.
    std::map<std::string, std::vector<double>> finished;
    // Only rows of level 0, the first layout, are collected. An empty finishing time becomes
    // infinity, so the player still counts towards the median.
    for (const auto& row : CsvRows(ReadFile(Dir("planted") / "players.csv")))
        if (row.at("level") == "0")
            finished[row.at("variant")].push_back(
                row.at("finished_s").empty() ? kNotFinished : std::stod(row.at("finished_s")));
    // Indexing the map creates an empty list for an unknown variant, so a missing one shows as a
    // size of 0 here and never reaches Median.
    ASSERT_EQ(finished["baseline"].size(), 5u);
    ASSERT_EQ(finished["doubled_prices"].size(), 5u);
    // The table is in seconds and the report in minutes. The tolerance fits a figure with one
    // decimal: 1234 s are 20.567 min, shown as 20.6, which is 0.033 off.
    EXPECT_NEAR(base[1], Median(finished["baseline"]) / 60, 0.051);

    // One sentence for the designer, later, with an interval above zero when both medians finish.
    const std::regex sentence(
        R"(doubled_prices finishes the ([A-Za-z ]+) ([0-9.]+) min later \(95 % CI ((?:−)?)([0-9.]+)–([0-9.]+) min\))");
    std::smatch m;
    // When the median player with doubled prices does not finish, there is no difference in
    // minutes to state, and the page has to say so instead.
    if (!std::isinf(doubled[1])) {
        ASSERT_TRUE(std::regex_search(html, m, sentence)) << html;
        EXPECT_GT(std::stod(m[2]), 0);
        // Both medians are read as rounded figures, so their difference may miss the stated one by
        // a step in the last decimal: 30.1 - 20.6 = 9.5 against a stated 9.6 still passes.
        EXPECT_NEAR(std::stod(m[2]), doubled[1] - base[1], 0.11);
        // Group 3 catches the minus sign of the interval's lower end and stays empty when there is
        // none.
        EXPECT_TRUE(m[3].str().empty()) << "the interval stays above zero: " << m[0];
    } else {
        EXPECT_NE(html.find("The median player does not finish"), std::string::npos) << html;
    }
}

TEST_F(Sweeps, TwoShardsMergedGiveTheTablesAndReportOfOneRunByteForByte) {
    // All three outcomes are checked before any folder is read, because a failed shard would
    // otherwise show up as a confusing difference between files.
    for (int run = 0; run < 3; ++run) ASSERT_EQ(Small(run).code, 0) << Small(run).err;
    // Shard 1/2 runs players 0 and 2, shard 2/2 player 1.
    EXPECT_TRUE(fs::exists(Dir("shard1") / "players/cheap/2/result.json"));
    EXPECT_FALSE(fs::exists(Dir("shard1") / "players/cheap/1"));
    EXPECT_TRUE(fs::exists(Dir("shard2") / "players/doubled/1/result.json"));

    // Given in either order.
    simtest::Outcome merged = Sim("sweep-merge " + Dir("shard2").string() + " " + Dir("shard1").string() +
                                      " --out " + Dir("merged").string(),
                                  folder_->path());
    ASSERT_EQ(merged.code, 0) << merged.err;
    for (const char* file : {"players.csv", "samples.csv", "report.html"}) {
        const std::string one = ReadFile(Dir("whole") / file);
        // Files missing on both sides would read as equal empty texts, so an empty one is caught
        // first.
        EXPECT_FALSE(one.empty()) << file;
        // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not two whole
        // reports.
        EXPECT_TRUE(one == ReadFile(Dir("merged") / file)) << file << " differs";
    }
    // 2 variants, 3 players and 4 samples make 24 rows; the sample at the end is the one at 150 s.
    EXPECT_EQ(CsvRows(ReadFile(Dir("whole") / "samples.csv")).size(), 2u * 3u * 4u)
        << "samples at 0, 60, 120 s and the end, for every player of both variants";
}

TEST_F(Sweeps, APlayerRunAgainAloneWithItsRecordedCommandLineWritesTheSameResult) {
    ASSERT_EQ(Small(0).code, 0) << Small(0).err;
    const fs::path player = Dir("whole") / "players/doubled/1";
    const std::string command = ReadFile(player / "command.txt");
    // Takes the last line of the file. The search starts at size - 2 to step over the final line
    // break and find the one before it: in "a\nrun\n" it finds index 1, and the result is "run\n".
    // With a single line nothing is found, and npos + 1 wraps to 0, which gives the whole text.
    const std::string line = command.substr(command.rfind('\n', command.size() - 2) + 1);
    ASSERT_NE(line.find("--result players/doubled/1/result.json"), std::string::npos) << command;
    const std::string first = ReadFile(player / "result.json");
    ASSERT_FALSE(first.empty());
    // Moved away so that the result read at the end can only have been written by the replay.
    fs::rename(player / "result.json", folder_->path() / "first-result.json");
    // The replay has to begin as a new player. The store goes together with its SQLite -wal and
    // -shm companions, since anything left of it would carry the first run's progress over.
    for (const char* moved : {"prefs.db", "prefs.db-wal", "prefs.db-shm", "data"})
        fs::remove_all(player / moved);

    // The recorded paths are relative to the sweep's folder, hence the cd. The line break at the
    // end of the line is cut off, or the redirection would become a command of its own.
    const std::string cmd =
        "cd " + Dir("whole").string() + " && " + line.substr(0, line.size() - 1) + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(ReadFile(player / "result.json") == first) << "the replay's result differs";
}

TEST_F(Sweeps, ShardsOfDifferentSweepsOrAMissingShardAreNotMerged) {
    // This call also produces the two shard folders used below, since the three short sweeps run
    // together.
    ASSERT_EQ(Small(0).code, 0) << Small(0).err;
    const fs::path& dir = folder_->path();
    // Shard 2/2 of the same sweep but for its players' game time.
    fs::create_directories(dir / "longer");
    nlohmann::json longer = nlohmann::json::parse(ReadFile(Dir("shard2") / "sweep.json"));
    // Changed from 150 to 300. The shard number stays 2/2, so next to shard 1/2 the set looks
    // complete and only the game time can be the reason for refusal.
    longer["seconds"] = 300;
    std::ofstream(dir / "longer" / "sweep.json") << longer.dump();
    struct Case {
        std::string inputs;
        std::string error;
    };
    const Case cases[] = {
        {Dir("shard1").string(), "shard 2/2 is missing"},
        {Dir("shard1").string() + " " + Dir("shard1").string(), "shard 1/2 is given twice"},
        {Dir("shard1").string() + " " + (dir / "longer").string(), "is another sweep than"},
        {Dir("shard1").string() + " " + Dir("whole").string(), "is a shard of 1"},
        {(dir / "nowhere").string(), "holds no sweep (no sweep.json)"},
    };
    for (const Case& c : cases) {
        simtest::Outcome r = Sim("sweep-merge " + c.inputs + " --out " + (dir / "refused").string(), dir);
        EXPECT_EQ(r.code, 2) << c.inputs;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // A refused merge must not leave an output folder behind; the same name serves all cases,
        // so one left over would show in the later ones too.
        EXPECT_FALSE(fs::exists(dir / "refused")) << c.inputs;
    }
}

// A fixture apart from Sweeps, so these tests work in a folder of their own and start none of the
// shared sweeps.
class SweepArguments : public simtest::SimFolder {};

TEST_F(SweepArguments, EachBadArgumentIsOneLineWithExitCodeTwoAndNothingRuns) {
    std::ofstream(dir_ / "list.json") << "[1, 2]";
    std::ofstream(dir_ / "broken.json") << "{\"PRICE_MULTIPLIER\": ";
    std::ofstream(dir_ / "ok.json") << R"({"PRICE_MULTIPLIER": "2"})";
    fs::create_directories(dir_ / "busy");
    // A folder with a file that belongs to no sweep. Its text is read again after each case to see
    // that it was left alone.
    std::ofstream(dir_ / "busy" / "notes.txt") << "someone's\n";
    // A sweep of 2 players in "other" to refuse a different one into.
    fs::create_directories(dir_ / "other");
    std::ofstream(dir_ / "other" / "sweep.json")
        << R"({"format":1,"players":2,"seconds":60,"seedBase":1,"variants":[{"name":"baseline","hash":"x"}],)"
           R"("shard":{"index":1,"count":1}})";
    // The folder "new" is never created by the test, so its existence after a case shows that a
    // sweep began.
    const std::string ok = File("ok.json"), out = " --out " + File("new");
    struct Case {
        std::string args;
        std::string error;
    };
    // The quotes around 'a b=...' are for the shell, which would otherwise split the name into two
    // arguments. The two cases that write to "other" each differ from the planted sweep in one
    // respect, once in the number of players and once in the shard.
    const Case cases[] = {
        {"--players 0 --seconds 60" + out, "--players: expects a number of players >= 1"},
        {"--players -3 --seconds 60" + out, "--players: expects a number of players >= 1"},
        {"--players 2 --seconds 0" + out, "--seconds: expects a game time in seconds > 0"},
        {"--players 2 --seconds -5" + out, "--seconds: expects a game time in seconds > 0"},
        {"--players 2 --seconds 60 --variant a=" + File("missing.json") + out,
         "--variant a: no such file '" + File("missing.json") + "'"},
        {"--players 2 --seconds 60 --variant a=" + File("list.json") + out, "is not a JSON object"},
        {"--players 2 --seconds 60 --variant a=" + File("broken.json") + out, "is not a JSON object"},
        {"--players 2 --seconds 60 --variant a=" + ok + " --variant a=" + ok + out,
         "the name 'a' is given twice"},
        {"--players 2 --seconds 60 --variant 'a b=" + ok + "'" + out, "the name 'a b' is not made of"},
        {"--players 2 --seconds 60 --variant ../up=" + ok + out, "the name '../up' is not made of"},
        {"--players 2 --seconds 60 --variant " + ok + out, "--variant: expects NAME=REMOTE_CONFIG.json"},
        {"--players 2 --seconds 60 --shard 3/2" + out, "--shard: expects K/M with 1 <= K <= M, got '3/2'"},
        {"--players 2 --seconds 60 --shard 0/2" + out, "--shard: expects K/M"},
        {"--players 2 --seconds 60 --shard 1" + out, "--shard: expects K/M"},
        {"--players 2 --seconds 60 --shard a/b" + out, "--shard: expects K/M"},
        {"--players 3 --seconds 60 --out " + File("other"),
         "holds another sweep's results (players: 2 in it, 3"},
        {"--players 2 --seconds 60 --shard 1/2 --out " + File("other"), "holds another sweep's results"},
        {"--players 2 --seconds 60 --out " + File("busy"), "is not empty and holds no sweep"},
    };
    for (const Case& c : cases) {
        simtest::Outcome r = Run("sweep " + c.args + " --content " MANSION_TEST_CONTENT_DIR);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "new")) << "started anyway: " << c.args;
        // The refused sweep must not have begun in the folder of the other one either.
        EXPECT_FALSE(fs::exists(dir_ / "other" / "players")) << c.args;
        EXPECT_EQ(ReadFile(dir_ / "busy" / "notes.txt"), "someone's\n");
    }
}

// Players that cannot start (no content) are each reported; the sweep goes on to the last one
// and its exit code says not all ran.
TEST_F(SweepArguments, EveryFailedPlayerIsReportedAndTheRestStillRun) {
    fs::create_directories(dir_ / "empty");
    std::ofstream(dir_ / "ok.json") << "{}";
    // Three players on two jobs, so one of them can start only after another has failed.
    simtest::Outcome r = Run("sweep --players 3 --seconds 10 --jobs 2 --variant a=" + File("ok.json") +
                             " --content " + File("empty") + " --out " + File("out"));
    // Code 1 and not 2: the arguments were good and the sweep ran, but some players failed. The 2
    // in the messages below is the exit code of each player's own process.
    EXPECT_EQ(r.code, 1) << r.err;
    for (int i = 0; i < 3; ++i) {
        // No seed is given, so the numbering starts at 1: player 0 has seed 1 and player 2 has
        // seed 3.
        EXPECT_NE(r.err.find("a player " + std::to_string(i) + " (seed " + std::to_string(i + 1) +
                             ") failed: exit code 2"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(ReadFile(dir_ / "out/players/a" / std::to_string(i) / "stderr.txt").empty());
    }
    // The report is written even though no player has a result, and it lists them.
    const std::string html = ReadFile(dir_ / "out" / "report.html");
    EXPECT_NE(html.find("Players without a result"), std::string::npos);
}

}  // namespace

namespace {

// The spread of play styles a designer expects from 300 players of an hour each.
TEST(PlayStyles, SpreadFromCommutersToLongSessionsAndNeverToAlwaysAndFillThePlayersTime) {
    constexpr double kSeconds = 3600;
    std::map<std::string, int> sittings, offers;
    for (int i = 0; i < 300; ++i) {
        // One base seed with the player's index gives each of the 300 players a seed that is the
        // same on every run, so the counts checked below do not vary.
        const std::uint64_t seed = sim::PlayerSeed(1, i);
        const sim::PlayStyle style = sim::DrawStyle(seed, kSeconds);
        ++sittings[style.sitting];
        ++offers[style.offer];
        double total = 0;
        for (double s : style.sittings) {
            EXPECT_GE(s, 60) << "seed " << seed;
            total += s;
        }
        // The sittings have to fill the hour exactly, up to the rounding of the sum.
        EXPECT_DOUBLE_EQ(total, kSeconds) << "seed " << seed;
        EXPECT_GE(style.offers, 0);
        EXPECT_LE(style.offers, 1);
        if (style.offer == "never") {
            EXPECT_EQ(style.offers, 0);
        }
        if (style.offer == "always") {
            EXPECT_EQ(style.offers, 1);
        }
        if (style.sitting == "commuter") {
            // At most 10 min each, an hour needs at least 3600 / 600 = 6 sittings.
            EXPECT_GE(style.sittings.size(), 6u) << "sittings of 3 to 10 min";
        }
        if (style.sitting == "long sessions") {
            EXPECT_LE(style.sittings.size(), 2u);
        }
        // One break between each two sittings. An empty list of sittings would fail here as well,
        // because 0 - 1 wraps to a huge unsigned number.
        ASSERT_EQ(style.away.size(), style.sittings.size() - 1) << "seed " << seed;
        for (double a : style.away) EXPECT_GE(a, 3600) << "an hour or more between two sittings";
        // Drawn a second time from the same inputs: the style must depend on nothing else, or a
        // player could not be replayed alone from its seed.
        const sim::PlayStyle again = sim::DrawStyle(seed, kSeconds);
        EXPECT_EQ(again.Label(), style.Label());
        EXPECT_EQ(again.sittings, style.sittings);
        EXPECT_EQ(again.offers, style.offers);
        EXPECT_EQ(again.away, style.away);
    }
    // 45 of 300 players is 15 %, well below an even third, so the split need not be equal but no
    // kind may be rare. A kind that was never drawn reads as 0 and fails.
    for (const char* kind : {"commuter", "regular", "long sessions"}) EXPECT_GE(sittings[kind], 45) << kind;
    for (const char* kind : {"never", "sometimes", "always"}) EXPECT_GE(offers[kind], 45) << kind;
    // A player shorter than any sitting plays one sitting of its whole time.
    EXPECT_EQ(sim::DrawStyle(7, 30).sittings, std::vector<double>{30});
}

}  // namespace
