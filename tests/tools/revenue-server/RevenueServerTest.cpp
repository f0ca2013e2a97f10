/*
 * Tests the HTTP server over real loopback sockets, and then the finished program as a child
 * process. The first tests share a fixture whose server runs in the test process, so its store and
 * fault plan can be reached directly. The load tests build their own server, because limits are
 * set between construction and Start; they use raw sockets to hold requests open, and the server's
 * counters to see what it did. The program tests see only what a user would: flags, printed lines,
 * signals and exit codes.
 */
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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

// The process id keeps test runs at the same time apart. Ids are reused, so a folder left by an
// earlier run is emptied first.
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
        // Port 0 lets the system choose a free port; the tests ask server_.port() for the real
        // one.
        ASSERT_TRUE(server_.Start("127.0.0.1", 0, error)) << error;
    }
    // A new client, and so a new connection, for every call: a connection cut by one request can't
    // affect the next.
    httplib::Result Post(const std::string& path, const std::string& body) {
        httplib::Client client("127.0.0.1", server_.port());
        client.set_read_timeout(5, 0);
        return client.Post(path.c_str(), body, "application/json");
    }

    revenue::RecordStore store_;
    revenue::FaultPlan faults_;
    // Declared after the store and the fault plan so that it is destroyed first, while both still
    // exist.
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
    // 2u << 20 is 2,097,152 characters, over the size limit for a body. Even this refusal, which
    // comes before the record is looked at, has to carry the JSON error body.
    auto huge = Post("/send-data/v1", "{\"a\":\"" + std::string(2u << 20, 'x') + "\"}");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(nlohmann::json::parse(huge->body, nullptr, false)["status"], "error");
    EXPECT_EQ(store_.Count(), 1);
}

TEST_F(RevenueServerTest, ADroppedConnectionLeavesTheClientWithoutAnAnswer) {
    faults_.Script(revenue::FaultKind::Drop);
    auto dropped = Post("/send-data/v1", "{}");
    // The client may see a failed request or a reply with an empty body; either counts as no
    // answer.
    EXPECT_TRUE(!dropped || dropped->body.empty()) << "got a whole answer: " << dropped->body;
    EXPECT_EQ(store_.Count(), 0);
    // The script held one fault, so the same body now goes through.
    auto next = Post("/send-data/v1", "{}");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
}

