// The record store in PostgreSQL, against a throw-away cluster. Skipped only where PostgreSQL's
// programs are not installed.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <set>
#include <thread>

#include "PgCluster.h"
#include "RecordStore.h"
#include "Report.h"
#include "ServerProcess.h"

namespace {

using testing_support::PgCluster;

// Each test gets its own fixture object and so its own empty cluster. Locals of a test body, such
// as server processes and open stores, are destroyed before cluster_, so their connections are
// gone by the time PostgreSQL stops.
class PostgresTest : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so this check has to
        // come before Start, which needs the programs.
        if (PgCluster::BinDir().empty()) GTEST_SKIP() << "PostgreSQL (initdb, pg_ctl) is not installed";
        std::string error;
        ASSERT_TRUE(cluster_.Start(error)) << error;
    }
    PgCluster cluster_;
};

// Two server processes behind one database, four clients posting the same 300 records to both
// in different orders at once: every answer is "ok" and every record has one row.
TEST_F(PostgresTest, TwoServerProcessesStoreEachOfTheirOverlappingRecordsOnce) {
    testing_support::ServerProcess a, b;
    std::string error;
    ASSERT_TRUE(a.Start(REVENUE_SERVER_BIN, {"--database", cluster_.Url(), "--quiet"}, error)) << error;
    ASSERT_TRUE(b.Start(REVENUE_SERVER_BIN, {"--database", cluster_.Url(), "--quiet"}, error)) << error;
    constexpr int kRecords = 300;
    // The text depends on i alone, so all four clients send identical bytes for one record. For i
    // = 7 it has only the id "imp-7" and the revenue, for i = 8 it also has the record_id "rec-8".
    auto body = [](int i) {
        // Half carry an id of their own, half are told apart by their content.
        nlohmann::json r = {{"id", "imp-" + std::to_string(i)}, {"publisher_revenue", 0.001 * i}};
        if (i % 2 == 0) r["record_id"] = "rec-" + std::to_string(i);
        return r.dump();
    };
    std::vector<std::thread> clients;
    std::atomic<int> notOk{0};
    for (int k = 0; k < 4; ++k)
        clients.emplace_back([&, k] {
            // Clients 0 and 2 talk to a, 1 and 3 to b. With the direction chosen below, each
            // server gets one client going up and one going down, so repeats meet both within a
            // process and across the two.
            httplib::Client client("127.0.0.1", (k % 2 == 0 ? a : b).port());
            client.set_keep_alive(true);
            client.set_read_timeout(30, 0);
            for (int n = 0; n < kRecords; ++n) {
                // For k = 2 and n = 0 this gives i = 299. Each record is posted four times, 1200
                // posts in all.
                int i = k < 2 ? n : kRecords - 1 - n;  // two from the front, two from the back
                auto r = client.Post("/send-data/v1", body(i), "application/json");
                // The order matters: r may hold no response, and the body is parsed only after a
                // 200.
                if (!r || r->status != 200 || nlohmann::json::parse(r->body)["status"] != "ok") ++notOk;
            }
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(notOk.load(), 0);
    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(b.Stop(), 0);

    revenue::RecordStore store;
    ASSERT_TRUE(store.Open(cluster_.Url(), error)) << error;
    // A multiset keeps repeats and the set below drops them, so both sizes are needed: 299
    // different ids with one stored twice would still give 300 here, but only 299 in the set.
    std::multiset<std::string> ids;
    for (const auto& r : store.All()) ids.insert(nlohmann::json::parse(r.json)["id"].get<std::string>());
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRecords));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), static_cast<std::size_t>(kRecords))
        << "no record twice";
}

TEST_F(PostgresTest, TheReportGivesTheSameNumbersAsFromSqlite) {
    revenue::RecordStore sqlite, postgres;
    std::string error;
    ASSERT_TRUE(sqlite.Open(":memory:", error)) << error;
    ASSERT_TRUE(postgres.Open(cluster_.Url(), error)) << error;
    const char* networks[] = {"Alpha", "Beta", "Gamma"};
    const char* countries[] = {"US", "DE", "BR", "JP"};
    for (int i = 0; i < 200; ++i) {
        // The moduli differ so that the groupings cut the records differently. Timestamps are an
        // hour apart, so 200 records run from 2026-12-30 00:00 UTC to 2027-01-07 07:00. Revenue
        // for i = 20 is 0.000123 * 3 + 0.01 = 0.010369.
        nlohmann::json r = {{"record_id", "r" + std::to_string(i)},
                            {"network_name", networks[i % 3]},
                            {"country", countries[i % 4]},
                            {"adunit_id", "unit-" + std::to_string(i % 5)},
                            {"adunit_name", "Rewarded"},
                            {"ad_mediation", i % 2 ? "MoPub" : "IronSource"},
                            {"event_timestamp", std::to_string(1798588800 + 3600 * i)},
                            {"publisher_revenue", 0.000123 * (i % 17) + 0.01}};
        // One key serves both stores, so a difference in the reports can't come from how the
        // records were identified.
        std::string key = revenue::RecordKey(r);
        ASSERT_EQ(sqlite.Add(key, "/send-data/v1", r.dump(), error), revenue::AddResult::Stored) << error;
        ASSERT_EQ(postgres.Add(key, "/send-data/v1", r.dump(), error), revenue::AddResult::Stored) << error;
    }
    for (auto by : {revenue::ReportBy::Day, revenue::ReportBy::Network, revenue::ReportBy::AdUnit,
                    revenue::ReportBy::Country, revenue::ReportBy::Mediation}) {
        revenue::ReportQuery query;
        query.by = by;
        // Leaves out the first 24 records, those of 2026-12-30, so the lower bound is compared
        // between the two databases as well.
        query.fromDay = revenue::ParseDay("2026-12-31");
        revenue::Report fromSqlite, fromPostgres;
        ASSERT_TRUE(revenue::BuildReport(sqlite, query, fromSqlite, error)) << error;
        ASSERT_TRUE(revenue::BuildReport(postgres, query, fromPostgres, error)) << error;
        // Two empty reports would format alike, so this makes sure that there is something to
        // compare.
        EXPECT_GT(fromSqlite.total.impressions, 0);
        for (auto format :
             {revenue::ReportFormat::Table, revenue::ReportFormat::Csv, revenue::ReportFormat::Json})
            EXPECT_EQ(revenue::FormatReport(fromSqlite, by, format),
                      revenue::FormatReport(fromPostgres, by, format));
    }
}

TEST(PostgresStore, AnUnreachableDatabaseIsOneLineWithoutThePassword) {
    revenue::RecordStore store;
    std::string error;
    // The host is a folder that does not exist, so the connection fails without any cluster, and
    // the test can do without the fixture.
    EXPECT_FALSE(store.Open("postgresql://mansion:s3cret@/postgres?host=/nonexistent&port=5432", error));
    EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

}  // namespace
