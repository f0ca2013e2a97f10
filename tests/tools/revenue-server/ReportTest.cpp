/*
 * Checks how stored revenue records are summed into reports, first through the library and then
 * through the server program's report command. The library tests share a fixture that fills an
 * in-memory store with four fixed records; each expected figure follows from those four, so
 * changing one record means recomputing the tables below. A test builds a report for one grouping
 * and an optional range of days, then compares its rows or its formatted text. The command tests
 * start the real binary through a shell and look at its exit code and combined output.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "RecordStore.h"
#include "Report.h"

namespace {

using revenue::ReportBy;
using revenue::ReportFormat;

constexpr std::int64_t kDec30 = 1798588800;  // 2026-12-30 00:00 UTC
constexpr std::int64_t kDay = 86400;

// The four records add up to 0.02 + 0.01 + 0 + 0.03 = 0.06 over 4 impressions, two on each day.
// Every test starts from a freshly filled store.
class ReportTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.Open(":memory:", error)) << error;
        // Two days, two networks, two countries; one record without revenue, one with its
        // revenue as text, one without an event time (it counts on its arrival day: today).
        Add({{"record_id", "1"},
             {"event_timestamp", std::to_string(kDec30 + 10)},
             {"network_name", "Alpha"},
             {"country", "US"},
             {"publisher_revenue", 0.02},
             {"ad_mediation", "MoPub"},
             {"adunit_id", "u1"},
             {"adunit_name", "Rewarded"}});
        // Revenue given as text must add up like a number. With no ad unit fields, this record
        // lands in the "(none)" group.
        Add({{"record_id", "2"},
             {"event_timestamp", std::to_string(kDec30 + 20)},
             {"network_name", "Beta"},
             {"country", "DE"},
             {"publisher_revenue", "0.01"},
             {"ad_mediation", "IronSource"}});
        // Exactly midnight, the first second of 2026-12-31, so it tests the edge between the days.
        // The null revenue still counts as an impression and adds nothing: Alpha has 3 impressions
        // but only 0.02 + 0.03.
        Add({{"record_id", "3"},
             {"event_timestamp", std::to_string(kDec30 + kDay)},
             {"network_name", "Alpha"},
             {"country", "US"},
             {"publisher_revenue", nullptr},
             {"ad_mediation", "MoPub"},
             {"adunit_id", "u1"},
             {"adunit_name", "Rewarded"}});
        // An ad unit with an id and no name is shown by the bare id, "u2", where the others read
        // "Rewarded (u1)".
        Add({{"record_id", "4"},
             {"event_timestamp", std::to_string(kDec30 + kDay + 5)},
             {"network_name", "Alpha"},
             {"country", "US"},
             {"publisher_revenue", 0.03},
             {"ad_mediation", "MoPub"},
             {"adunit_id", "u2"}});
    }
    // Goes the way a record is stored: key from the parsed record, then the JSON text. The
    // record_id values must stay distinct, since each call expects a newly stored row. A failed
    // ASSERT_EQ leaves only this helper, not SetUp.
    void Add(const nlohmann::json& r) {
        std::string error;
        ASSERT_EQ(store_.Add(revenue::RecordKey(r), "/send-data/v1", r.dump(), error),
                  revenue::AddResult::Stored);
    }
    // A bound that is not given stays unset in the query, which leaves that end of the range open.
    // EXPECT_TRUE is used because the ASSERT macros can't return from a function with a result.
    revenue::Report Build(ReportBy by, std::optional<std::string> from = {},
                          std::optional<std::string> to = {}) {
        revenue::ReportQuery q;
        q.by = by;
        if (from) q.fromDay = revenue::ParseDay(*from);
        if (to) q.toDay = revenue::ParseDay(*to);
        revenue::Report report;
        std::string error;
        EXPECT_TRUE(revenue::BuildReport(store_, q, report, error)) << error;
        return report;
    }
    revenue::RecordStore store_;
};

struct Group {
    std::string name;
    std::int64_t impressions;
    double revenue;
};

TEST_F(ReportTest, CountsImpressionsAndRevenuePerGroup) {
    struct Case {
        ReportBy by;
        std::vector<Group> groups;
    };
    // Groups stand in the order the report must give them, ascending by name; "(none)" comes first
    // because a parenthesis sorts before letters. "Rewarded (u1)" joins records 1 and 3, hence 2
    // impressions and 0.02.
    const Case cases[] = {
        {ReportBy::Day, {{"2026-12-30", 2, 0.03}, {"2026-12-31", 2, 0.03}}},
        {ReportBy::Network, {{"Alpha", 3, 0.05}, {"Beta", 1, 0.01}}},
        {ReportBy::Country, {{"DE", 1, 0.01}, {"US", 3, 0.05}}},
        {ReportBy::Mediation, {{"IronSource", 1, 0.01}, {"MoPub", 3, 0.05}}},
        {ReportBy::AdUnit, {{"(none)", 1, 0.01}, {"Rewarded (u1)", 2, 0.02}, {"u2", 1, 0.03}}},
    };
    for (const Case& c : cases) {
        revenue::Report report = Build(c.by);
        // Must be an ASSERT: the loop below indexes report.rows by the expected count.
        ASSERT_EQ(report.rows.size(), c.groups.size());
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(report.rows[i].group, c.groups[i].name);
            EXPECT_EQ(report.rows[i].impressions, c.groups[i].impressions) << c.groups[i].name;
            EXPECT_NEAR(report.rows[i].Revenue(), c.groups[i].revenue, 1e-12) << c.groups[i].name;
        }
        EXPECT_EQ(report.total.impressions, 4);
        EXPECT_NEAR(report.total.Revenue(), 0.06, 1e-12);
        // 0.06 / 4 * 1000 = 15. The total is the same for every grouping, as each record falls
        // into exactly one group.
        EXPECT_NEAR(report.total.Ecpm(), 15.0, 1e-9) << "revenue per thousand impressions";
    }
}

TEST_F(ReportTest, FromAndToTakeWholeDaysAtBothEnds) {
    // Record 3 at midnight is included, so the lower bound takes in the first second of its day.
    EXPECT_EQ(Build(ReportBy::Day, "2026-12-31").total.impressions, 2);
    // Records 1 and 2 lie 10 and 20 seconds after midnight; an upper bound read as the start of
    // the day would lose both.
    EXPECT_EQ(Build(ReportBy::Day, {}, "2026-12-30").total.impressions, 2);
    EXPECT_EQ(Build(ReportBy::Day, "2026-12-30", "2026-12-31").total.impressions, 4);
    // A range without records is still a successful report, with a total of zero.
    EXPECT_EQ(Build(ReportBy::Day, "2027-01-01").total.impressions, 0);
}

TEST_F(ReportTest, PrintsATableCsvAndJson) {
    revenue::Report report = Build(ReportBy::Network);
    std::string table = revenue::FormatReport(report, ReportBy::Network, ReportFormat::Table);
    EXPECT_NE(table.find("network"), std::string::npos);
    // The spacing is part of the check, so changing a column width breaks it. The last figure is
    // 0.05 / 3 * 1000, rounded to four places.
    EXPECT_NE(table.find("Alpha               3          0.050000       16.6667"), std::string::npos)
        << table;
    EXPECT_NE(table.find("total               4          0.060000       15.0000"), std::string::npos)
        << table;
    EXPECT_EQ(revenue::FormatReport(report, ReportBy::Network, ReportFormat::Csv),
              "network,impressions,revenue,ecpm\nAlpha,3,0.050000,16.6667\nBeta,1,0.010000,10.0000\n");
    auto json = nlohmann::json::parse(revenue::FormatReport(report, ReportBy::Network, ReportFormat::Json));
    EXPECT_EQ(json["by"], "network");
    // In JSON the name of the grouping is also the key that holds each group's name. Beta is at
    // index 1 because the groups keep the order of the rows.
    EXPECT_EQ(json["groups"][1]["network"], "Beta");
    EXPECT_EQ(json["groups"][1]["impressions"], 1);
    EXPECT_DOUBLE_EQ(json["total"]["revenue"].get<double>(), 0.06);
}

// The program's exit code and everything it printed.
std::pair<int, std::string> RunServer(const std::vector<std::string>& args) {
    // The command goes through a shell, so each argument is put in single quotes; an argument must
    // not contain a single quote itself.
    std::string cmd = REVENUE_SERVER_BIN;
    for (const auto& a : args) cmd += " '" + a + "'";
    // popen reads only standard output, so standard error is merged in to catch the error messages
    // too.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[4096];
    while (p != nullptr && fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    // pclose waits for the program and returns its wait status, not its exit code. The macros
    // below unpack it, and any end other than a normal exit becomes -1, as does a failed popen.
    int status = p != nullptr ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ReportCommand, RefusesBadInputWithOneLine) {
    auto dir = std::filesystem::temp_directory_path() / ("mansion-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    // Code 2 stands for arguments that are wrong in themselves, code 1 for well-formed ones whose
    // database can't be used. The last case passes the folder itself as the database.
    const Case cases[] = {
        {{"report"}, 2, "--db"},
        {{"report", "--db", "x.db", "--by", "planet"}, 2, "planet"},
        {{"report", "--db", "x.db", "--format", "xml"}, 2, "xml"},
        {{"report", "--db", "x.db", "--from", "2026-02-30"}, 2, "2026-02-30"},
        {{"report", "--db", "x.db", "--from", "2026-12-31", "--to", "2026-12-30"}, 2, "after"},
        {{"report", "--db", (dir / "missing.db").string()}, 1, "no record database"},
        {{"report", "--database", dir.string()}, 1, "not a regular file"},
    };
    for (const Case& c : cases) {
        auto [code, said] = RunServer(c.args);
        EXPECT_EQ(code, c.code) << testing::PrintToString(c.args) << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // Exactly one newline: the message is a single finished line, with no usage text after it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    std::filesystem::remove_all(dir);
}

TEST(ReportCommand, PrintsTheReportOfAStoredDatabase) {
    auto dir = std::filesystem::temp_directory_path() / ("mansion-report-db-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string db = (dir / "records.db").string();
    {
        // The inner block closes the store before the program opens the same file.
        revenue::RecordStore store;
        std::string error;
        ASSERT_TRUE(store.Open(db, error)) << error;
        nlohmann::json r = {{"record_id", "a"},
                            {"network_name", "Alpha"},
                            {"publisher_revenue", 0.5},
                            {"event_timestamp", std::to_string(kDec30)}};
        ASSERT_EQ(store.Add(revenue::RecordKey(r), "/send-data/v1", r.dump(), error),
                  revenue::AddResult::Stored);
    }
    auto [code, out] = RunServer({"report", "--db", db, "--by", "network", "--format", "csv"});
    EXPECT_EQ(code, 0) << out;
    // One impression at 0.5 gives 0.5 / 1 * 1000 = 500. The whole output is compared, so nothing
    // else may be printed along with the CSV.
    EXPECT_EQ(out, "network,impressions,revenue,ecpm\nAlpha,1,0.500000,500.0000\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