TEST_F(RevenueServerTest, StopsAndStartsAgainOnTheSamePort) {
    // Read before Stop, while the server still has the port that the system chose.
    int port = server_.port();
    server_.Stop();
    EXPECT_FALSE(Post("/send-data/v1", "{}")) << "nobody should listen after Stop";
    std::string error;
    ASSERT_TRUE(server_.Start("127.0.0.1", port, error)) << error;
    auto r = Post("/send-data/v1", "{}");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

// A client that connects from `from` (any 127.x.y.z address reaches the loopback server) and
// sends its headers one line at a time, never finishing them.
class SlowClient {
public:
    SlowClient(const std::string& from, int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The local port stays 0, so the system picks one; only the source address is fixed. bind
        // has to come before connect, otherwise the system would choose the address, and the
        // per-address cap could not be tested.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
        Send("POST /send-data/v1 HTTP/1.1\r\n");
    }
    SlowClient(const SlowClient&) = delete;
    SlowClient& operator=(const SlowClient&) = delete;
    ~SlowClient() { close(fd_); }
    void Send(const std::string& text) const {
        // The server may already have closed this connection, which is an expected outcome here.
        // MSG_NOSIGNAL turns that into an ignored error instead of a SIGPIPE that would end the
        // test program.
        [[maybe_unused]] ssize_t n = send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
    }
    // What the server sends before it closes the connection; a hang guard of `guardSeconds`.
    std::string ReadUntilClosed(int guardSeconds) const {
        // The timeout applies to each recv and not to the whole call, so data that keeps arriving
        // extends the wait.
        timeval t{guardSeconds, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        std::string got;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = recv(fd_, buffer, sizeof buffer, 0)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        // 0 is an orderly close, and a reset counts as closed as well. When the guard runs out,
        // recv fails with another error and the flag stays false.
        closedByServer_ = n == 0 || (n < 0 && errno == ECONNRESET);
        return got;
    }
    bool connected() const { return connected_; }
    bool closedByServer() const { return closedByServer_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    // Set by ReadUntilClosed, so it means nothing before that call; mutable because that method is
    // const.
    mutable bool closedByServer_ = false;
};

// 200 connections trickle their headers, a line every 100 ms, for as long as the server keeps
// them; meanwhile an ordinary client posts a record and must have its answer within a second.
TEST(RevenueServerUnderLoad, AnOrdinaryPostIsAnsweredWhile200ClientsTrickleTheirHeaders) {
    struct Case {
        const char* name;
        int addresses;  // the slow clients come from 127.0.1.1 .. 127.0.1.N
        int maxConnections;
        int maxPerAddress;
    };
    // In the first case 200 connections share one address and pass its cap of 64, far below the
    // total of 1024. In the second each has an address of its own, so only the total cap of 100
    // can act.
    const Case cases[] = {
        {"all from one address, over the per-address cap", 1, 1024, 64},
        {"from 200 addresses, over the total cap", 200, 100, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revenue::RecordStore store;
        revenue::FaultPlan faults;
        std::string error;
        ASSERT_TRUE(store.Open(":memory:", error)) << error;
        revenue::RevenueServer server(store, faults);
        // Starts from the server's own limits and changes just the two under test. They are set
        // before Start, as in the other load tests.
        revenue::HttpLimits limits = server.limits();
        limits.maxConnections = c.maxConnections;
        limits.maxPerAddress = c.maxPerAddress;
        server.SetLimits(limits);
        ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;

        std::vector<std::unique_ptr<SlowClient>> slow;
        for (int i = 0; i < 200; ++i)
            slow.push_back(std::make_unique<SlowClient>("127.0.1." + std::to_string(1 + i % c.addresses),
                                                        server.port()));
        std::atomic<bool> trickling{true};
        // Goes on writing to all the clients, also those the server has closed, so that the
        // surviving ones never fall silent while the ordinary request is made.
        std::thread trickle([&] {
            for (int line = 0; trickling; ++line) {
                for (auto& s : slow) s->Send("X-Line-" + std::to_string(line) + ": 1\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });

        // Comes from a different loopback address than the slow clients, so it does not use up
        // their per-address share.
        httplib::Client client("127.0.0.1", server.port());
        client.set_connection_timeout(1, 0);
        client.set_read_timeout(1, 0);
        client.set_write_timeout(1, 0);
        auto r = client.Post("/send-data/v1", R"({"id":"ordinary"})", "application/json");
        // Stop and join before the first ASSERT: a failed one returns from the test, and
        // destroying a thread that is still joinable ends the whole program.
        trickling = false;
        trickle.join();
        ASSERT_TRUE(r) << "no answer within a second: " << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(nlohmann::json::parse(r->body)["status"], "ok");
        EXPECT_EQ(store.Count(), 1);
        auto counts = server.connectionCounts();
        // The server may turn new connections away or close old ones to make room; the test
        // accepts either, but one of them must have happened.
        EXPECT_GT(counts.refused + counts.evicted, 0u) << "the caps were reached";
    }
}

// A client that never finishes its headers, or its body, is closed at the deadline and told so.
TEST(RevenueServerUnderLoad, AClientThatNeverFinishesItsRequestIsClosedAtTheDeadline) {
    struct Case {
        const char* name;
        std::string more;  // sent after the request line
    };
    // The first text has no blank line, so the headers never end. The second ends them and
    // promises 100 bytes, but sends only 6.
    const Case cases[] = {
        {"headers", "Content-Type: application/json\r\n"},
        {"body", "Content-Length: 100\r\n\r\n{\"id\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revenue::RecordStore store;
        revenue::FaultPlan faults;
        std::string error;
        ASSERT_TRUE(store.Open(":memory:", error)) << error;
        revenue::RevenueServer server(store, faults);
        revenue::HttpLimits limits = server.limits();
        // Short deadlines keep the test quick. The 30 second guard below is a hundred times
        // longer, so reaching it means a hang and not a slow machine.
        limits.headerTimeout = 0.3;
        limits.bodyTimeout = 0.3;
        server.SetLimits(limits);
        ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
        SlowClient client("127.0.0.1", server.port());
        ASSERT_TRUE(client.connected());
        client.Send(c.more);
        std::string answer = client.ReadUntilClosed(30);
        EXPECT_TRUE(client.closedByServer()) << "still open after the hang guard";
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408")) << answer;
        // The case name doubles as the word that the answer must contain, so renaming a case
        // changes what is checked.
        EXPECT_NE(answer.find(c.name), std::string::npos) << answer;
        EXPECT_EQ(server.connectionCounts().timedOut, 1u);
    }
}

// One worker, one place in the queue: with the worker held by a slow answer and the place
// taken, the next request is told at once that the server is busy; the queued one is served.
TEST(RevenueServerUnderLoad, AFullWorkQueueAnswersBusyAtOnceAndServesWhatItQueued) {
    revenue::RecordStore store;
    revenue::FaultPlan faults;
    std::string error;
    ASSERT_TRUE(store.Open(":memory:", error)) << error;
    revenue::RevenueServer server(store, faults);
    revenue::HttpLimits limits = server.limits();
    limits.workers = 1;
    limits.queueLength = 1;
    server.SetLimits(limits);
    faults.SetDelayMs(1000);
    // One fault only: the first request holds the single worker for a second, and the queued one
    // is then answered without delay.
    faults.Script(revenue::FaultKind::Delay, 1);
    ASSERT_TRUE(server.Start("127.0.0.1", 0, error)) << error;
    auto post = [&](const std::string& id) {
        httplib::Client client("127.0.0.1", server.port());
        client.set_read_timeout(30, 0);
        return client.Post("/send-data/v1", "{\"id\":\"" + id + "\"}", "application/json");
    };
    // Polls every millisecond for up to 30 seconds. The condition is asked once more at the end,
    // so one that comes true just at the limit still counts.
    auto waitFor = [](auto condition) {
        auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition() && std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    };
    std::thread slow([&] { EXPECT_EQ(post("slow")->status, 200); });
    // The handler having counted the request shows that the worker is taken. Sending the next one
    // earlier could let it take the delay, or the place in the queue.
    ASSERT_TRUE(waitFor([&] { return server.handler().counts().requests == 1; }));
    std::thread queued([&] { EXPECT_EQ(post("queued")->status, 200); });
    // The queue must be seen full before the third request goes out, or that one could be queued
    // instead of refused.
    ASSERT_TRUE(waitFor([&] { return server.connectionCounts().queued == 1; }));
    auto busy = post("busy");
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
    EXPECT_EQ(nlohmann::json::parse(busy->body)["status"], "error");
    // Both earlier answers are awaited before counting, so the store holds these two records and
    // not the refused one.
    slow.join();
    queued.join();
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(server.connectionCounts().busy, 1u);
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
    // Checked before any kill: a process id of 0 or below would address a whole group of
    // processes.
    ASSERT_GT(server.pid, 0);
    // Waits for the program's first line, which names the port it was given and so tells where to
    // connect.
    std::string first = ReadLine(server.out);
    auto at = first.find("http://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << first;
    // 17 is the length of the text searched for above, so the substring starts at the port; stoi
    // stops at the first character that is no digit.
    int port = std::stoi(first.substr(at + 17));

    httplib::Client client("127.0.0.1", port);
    for (const char* body : {R"({"n":1,"ad_mediation":"MoPub"})", R"({"n":2,"ad_mediation":"IronSource"})"}) {
        auto r = client.Post("/send-data/v1", body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
    }
    kill(server.pid, SIGTERM);
    // An exit code of 0 shows that SIGTERM led to an orderly end. The wait also makes sure that
    // the server is gone before a second process opens the database.
    EXPECT_EQ(Wait(server.pid), 0);
    fclose(server.out);

    // A new process reads the file, so the records must have reached the disk file and not just
    // the first server's memory.
    Child list = Spawn({REVENUE_SERVER_BIN, "--list", "--db", db});
    ASSERT_GT(list.pid, 0);
    std::vector<nlohmann::json> lines;
    // An empty string from ReadLine ends the loop, and each line must parse as JSON by itself.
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
    // In turn: no database given, an unknown kind of fault, a fault rate out of range, and an
    // unknown flag.
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "0"},
                                          {"--db", "x.db", "--fail", "explode"},
                                          {"--db", "x.db", "--fail-rate", "2"},
                                          {"--db", "x.db", "--bogus"}}) {
        // The program's path goes first, as Spawn takes it. Every case has at least two arguments
        // of its own, so args[1] and args[2] exist for the message below.
        args.insert(args.begin(), REVENUE_SERVER_BIN);
        Child c = Spawn(args);
        ASSERT_GT(c.pid, 0);
        fclose(c.out);
        EXPECT_EQ(Wait(c.pid), 2) << args[1] << " " << args[2];
    }
}

}  // namespace
