/*
 * Tests the command that lists and resends the impression records a game left in its preference
 * database, and checks that a record sent several times is stored once. The first test plays a
 * game on a SQLite store, closes game and store, and then runs the command inside the test process
 * through RunCommand, which captures both output streams. The last test leaves the command out and
 * runs a server in a process of its own, which it can stall and restart while the game keeps
 * sending.
 */
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "ServerProcess.h"
#include "TrackerFixture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/ImpressionsCommand.h"

namespace {

namespace fs = std::filesystem;
using revenue::FaultKind;
using sdk::AdImpressionTracker;

struct CommandRun {
    int code;
    std::vector<nlohmann::json> lines;
    std::string out, err;
};

CommandRun RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // Braced initialisers are evaluated from left to right, so the command has finished writing
    // before out.str() and err.str() are read. The order of the fields in CommandRun therefore
    // matters: with code placed after out and err, both texts would be taken while still empty.
    CommandRun run{sdk::RunImpressionsCommand(args, out, err), {}, out.str(), err.str()};
    std::istringstream text(run.out);
    // Lines that do not open with a brace are skipped here but stay in out for the failure
    // messages. A line that opens with one and is not valid JSON makes parse throw, which fails
    // the test.
    for (std::string line; std::getline(text, line);)
        if (!line.empty() && line.front() == '{') run.lines.push_back(nlohmann::json::parse(line));
    return run;
}

class ImpressionsCommandTest : public testing_support::TrackerRestartFixture {};

// A game that had one record refused, one answered with an error and one still queued: the
// list shows all three with where they are held; resend delivers the set-aside ones once the
// server takes them again, and keeps them while it does not.
TEST_F(ImpressionsCommandTest, ListShowsEveryRecordHeldAndResendDeliversTheSetAsideOnes) {
    OpenStore(dir_ / "prefs.db");
    // The refusals are scripted before the single error, in the order the two records are tracked,
    // so the first record uses up the refusals and is set aside before the second meets the error.
    faults_.Script(FaultKind::Reject, AdImpressionTracker::kRejectionsBeforeSetAside);
    faults_.Script(FaultKind::ErrorStatus, 1);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "refused", "MoPub");
    Track(*tracker, "error", "IronSource");
    ASSERT_TRUE(DeliverAll(*tracker, 30));
    // Read before Stop, because the restart further down must listen on the same port.
    int port = server_->port();
    server_->Stop();
    Track(*tracker, "queued");
    Settle();
    // The game lets go of the store before the store is closed, so the command opens a file the
    // game no longer holds.
    StopGame();
    store_.reset();
    const std::string prefs = (dir_ / "prefs.db").string();

    CommandRun list = RunCommand({"list", "--prefs", prefs});
    ASSERT_EQ(list.code, 0) << list.err;
    ASSERT_EQ(list.lines.size(), 3u) << list.out;
    // The queue is listed ahead of the set-aside records, although its record was tracked last.
    EXPECT_EQ(list.lines[0]["held"], "queue");
    EXPECT_EQ(list.lines[0]["record"]["id"], "queued");
    EXPECT_EQ(list.lines[1]["held"], "set-aside");
    EXPECT_EQ(list.lines[1]["record"]["id"], "refused");
    EXPECT_NE(list.lines[1]["reason"].get<std::string>().find("HTTP 400"), std::string::npos);
    EXPECT_EQ(list.lines[2]["record"]["id"], "error");
    EXPECT_EQ(RunCommand({"list", "--data", dir_.string()}).lines.size(), 3u) << "DIR/prefs.db";

    CommandRun down = RunCommand({"resend", "--prefs", prefs, "--revenue-url", server_->BaseUrl()});
    EXPECT_EQ(down.code, 1);
    EXPECT_NE(down.err.find("did not take"), std::string::npos) << down.err;
    EXPECT_EQ(RunCommand({"list", "--prefs", prefs}).lines.size(), 3u)
        << "nothing lost while the server is down";

    std::string error;
    ASSERT_TRUE(server_->Start("127.0.0.1", port, error)) << error;
    CommandRun resend = RunCommand({"resend", "--prefs", prefs, "--revenue-url", server_->BaseUrl()});
    EXPECT_EQ(resend.code, 0) << resend.err;
    // A resend leaves the queue alone: two of the three records arrive, and the list afterwards
    // still shows the queued one.
    EXPECT_EQ(ReceivedIds(), (std::vector<std::string>{"refused", "error"}));
    auto got = Received();
    EXPECT_EQ(got[0]["_path"], "/send-data/v1");
    EXPECT_EQ(got[1]["_path"], "/send-data/ironsource/v1") << "each to its mediation's path";
    CommandRun after = RunCommand({"list", "--prefs", prefs});
    ASSERT_EQ(after.lines.size(), 1u);
    EXPECT_EQ(after.lines[0]["held"], "queue");
}

