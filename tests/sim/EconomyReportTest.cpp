// The economy report of whole bot runs, read the way a designer reads it: the headline against
// the runner's summary, the purchases against the scene at the end, the charts' labels and
// axes, the CSV time series and the run's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <vector>

#include "SimBinary.h"

namespace {

using simtest::ReadFile;
using simtest::fs::path;

// One bot run in its own process, kept for every test of a suite.
struct BotRun {
    path dir;
    std::string summary, html, csv;
    nlohmann::json startDump, endDump;

    // Runs the program twice with the same seed: one frame for the starting scene, then the
    // measured run with `args`. The two dumps can then be subtracted to find what was bought. A
    // failed run is recorded by Exec but does not stop the setup, so the tests assert on what they
    // read.
    void Make(const std::string& name, const std::string& args) {
        dir = simtest::fs::temp_directory_path() /
              ("mansion-report-" + std::to_string(::getpid()) + "-" + name);
        simtest::fs::remove_all(dir);
        simtest::fs::create_directories(dir);
        const std::string own = " --content " MANSION_TEST_CONTENT_DIR " --data " + (dir / "data").string();
        // The scene as the run found it: the same seed, one frame, a store of its own.
        Exec("--frames 1 --quiet --seed 3 --prefs " + (dir / "first.db").string() + own + " --dump-scene " +
             (dir / "start.json").string());
        // No --quiet here: the tests read the summary that the run prints to standard output.
        summary = Exec(args + " --seed 3 --prefs " + (dir / "prefs.db").string() + own + " --report " +
                       (dir / "report.html").string() + " --report-csv " + (dir / "report.csv").string() +
                       " --dump-scene " + (dir / "end.json").string());
        html = ReadFile(dir / "report.html");
        csv = ReadFile(dir / "report.csv");
        // The false turns exceptions off: a dump that does not parse becomes a discarded value
        // instead of throwing out of the suite's setup.
        startDump = nlohmann::json::parse(ReadFile(dir / "start.json"), nullptr, false);
        endDump = nlohmann::json::parse(ReadFile(dir / "end.json"), nullptr, false);
    }
    std::string Exec(const std::string& args) const {
        path out = dir / "stdout.txt";
        std::string cmd = std::string(MANSION_SIM_BINARY) + " " + args + " >" + out.string() + " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadFile(out);
    }
    void Remove() const { simtest::fs::remove_all(dir); }
};

// Drops the thousands separators first, since std::stoll stops at a comma: "12,345" gives 12345
// rather than 12. It throws on text without a number, so a cell that may hold a dash is checked
// before the call.
std::int64_t Plain(std::string digits) {
    std::erase(digits, ',');
    return std::stoll(digits);
}

// "m:ss" of the report -> seconds.
double Seconds(const std::string& clock) {
    // "1:35" gives 1 * 60 + 35 = 95. The text must hold a colon.
    auto colon = clock.find(':');
    return std::stod(clock.substr(0, colon)) * 60 + std::stod(clock.substr(colon + 1));
}

// The cells of each row of the table that follows `heading`.
std::vector<std::vector<std::string>> TableAfter(const std::string& html, const std::string& heading) {
    std::vector<std::vector<std::string>> rows;
    auto at = html.find(heading);
    if (at == std::string::npos) return rows;
    const std::string table = html.substr(at, html.find("</table>", at) - at);
    // Only rows made wholly of td cells with plain text match, which leaves out th header rows and
    // any row with markup inside a cell.
    static const std::regex row(R"(<tr[^>]*>((?:<td[^>]*>[^<]*</td>)+)</tr>)");
    static const std::regex cell(R"(<td[^>]*>([^<]*)</td>)");
    for (std::sregex_iterator r(table.begin(), table.end(), row), end; r != end; ++r) {
        const std::string cells = (*r)[1];
        std::vector<std::string> values;
        for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != end; ++c)
            values.push_back((*c)[1]);
        rows.push_back(values);
    }
    return rows;
}

// Levels bought in play, from a scene dump: every upgradable's level and every zone paid.
int LevelsBought(const nlohmann::json& dump) {
    // An absolute count, so a caller subtracts the starting scene's count from the final one: an
    // upgradable going from level 1 to 3 and one zone paid add 3.
    int levels = 0;
    for (const auto& object : dump)
        for (const auto& component : object["components"]) {
            const auto& fields = component["fields"];
            if (fields.contains("upgradeLevel")) levels += fields["upgradeLevel"].get<int>();
            // The type is tested first so that price is looked up on zones alone: operator[] on a
            // const JSON object requires the key to exist.
            if (component["type"] == "PurchaseZone" && fields["price"].get<int>() <= 0) ++levels;
        }
    return levels;
}

class ShortRun : public ::testing::Test {
protected:
    // 95 s: the report samples every 10 s, so its last sample is not the end of the run.
    static void SetUpTestSuite() { run_.Make("short", "--bot --seconds 95 --consent granted --fill 0.5"); }
    static void TearDownTestSuite() { run_.Remove(); }
    // Static because googletest builds a new fixture object for each test. The tests only read it,
    // so their order does not matter.
    static BotRun run_;
};
BotRun ShortRun::run_;

