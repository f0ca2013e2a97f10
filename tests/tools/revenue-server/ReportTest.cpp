#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
        Add({{"record_id", "2"},
             {"event_timestamp", std::to_string(kDec30 + 20)},
             {"network_name", "Beta"},
             {"country", "DE"},
             {"publisher_revenue", "0.01"},
             {"ad_mediation", "IronSource"}});
        Add({{"record_id", "3"},
             {"event_timestamp", std::to_string(kDec30 + kDay)},
             {"network_name", "Alpha"},
             {"country", "US"},
             {"publisher_revenue", nullptr},
             {"ad_mediation", "MoPub"},
             {"adunit_id", "u1"},
             {"adunit_name", "Rewarded"}});
        Add({{"record_id", "4"},
             {"event_timestamp", std::to_string(kDec30 + kDay + 5)},
             {"network_name", "Alpha"},
             {"country", "US"},
             {"publisher_revenue", 0.03},
             {"ad_mediation", "MoPub"},
             {"adunit_id", "u2"}});
    }
    void Add(const nlohmann::json& r) {
        std::string error;
        ASSERT_EQ(store_.Add(revenue::RecordKey(r), "/send-data/v1", r.dump(), error),
                  revenue::AddResult::Stored);
    }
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
    const Case cases[] = {
        {ReportBy::Day, {{"2026-12-30", 2, 0.03}, {"2026-12-31", 2, 0.03}}},
        {ReportBy::Network, {{"Alpha", 3, 0.05}, {"Beta", 1, 0.01}}},
        {ReportBy::Country, {{"DE", 1, 0.01}, {"US", 3, 0.05}}},
        {ReportBy::Mediation, {{"IronSource", 1, 0.01}, {"MoPub", 3, 0.05}}},
        {ReportBy::AdUnit, {{"(none)", 1, 0.01}, {"Rewarded (u1)", 2, 0.02}, {"u2", 1, 0.03}}},
    };
    for (const Case& c : cases) {
        revenue::Report report = Build(c.by);
        ASSERT_EQ(report.rows.size(), c.groups.size());
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(report.rows[i].group, c.groups[i].name);
            EXPECT_EQ(report.rows[i].impressions, c.groups[i].impressions) << c.groups[i].name;
            EXPECT_NEAR(report.rows[i].Revenue(), c.groups[i].revenue, 1e-12) << c.groups[i].name;
        }
        EXPECT_EQ(report.total.impressions, 4);
        EXPECT_NEAR(report.total.Revenue(), 0.06, 1e-12);
        EXPECT_NEAR(report.total.Ecpm(), 15.0, 1e-9) << "revenue per thousand impressions";
    }
}

TEST_F(ReportTest, FromAndToTakeWholeDaysAtBothEnds) {
    EXPECT_EQ(Build(ReportBy::Day, "2026-12-31").total.impressions, 2);
    EXPECT_EQ(Build(ReportBy::Day, {}, "2026-12-30").total.impressions, 2);
    EXPECT_EQ(Build(ReportBy::Day, "2026-12-30", "2026-12-31").total.impressions, 4);
    EXPECT_EQ(Build(ReportBy::Day, "2027-01-01").total.impressions, 0);
}

TEST_F(ReportTest, PrintsATableCsvAndJson) {
    revenue::Report report = Build(ReportBy::Network);
    std::string table = revenue::FormatReport(report, ReportBy::Network, ReportFormat::Table);
    EXPECT_NE(table.find("network"), std::string::npos);
    EXPECT_NE(table.find("Alpha               3          0.050000       16.6667"), std::string::npos)
        << table;
    EXPECT_NE(table.find("total               4          0.060000       15.0000"), std::string::npos)
        << table;
    EXPECT_EQ(revenue::FormatReport(report, ReportBy::Network, ReportFormat::Csv),
              "network,impressions,revenue,ecpm\nAlpha,3,0.050000,16.6667\nBeta,1,0.010000,10.0000\n");
    auto json = nlohmann::json::parse(revenue::FormatReport(report, ReportBy::Network, ReportFormat::Json));
    EXPECT_EQ(json["by"], "network");
    EXPECT_EQ(json["groups"][1]["network"], "Beta");
    EXPECT_EQ(json["groups"][1]["impressions"], 1);
    EXPECT_DOUBLE_EQ(json["total"]["revenue"].get<double>(), 0.06);
}

TEST(ReportCommand, RefusesBadInputWithOneLine) {
    auto dir = std::filesystem::temp_directory_path() / ("mansion-report-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {{}, 2, "--db"},
        {{"--db", "x.db", "--by", "planet"}, 2, "planet"},
        {{"--db", "x.db", "--format", "xml"}, 2, "xml"},
        {{"--db", "x.db", "--from", "2026-02-30"}, 2, "2026-02-30"},
        {{"--db", "x.db", "--from", "2026-12-31", "--to", "2026-12-30"}, 2, "after"},
        {{"--db", (dir / "missing.db").string()}, 1, "no record database"},
        {{"--db", dir.string()}, 1, "not a regular file"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(revenue::RunReportCommand(c.args, out, err), c.code) << testing::PrintToString(c.args);
        const std::string said = err.str();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