TEST_F(ImpressionsCommandTest, BadUsageIsExitCodeTwoWithAMessage) {
    // The first element spells out its type so that the loop can deduce it; the other cases can
    // then be plain brace lists. Code 2 keeps a wrong call apart from code 1, which a resend gives
    // when the server takes nothing.
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          {"send"},
                                          {"list", "--prefs"},
                                          {"list", "--revenue-url", "http://127.0.0.1:1"},
                                          {"resend", "--revenue-url", "ftp://x"},
                                          {"list", "--bogus"}}) {
        CommandRun run = RunCommand(args);
        EXPECT_EQ(run.code, 2) << testing::PrintToString(args);
        EXPECT_FALSE(run.err.empty());
    }
}

// The server stalls (SIGSTOP) longer than the game waits for an answer, so the game sends the
// same record again; then the server restarts and a game that lost its acceptances sends every
// record once more. The database keeps one row per record.
TEST_F(ImpressionsCommandTest, RecordsResentThroughAStalledAndRestartedServerAreStoredOnce) {
    const std::string db = (dir_ / "records.db").string();
    // SIGSTOP halts a whole process, so the server cannot be the fixture's in-process one: the
    // test would halt with it.
    testing_support::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(REVENUE_SERVER_BIN, {"--db", db, "--quiet"}, error)) << error;
    AdImpressionTracker::SetServerBaseUrl(server.BaseUrl());
    AdImpressionTracker::SetRequestTimeout(0.5);

    OpenStore(dir_ / "prefs.db");
    AdImpressionTracker* tracker = MakeTracker();
    std::vector<std::string> ids = {"r0", "r1", "r2", "r3", "r4"};
    server.Signal(SIGSTOP);
    for (const auto& id : ids) Track(*tracker, id);
    // The list as it stands with all five records unaccepted; written back later, it makes the
    // restarted game forget what was delivered.
    const std::string queued = engine::PlayerPrefs::GetString(AdImpressionTracker::kListKey);
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LinesContaining("not accepted (timed out").empty() && std::chrono::steady_clock::now() < guard)
        Frame();
    ASSERT_FALSE(LinesContaining("not accepted (timed out").empty()) << "the stalled server answered";
    server.Signal(SIGCONT);  // the stalled request is served now, to a client that gave up on it
    ASSERT_TRUE(DeliverAll(*tracker, 60));

    ASSERT_EQ(server.Stop(), 0);
    ASSERT_TRUE(server.Start(REVENUE_SERVER_BIN, {"--db", db, "--quiet"}, error)) << error;
    AdImpressionTracker::SetServerBaseUrl(server.BaseUrl());
    OpenStore(dir_ / "prefs.db");
    // Both changes come after OpenStore, which puts the new game on the database, and before
    // MakeTracker, whose tracker must start with all five records pending.
    engine::PlayerPrefs::SetString(AdImpressionTracker::kListKey, queued);
    engine::PlayerPrefs::DeleteKey(AdImpressionTracker::kSentKey);
    tracker = MakeTracker();
    ASSERT_EQ(tracker->PendingCount(), ids.size());
    ASSERT_TRUE(DeliverAll(*tracker, 60));
    ASSERT_EQ(server.Stop(), 0);
    AdImpressionTracker::SetRequestTimeout(AdImpressionTracker::kDefaultRequestTimeout);

    revenue::RecordStore stored;
    ASSERT_TRUE(stored.Open(db, error)) << error;
    std::vector<std::string> got;
    for (const auto& r : stored.All()) got.push_back(nlohmann::json::parse(r.json)["id"]);
    EXPECT_EQ(got, ids) << "each record once, in order";
}

}  // namespace
