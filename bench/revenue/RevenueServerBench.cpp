// The revenue server's throughput: client threads post records over keep-alive connections to
// revenue-server processes, and the figure is records stored per second of wall time.
//
// BM_Sqlite/threads           one process on an SQLite file (WAL, group commit); TMPDIR picks
//                             the disk
// BM_Postgres/processes       one or two processes on one PostgreSQL database (a throw-away
//                             cluster with fsync on); the counter second_adds is what the
//                             second process adds, as a share of the first one's rate
//
// Every record is new (its own record_id), so each post is a stored row.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#include "PgCluster.h"
#include "RecordStore.h"
#include "ServerProcess.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 128;
constexpr int kRecordsPerClient = 600;

// A record the size of the game's, with its own id.
std::string Record(int client, int n) {
    return R"({"app_version":"0.1.0","adunit_id":"b195f8dd8ded45fe847ad89ed1d016da","adunit_name":"Rewarded",)"
           R"("adunit_format":"Rewarded","id":"1f0e0d0c0b0a0908","currency":"USD","publisher_revenue":0.012345,)"
           R"("adgroup_id":"group-2","adgroup_name":"SimulatedHouseNetwork Rewarded","adgroup_type":"network",)"
           R"("adgroup_priority":2,"country":"US","precision":"estimated","network_name":"SimulatedHouseNetwork",)"
           R"("network_placement_id":"SimulatedHouseNetwork-Rewarded","ad_mediation":"MoPub",)"
           R"("app_id":"com.mansion.game","appsflyer_id":"1700000000000-1234567890123456789",)"
           R"("server_version":"v1","event_timestamp":"1798588800","request_timestamp":"1798588801",)"
           R"("record_id":")" +
           std::to_string(getpid()) + "-" + std::to_string(client) + "-" + std::to_string(n) + "\"}";
}

// Posts from kClients threads, spread over the servers' ports; records per second.
double Post(const std::vector<int>& ports, int& failures) {
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", ports[static_cast<std::size_t>(c) % ports.size()]);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30, 0);
            for (int n = 0; n < kRecordsPerClient; ++n) {
                auto r = client.Post("/send-data/v1", Record(c, n), "application/json");
                if (!r || r->status != 200) ++failed;
            }
        });
    for (auto& t : clients) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    failures = failed.load();
    return kClients * kRecordsPerClient / seconds;
}

std::vector<std::string> ServerArgs(const std::string& database) {
    return {"--database", database, "--quiet", "--workers", "64", "--max-per-address", "256"};
}

void BM_Sqlite(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("mansion-revenue-bench-" + std::to_string(getpid()));
    double rate = 0;
    int failures = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        testing_support::ServerProcess server;
        std::string error;
        if (!server.Start(REVENUE_SERVER_BIN, ServerArgs((dir / "records.db").string()), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        rate = Post({server.port()}, failures);
        server.Stop();
    }
    fs::remove_all(dir);
    state.counters["records_per_s"] = rate;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_Sqlite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Postgres(benchmark::State& state) {
    if (testing_support::PgCluster::BinDir().empty()) {
        state.SkipWithError("PostgreSQL (initdb, pg_ctl) is not installed");
        return;
    }
    double one = 0, two = 0;
    int failures = 0, more = 0;
    for (auto _ : state) {
        testing_support::PgCluster cluster;
        std::string error;
        if (!cluster.Start(error, /*durable=*/true)) {
            state.SkipWithError(error.c_str());
            return;
        }
        testing_support::ServerProcess a, b;
        if (!a.Start(REVENUE_SERVER_BIN, ServerArgs(cluster.Url()), error) ||
            !b.Start(REVENUE_SERVER_BIN, ServerArgs(cluster.Url()), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        one = Post({a.port()}, failures);
        two = Post({a.port(), b.port()}, more);
        failures += more;
    }
    state.counters["one_process_records_per_s"] = one;
    state.counters["two_processes_records_per_s"] = two;
    state.counters["second_adds"] = one > 0 ? (two - one) / one : 0;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_Postgres)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