TEST_F(ShortRun, TheHeadlineStatesWhatTheSummaryStates) {
    std::smatch summary, headline;
    ASSERT_TRUE(std::regex_search(run_.summary, summary,
                                  std::regex(R"(([0-9.]+) s of game time[^]*cash (\d+), income (\d+)/min)")))
        << run_.summary;
    ASSERT_TRUE(
        std::regex_search(run_.html, headline,
                          std::regex(R"(class="headline">(\d+:\d\d) of game time; at the end ([\d,]+) cash )"
                                     R"(and an income of ([\d,]+) per minute)")))
        << run_.html.substr(0, 2000);
    EXPECT_EQ(Seconds(headline[1]), std::round(std::stod(summary[1])));
    EXPECT_EQ(Plain(headline[2]), Plain(summary[2]));
    EXPECT_EQ(Plain(headline[3]), Plain(summary[3]));
}

TEST_F(ShortRun, EveryPurchaseIsListedWithWhenItWasAffordableItsWaitAndItsPayback) {
    const auto purchases = TableAfter(run_.html, "<h2>Purchases</h2>");
    ASSERT_FALSE(purchases.empty());
    EXPECT_EQ(static_cast<int>(purchases.size()), LevelsBought(run_.endDump) - LevelsBought(run_.startDump))
        << "the table holds exactly the levels the scene gained";
    int waits = 0;
    // Columns used: 2 labels the failures, 4 is the price, 5 when it became affordable, 6 when it
    // was bought, 7 the wait, 8 the income added and 9 the payback.
    for (const auto& p : purchases) {
        ASSERT_EQ(p.size(), 10u);
        // A dash means no income figure; -1 then skips the payback check, as 0 does, which would
        // otherwise divide by zero.
        const std::int64_t price = Plain(p[4]), added = p[8] == "&mdash;" ? -1 : Plain(p[8]);
        const double bought = Seconds(p[6]);
        EXPECT_GT(price, 0) << p[2];
        if (p[5] != "&mdash;") {
            ++waits;
            EXPECT_LE(Seconds(p[5]), bought) << p[2];
            // One second of slack for rounding: 10.4 s and 20.6 s shown as 0:10 and 0:21 are 11 s
            // apart, while the wait of 10.2 s shows as 0:10.
            EXPECT_NEAR(Seconds(p[7]), bought - Seconds(p[5]), 1.0) << p[2] << " (each shown to the second)";
        }
        if (added > 0) {
            // The payback is price over added income, so 300 for 50 more per minute is 6.0; the
            // tolerance is half a step of one decimal.
            EXPECT_NEAR(std::stod(p[9]), static_cast<double>(price) / static_cast<double>(added), 0.05)
                << p[2];
        }
    }
    EXPECT_GT(waits, 0) << "the bot waits for cash before most purchases";
}

TEST_F(ShortRun, TheCsvHoldsTheTimeSeriesUpToTheEnd) {
    std::istringstream lines(run_.csv);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "game_time_s,cash,income_per_minute,level");
    // Below any game time, so a first row at 0 s passes the strictly increasing check.
    double previous = -1;
    std::vector<std::string> last;
    int rows = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string c; std::getline(fields, c, ',');) cells.push_back(c);
        ASSERT_EQ(cells.size(), 4u) << line;
        EXPECT_GT(std::stod(cells[0]), previous) << line;
        previous = std::stod(cells[0]);
        last = cells;
        ++rows;
    }
    // The 10 s samples from 10 to 90 s make nine rows; the tenth has to come from the start or the
    // end of the run.
    EXPECT_GE(rows, 10);
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(run_.summary, summary,
                                  std::regex(R"(([0-9.]+) s of game time[^]*cash (\d+), income (\d+)/min)")));
    // The last row must be the end near 95 s, not the sample at 90 s.
    EXPECT_NEAR(std::stod(last[0]), std::stod(summary[1]), 0.05);
    EXPECT_EQ(last[1], summary[2].str());
    EXPECT_EQ(last[2], summary[3].str());
    EXPECT_EQ(last[3], "\"The Parlour\"");
}

TEST_F(ShortRun, TheRunsSettingsAreListed) {
    std::map<std::string, std::string> settings;
    for (const auto& row : TableAfter(run_.html, "<h2>Run settings</h2>"))
        if (row.size() == 2) settings[row[0]] = row[1];
    EXPECT_EQ(settings["scene"], "level");
    EXPECT_EQ(settings["seed"], "3");
    EXPECT_EQ(settings["length"], "95 s of game time");
    EXPECT_EQ(settings["player"], "the autoplayer");
    EXPECT_EQ(settings["offers"], "decline");
    EXPECT_EQ(settings["--consent"], "granted");
    EXPECT_EQ(settings["--fill"], "0.5");
    EXPECT_EQ(settings.count("--report"), 0u) << "what the run writes is not one of its settings";
}

