#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FaultPlan.h"
#include "RecordStore.h"
#include "RevenueServer.h"
#include "ServerProcess.h"

namespace {

namespace fs = std::filesystem;

fs::path TempFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("mansion-revenue-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

class RevenueServerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.Open(":memory:", error)) << error;
        ASSERT_TRUE(server_.Start("127.0.0.1", 0, error)) << error;
    }
    httplib::Result Post(const std::string& path, const std::string& body) {
        httplib::Client client("127.0.0.1", server_.port());
        client.set_read_timeout(5, 0);
        return client.Post(path.c_str(), body, "application/json");
    }

    revenue::RecordStore store_;
    revenue::FaultPlan faults_;
    revenue::RevenueServer server_{store_, faults_};
};

TEST_F(RevenueServerTest, ServesTheHandlerOverHttpOnLoopback) {
    auto ok = Post("/send-data/v1", R"({"id":"a"})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(nlohmann::json::parse(ok->body)["status"], "ok");
    auto bad = Post("/send-data/v1", "nope");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    auto huge = Post("/send-data/v1", "{\"a\":\"" + std::string(2u << 20, 'x') + "\"}");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(nlohmann::json::parse(huge->body, nullptr, false)["status"], "error");
    EXPECT_EQ(store_.Count(), 1);
}

TEST_F(RevenueServerTest, ADroppedConnectionLeavesTheClientWithoutAnAnswer) {
    faults_.Script(revenue::FaultKind::Drop);
    auto dropped = Post("/send-data/v1", "{}");
    EXPECT_TRUE(!dropped || dropped->body.empty()) << "got a whole answer: " << dropped->body;
    EXPECT_EQ(store_.Count(), 0);
    auto next = Post("/send-data/v1", "{}");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
}

TEST_F(RevenueServerTest, StopsAndStartsAgainOnTheSamePort) {
    int port = server_.port();
    server_.Stop();
    EXPECT_FALSE(Post("/send-data/v1", "{}")) << "nobody should listen after Stop";
    std::string error;
    ASSERT_TRUE(server_.Start("127.0.0.1", port, error)) << error;
    auto r = Post("/send-data/v1", "{}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// The program itself: serve on a free port, take a record, stop on SIGTERM, list the records.
using testing_support::Child;
using testing_support::ReadLine;
using testing_support::Spawn;
using testing_support::Wait;

TEST(RevenueServerProgram, ServesStoresAndListsRecordsAsJsonLines) {
    fs::path dir = TempFolder("program");
    std::string db = (dir / "records.db").string();
    Child server = Spawn({REVENUE_SERVER_BIN, "--port", "0", "--db", db, "--quiet"});
    ASSERT_GT(server.pid, 0);
    std::string first = ReadLine(server.out);
    auto at = first.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << first;
    int port = std::stoi(first.substr(at + 17));

    httplib::Client client("127.0.0.1", port);
    for (const char* body : {R"({"n":1,"ad_mediation":"MoPub"})", R"({"n":2,"ad_mediation":"IronSource"})"}) {
        auto r = client.Post("/send-data/v1", body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    kill(server.pid, SIGTERM);
    EXPECT_EQ(Wait(server.pid), 0);
    fclose(server.out);

    Child list = Spawn({REVENUE_SERVER_BIN, "--list", "--db", db});
    ASSERT_GT(list.pid, 0);
    std::vector<nlohmann::json> lines;
    for (std::string line = ReadLine(list.out); !line.empty(); line = ReadLine(list.out))
        lines.push_back(nlohmann::json::parse(line));
    fclose(list.out);
    EXPECT_EQ(Wait(list.pid), 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["n"], 1);
    EXPECT_EQ(lines[1]["ad_mediation"], "IronSource");
    fs::remove_all(dir);
}

TEST(RevenueServerProgram, RefusesBadFlagsWithExitCodeTwo) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "0"},
                                          {"--db", "x.db", "--fail", "explode"},
                                          {"--db", "x.db", "--fail-rate", "2"},
                                          {"--db", "x.db", "--bogus"}}) {
        args.insert(args.begin(), REVENUE_SERVER_BIN);
        Child c = Spawn(args);
        ASSERT_GT(c.pid, 0);
        fclose(c.out);
        EXPECT_EQ(Wait(c.pid), 2) << args[1] << " " << args[2];
    }
}

}  // namespace
