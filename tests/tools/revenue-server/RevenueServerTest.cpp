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

extern char** environ;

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
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child Spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    c.out = fdopen(pipeFds[0], "r");
    return c;
}

std::string ReadLine(FILE* f) {
    char buffer[4096];
    return fgets(buffer, sizeof buffer, f) ? std::string(buffer) : std::string();
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