class LongRun : public ::testing::Test {
protected:
    // Past the half hour, with coarse frames to keep it short; the bot finishes the first layout.
    static void SetUpTestSuite() { run_.Make("long", "--bot --seconds 2000 --dt 0.25"); }
    static void TearDownTestSuite() { run_.Remove(); }
    static BotRun run_;
};
BotRun LongRun::run_;

// The box a label fills, in SVG units where y grows downwards: y0 is the top and y1 the baseline.
struct Label {
    double x0, x1, y0, y1;
    std::string text;
};

// The marker labels of every chart, with the room each takes: a generous 0.65 em a character,
// the font size high.
std::vector<std::vector<Label>> ChartLabels(const std::string& html) {
    std::vector<std::vector<Label>> charts;
    static const std::regex svg(R"(<svg[^]*?</svg>)");
    // Only attributes written before class are captured, so x, y and text-anchor have to come
    // before it.
    static const std::regex text(R"re(<text ([^>]*)class="(marklabel|levellabel)"[^>]*>([^<]*)</text>)re");
    static const std::regex x(R"re(\bx="([-0-9.]+)")re"), y(R"re(\by="([-0-9.]+)")re");
    for (std::sregex_iterator c(html.begin(), html.end(), svg), end; c != end; ++c) {
        const std::string chart = (*c)[0];
        std::vector<Label> labels;
        for (std::sregex_iterator t(chart.begin(), chart.end(), text); t != end; ++t) {
            const std::string attributes = (*t)[1];
            std::smatch mx, my;
            if (!std::regex_search(attributes, mx, x) || !std::regex_search(attributes, my, y)) {
                ADD_FAILURE() << "a marker label without a place of its own: " << (*t)[0];
                continue;
            }
            const double size = (*t)[2] == "levellabel" ? 11 : 10;
            const std::string words = (*t)[3];
            // size() counts bytes, so an entity or a multi-byte character makes the box wider,
            // never narrower. Ten plain characters at size 10 take 65 units.
            const double width = static_cast<double>(words.size()) * size * 0.65;
            const double left = std::stod(mx[1]), baseline = std::stod(my[1]);
            const bool toLeft = attributes.find("text-anchor=\"end\"") != std::string::npos;
            // With text-anchor end, x is the right edge: at x 200 a label 65 wide covers 135 to
            // 200.
            labels.push_back({toLeft ? left - width : left, toLeft ? left : left + width, baseline - size,
                              baseline, words});
        }
        charts.push_back(labels);
    }
    return charts;
}

TEST_F(LongRun, NoTwoMarkerLabelsOverlap) {
    const auto charts = ChartLabels(run_.html);
    ASSERT_EQ(charts.size(), 2u);
    for (const auto& labels : charts) {
        ASSERT_GE(labels.size(), 5u) << "tile unlocks and the level's completion are marked";
        for (std::size_t i = 0; i < labels.size(); ++i)
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const Label &a = labels[i], &b = labels[j];
                // One gap on either axis is enough, and boxes that just touch count as apart.
                const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
                EXPECT_TRUE(apart) << "'" << a.text << "' and '" << b.text << "' overlap";
            }
    }
}

// Cash piles up once the first layout is bought out; on a linear axis everything before is flat.
TEST_F(LongRun, CashAndIncomeUseLogarithmicAxesWithEvenlySpacedDecades) {
    EXPECT_NE(run_.html.find(">Cash (logarithmic)</text>"), std::string::npos);
    EXPECT_NE(run_.html.find(">Income per minute (logarithmic)</text>"), std::string::npos);
    const std::string chart =
        run_.html.substr(run_.html.find("<svg"), run_.html.find("</svg>") - run_.html.find("<svg"));
    static const std::regex tick(R"re(y="([0-9.]+)" class="axis" text-anchor="end">([0-9,]+)</text>)re");
    std::vector<std::pair<double, std::int64_t>> decades;  // (y, value) of the ticks at 1, 10, 100 ...
    for (std::sregex_iterator t(chart.begin(), chart.end(), tick), end; t != end; ++t) {
        std::string digits = (*t)[2];
        std::erase(digits, ',');
        // Keeps a 1 followed by zeros alone: "1" and "1000" pass, "1200" and "2000" do not. The
        // search starts at index 1, past the leading digit.
        if (digits.find_first_not_of('0', 1) == std::string::npos && digits[0] == '1')
            decades.emplace_back(std::stod((*t)[1]), Plain(digits));
    }
    ASSERT_GE(decades.size(), 4u);
    for (std::size_t i = 1; i < decades.size(); ++i) {
        EXPECT_EQ(decades[i].second, decades[i - 1].second * 10);
        // y falls as values rise, hence the previous minus the current. Each step of ten must take
        // the same height, give or take 0.2 for rounded coordinates.
        EXPECT_NEAR(decades[i - 1].first - decades[i].first, decades[0].first - decades[1].first, 0.2);
    }
}

TEST_F(ShortRun, AShortRunKeepsLinearAxes) {
    EXPECT_EQ(run_.html.find("(logarithmic)"), std::string::npos);
}

}  // namespace
