/*
 * Drives AdImpressionTracker frame by frame against a local server whose answers can be scripted
 * to fail. A typical test scripts the faults, makes a tracker, tracks records and delivers them,
 * then compares what the server received with the log lines and the stored preferences. Scripted
 * faults are used up in order, one per request, so they have to be set before the sends they are
 * meant for. The restart tests reopen a preference database on disk to check what survives a clean
 * stop or a kill.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "TrackerFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/http/HttpClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using revenue::FaultKind;
using sdk::AdImpressionTracker;
using testing_support::TrackerFixture;

using AdImpressionTrackerTest = TrackerFixture;

TEST_F(AdImpressionTrackerTest, DeliversRecordsInOrderWithTheTrackersFieldsToTheRightPath) {
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "a", "MoPub");
    Track(*tracker, "b", "IronSource");
    Track(*tracker, "c", "SomethingElse");
    Track(*tracker, "d", "MoPub");
    ASSERT_TRUE(DeliverAll(*tracker));

    auto got = Received();
    ASSERT_EQ(ReceivedIds(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(got[0]["_path"], "/send-data/v1");
    EXPECT_EQ(got[1]["_path"], "/send-data/ironsource/v1");
    EXPECT_EQ(got[2]["_path"], "/send-data/ironsource/v1") << "any label but MoPub goes to the second path";
    EXPECT_EQ(got[3]["_path"], "/send-data/v1");
    const auto& first = got[0];
    EXPECT_EQ(first["ad_mediation"], "MoPub");
    EXPECT_EQ(first["app_id"], "com.mansion.test");
    EXPECT_EQ(first["appsflyer_id"], "af-device-1");
    EXPECT_EQ(first["server_version"], "v1");
    EXPECT_EQ(first["network_name"], "Test") << "the network's own keys stay";
    // Both stamps travel as strings of whole seconds since the epoch, hence the stoll. The 60
    // seconds of tolerance leave room for a slow run.
    for (const char* key : {"event_timestamp", "request_timestamp"}) {
        ASSERT_TRUE(first[key].is_string()) << key;
        long long stamp = std::stoll(first[key].get<std::string>());
        long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(now), 60) << key;
    }
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdImpressionTracker::kListKey))
        << "deleted once the last is accepted";
    // The mark has to go together with the list. Left behind, it would be applied to the next
    // stored list and skip records at its head that were never sent.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdImpressionTracker::kSentKey));
    EXPECT_EQ(LinesContaining("AdImpressionTracker :: SendingImpressionData :: OK").size(), 4u);
}

// The waits are the cubes of the number of failures in a row: 1, 8 and 27 seconds, 36 in all.
TEST_F(AdImpressionTrackerTest, RetriesWaitOneEightAndTwentySevenSecondsOfGameTime) {
    faults_.Script(FaultKind::ServerError, 3);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "a");
    ASSERT_TRUE(DeliverAll(*tracker, 30));
    auto failures = LinesContaining("not accepted (HTTP 500)");
    auto ok = LinesContaining("SendingImpressionData :: OK");
    ASSERT_EQ(failures.size(), 3u);
    ASSERT_EQ(ok.size(), 1u);
    // A wait can only end on a frame, so each gap may be off by up to one frame's length.
    const double frame = 0.05;
    EXPECT_NEAR(failures[1].gameTime - failures[0].gameTime, 1, frame);
    EXPECT_NEAR(failures[2].gameTime - failures[1].gameTime, 8, frame);
    EXPECT_NEAR(ok[0].gameTime - failures[2].gameTime, 27, frame);
    EXPECT_EQ(tracker->failCount, 0);

    // After an acceptance the count starts again.
    faults_.Script(FaultKind::ServerError, 1);
    // The log still holds the first three failures, so this one makes four. Its wait is one second
    // again because the acceptance of "a" set failCount back to 0.
    Track(*tracker, "b");
    ASSERT_TRUE(DeliverAll(*tracker));
    auto again = LinesContaining("not accepted (HTTP 500)");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_NEAR(LinesContaining("SendingImpressionData :: OK").back().gameTime - again.back().gameTime, 1,
                frame);
    EXPECT_EQ(ReceivedIds(), (std::vector<std::string>{"a", "b"}));
}

// A refused send leaves two log lines, one from the web service and one from the tracker. Two
// scripted errors must therefore give two of each, and the final success adds to neither.
TEST_F(AdImpressionTrackerTest, EveryRefusedSendIsAlsoReportedByTheFrameworksWebService) {
    faults_.Script(FaultKind::ServerError, 2);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "a");
    ASSERT_TRUE(DeliverAll(*tracker, 30));
    auto web =
        LinesContaining("WebRequestProcessor :: Fetch :: POST " + AdImpressionTracker::MoPubServerApi());
    ASSERT_EQ(web.size(), 2u);
    EXPECT_NE(web[0].text.find("answered HTTP 500"), std::string::npos) << web[0].text;
    EXPECT_EQ(LinesContaining("not accepted (HTTP 500)").size(), 2u) << "the tracker's own lines stay";
}

TEST_F(AdImpressionTrackerTest, ARetryWaitDoesNotAdvanceWhileGameTimeIsPaused) {
    faults_.Script(FaultKind::ServerError, 1);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "a");
    // Comes before the pause so that the refused send is already over and the frames below measure
    // the wait, not the request.
    Settle();
    engine::Time::SetTimeScale(0);
    // The first retry is due after one second. If the wait ran on real time, the record would have
    // been sent long before these ten seconds were over.
    for (int i = 0; i < 200; ++i) Frame(0.05);  // ten seconds of real time
    EXPECT_EQ(tracker->PendingCount(), 1u);
    EXPECT_TRUE(Received().empty());
    engine::Time::SetTimeScale(1);
    ASSERT_TRUE(DeliverAll(*tracker));
    EXPECT_EQ(ReceivedIds(), std::vector<std::string>{"a"});
}

TEST_F(AdImpressionTrackerTest, NothingIsLostWhileTheServerIsDown) {
    // Read before the stop, so the server can come back on the port the tracker already posts to.
    int port = server_->port();
    server_->Stop();
    AdImpressionTracker* tracker = MakeTracker();
    for (const char* id : {"a", "b", "c"}) Track(*tracker, id);
    // With waits of 1, 8 and 27 seconds, the tries fall at about 0, 1, 9 and 36 seconds, so 45
    // seconds leave room for the three failures asked for below.
    RunGame(45);
    EXPECT_EQ(tracker->PendingCount(), 3u);
    EXPECT_GE(LinesContaining("connection failed").size(), 3u);
    std::string error;
    ASSERT_TRUE(server_->Start("127.0.0.1", port, error)) << error;
    ASSERT_TRUE(DeliverAll(*tracker, 60));
    EXPECT_EQ(ReceivedIds(), (std::vector<std::string>{"a", "b", "c"}));
}

// Works only for entries that hold a record with a string id. The entry made from an unreadable
// queue is checked through its "text" field instead.
std::vector<std::string> SetAsideIds() {
    std::vector<std::string> ids;
    for (const auto& e : AdImpressionTracker::SetAsideEntries())
        ids.push_back(e["record"]["id"].get<std::string>());
    return ids;
}

// A 200 that does not say "ok" leaves the record unstored: it is set aside, not deleted, and the
// records behind it are sent straight away.
TEST_F(AdImpressionTrackerTest, AnErrorStatusOrUnreadableAnswerSetsTheRecordAsideAndTheQueueGoesOn) {
    // Used up in this order: the first record meets the error status, the second the garbage, and
    // the third a normal answer.
    faults_.Script(FaultKind::ErrorStatus, 1);
    faults_.Script(FaultKind::Garbage, 1);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "rejected");
    Track(*tracker, "unreadable");
    Track(*tracker, "fine");
    ASSERT_TRUE(DeliverAll(*tracker));
    EXPECT_EQ(ReceivedIds(), std::vector<std::string>{"fine"}) << "the server kept only the healthy one";
    auto serverError = LinesContaining("AdImpressionTracker :: SendingImpressionData :: Server Error :: ");
    ASSERT_EQ(serverError.size(), 1u);
    EXPECT_EQ(serverError[0].type, engine::LogType::Error);
    EXPECT_NE(serverError[0].text.find("simulated rejection"), std::string::npos)
        << "the server's message is shown";
    auto unreadable = LinesContaining(
        "AdImpressionTracker :: SendingImpressionData :: Can't Deserialize server response :: ");
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].type, engine::LogType::Error);
    EXPECT_TRUE(LinesContaining("not accepted").empty()) << "no retry for a 200";

    // Set-aside entries keep the order in which the records were given up, and each holds the
    // reason next to the record.
    EXPECT_EQ(SetAsideIds(), (std::vector<std::string>{"rejected", "unreadable"}));
    auto entries = AdImpressionTracker::SetAsideEntries();
    EXPECT_NE(entries[0]["reason"].get<std::string>().find("simulated rejection"), std::string::npos);
    EXPECT_EQ(entries[1]["record"]["ad_mediation"], "MoPub") << "the record as it was tracked";
    EXPECT_EQ(LinesContaining(" set aside (").size(), 2u) << "each one is reported";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdImpressionTracker::kListKey));
}

// Refusals of one record are counted up to a limit. Below the limit it is retried after the usual
// wait; at the limit it is set aside, so one bad record cannot block the queue for good.
TEST_F(AdImpressionTrackerTest, ARecordRefusedThreeTimesIsSetAsideAndTheRecordsBehindItGoOn) {
    faults_.Script(FaultKind::Reject, AdImpressionTracker::kRejectionsBeforeSetAside);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "refused");
    Track(*tracker, "next");
    ASSERT_TRUE(DeliverAll(*tracker, 30));
    EXPECT_EQ(ReceivedIds(), std::vector<std::string>{"next"});
    EXPECT_EQ(SetAsideIds(), std::vector<std::string>{"refused"});
    // One line fewer than the limit, because the last refusal sets the record aside and starts no
    // wait.
    EXPECT_EQ(LinesContaining("not accepted (HTTP 400").size(),
              static_cast<std::size_t>(AdImpressionTracker::kRejectionsBeforeSetAside - 1))
        << "the waits between refusals are the usual ones";
    std::string reason = AdImpressionTracker::SetAsideEntries()[0]["reason"].get<std::string>();
    EXPECT_NE(reason.find("simulated refusal"), std::string::npos) << reason;
    // Setting a record aside also clears the count, so "next" does not inherit the waits of the
    // record before it.
    EXPECT_EQ(tracker->failCount, 0);
}

// What an answer means for its record, whatever server or proxy gave it.
TEST(AdImpressionTrackerAnswers, AreJudgedByWhatTheySayAboutTheRecord) {
    using V = AdImpressionTracker::Verdict;
    struct Case {
        engine::HttpError error;
        long status;
        std::string body;
        V verdict;
    };
    // Transport errors, 5xx, 302, 408 and 429 say nothing about the record itself, so it is
    // retried. The other 4xx rows count as refusals. A 200 is accepted only when its body is a
    // JSON object whose status is the string "ok": a number, an array, a page of HTML or an empty
    // body sets the record aside. With a 500, the body makes no difference.
    const Case cases[] = {
        {engine::HttpError::Connect, 0, "", V::Retry},
        {engine::HttpError::Timeout, 0, "", V::Retry},
        {engine::HttpError::None, 500, R"({"status":"error"})", V::Retry},
        {engine::HttpError::None, 503, "", V::Retry},
        {engine::HttpError::None, 408, "", V::Retry},
        {engine::HttpError::None, 429, "", V::Retry},
        {engine::HttpError::None, 302, "", V::Retry},
        {engine::HttpError::None, 400, R"({"status":"error","message":"no"})", V::Rejected},
        {engine::HttpError::None, 404, "<html></html>", V::Rejected},
        {engine::HttpError::None, 413, "", V::Rejected},
        {engine::HttpError::None, 200, R"({"status":"ok"})", V::Accepted},
        {engine::HttpError::None, 200, R"({"status":"error","message":"no"})", V::SetAside},
        {engine::HttpError::None, 200, R"({"status":1})", V::SetAside},
        {engine::HttpError::None, 200, R"({"ok":true})", V::SetAside},
        {engine::HttpError::None, 200, R"(["ok"])", V::SetAside},
        {engine::HttpError::None, 200, "<html>portal</html>", V::SetAside},
        {engine::HttpError::None, 200, "", V::SetAside},
    };
    for (const Case& c : cases) {
        engine::HttpResponse r;
        r.error = c.error;
        r.status = c.status;
        r.body = c.body;
        std::string why;
        EXPECT_EQ(AdImpressionTracker::JudgeAnswer(r, why), c.verdict) << c.status << " " << c.body;
        // A reason is required for each verdict, the accepted one included.
        EXPECT_FALSE(why.empty());
    }
}

// The id is made once, when the impression is tracked: every send of the record, also after a
// restart, carries the same one, and no two records share one.
TEST_F(AdImpressionTrackerTest, EachRecordKeepsOneRecordIdOfItsOwnAcrossSends) {
    // Makes the first record go out twice, so its id can be compared across two sends.
    faults_.Script(FaultKind::ServerError, 1);
    AdImpressionTracker* tracker = MakeTracker();
    Track(*tracker, "a");
    Track(*tracker, "b");
    // Read before a frame is run, which shows that the id is already part of the queued record and
    // is not added when it is sent.
    std::string storedId = nlohmann::json::parse(tracker->PendingRecord(0))["record_id"];
    ASSERT_TRUE(DeliverAll(*tracker));
    auto got = Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["record_id"], storedId) << "the retried send carries the tracked id";
    EXPECT_EQ(storedId.size(), 32u);
    EXPECT_NE(got[0]["record_id"], got[1]["record_id"]);
}

TEST_F(AdImpressionTrackerTest, AnUnreadableStoredQueueIsLoggedAndReplacedAtTheNextWrite) {
    // The array is never closed, so parsing fails although the first record in it is complete.
    engine::PlayerPrefs::SetString(AdImpressionTracker::kListKey, "[{\"id\":\"a\"},");
    AdImpressionTracker* tracker = MakeTracker();
    auto lines = LinesContaining(
        "AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Error);
    EXPECT_EQ(tracker->PendingCount(), 0u);
    EXPECT_EQ(engine::PlayerPrefs::GetString(AdImpressionTracker::kListKey), "[{\"id\":\"a\"},")
        << "kept until written";
    // The whole text is kept as it was, in one entry, since no single records could be read from
    // it.
    auto aside = AdImpressionTracker::SetAsideEntries();
    ASSERT_EQ(aside.size(), 1u) << "and set aside, so the next write loses nothing";
    EXPECT_EQ(aside[0]["text"], "[{\"id\":\"a\"},");
    faults_.Script(FaultKind::ServerError, 1);  // keep the new record pending to look at the store
    Track(*tracker, "b");
    Settle();
    auto stored = nlohmann::json::parse(engine::PlayerPrefs::GetString(AdImpressionTracker::kListKey));
    ASSERT_TRUE(stored.is_array());
    // Only "b" is in the list: the unreadable text is replaced, not merged with the new record.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], "b");
}

TEST_F(AdImpressionTrackerTest, AStoredQueueIsSentAtTheNextStart) {
    // Three entries of which two are objects. The bare 42 is dropped on loading, and only "x" is
    // given a mediation label, so the two records take different paths.
    nlohmann::json stored = nlohmann::json::array({Impression("x"), Impression("y"), 42});
    stored[0]["ad_mediation"] = "MoPub";
    engine::PlayerPrefs::SetString(AdImpressionTracker::kListKey, stored.dump());
    AdImpressionTracker* tracker = MakeTracker();
    EXPECT_EQ(tracker->PendingCount(), 2u) << "an entry that is not a record is dropped";
    ASSERT_TRUE(DeliverAll(*tracker));
    EXPECT_EQ(ReceivedIds(), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(Received()[1]["_path"], "/send-data/ironsource/v1") << "no label: the second path";
}

// Switching the component off and on while its queue drains, a request in flight each time:
// one loop sends every record, in order, and none is skipped.
TEST_F(AdImpressionTrackerTest, SwitchingTheTrackerOffAndOnKeepsOneSendLoop) {
    AdImpressionTracker* tracker = MakeTracker();
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) ids.push_back("r" + std::to_string(i));
    for (const auto& id : ids) Track(*tracker, id);
    int frame = 0;
    int toggles = 0;
    engine::Engine::Get().AddSystem(engine::Phase::AfterUpdate, "toggle", [&] {
        // The frame count goes up before the queue is looked at, so switches fall on each third
        // frame while records remain. With an empty queue there would be no request in flight to
        // check for.
        if (++frame % 3 != 0 || tracker->PendingCount() == 0) return;
        tracker->SetEnabled(false);
        EXPECT_FALSE(tracker->impressionSending) << "disabling stops the loop";
        tracker->SetEnabled(true);
        // Must hold as soon as SetEnabled returns: the cancelled request is gone and its
        // replacement has started. Two in flight would mean that the old loop was still running
        // beside the new one.
        EXPECT_EQ(engine::HttpClient::Shared().InFlight(), 1u) << "one loop, one request at a time";
        ++toggles;
    });
    ASSERT_TRUE(DeliverFrameByFrame(*tracker));
    // Guards against an empty test. The queue moves by at most one record per frame, so twelve
    // records span frames 3, 6 and 9.
    EXPECT_GE(toggles, 3);
    // A request cancelled by the switch may already have reached the server: that record may
    // arrive twice in a row, nothing else may.
    std::vector<std::string> got = ReceivedIds();
    // Collapses neighbours only: r0, r1, r1, r2 becomes r0, r1, r2, while r1, r2, r1 keeps its
    // late repeat and fails the comparison.
    std::vector<std::string> unique;
    for (const auto& id : got)
        if (unique.empty() || unique.back() != id) unique.push_back(id);
    EXPECT_EQ(unique, ids) << "every record, in order, none skipped";
    // Each switch cancels at most one request, so there can be no more repeats than switches.
    EXPECT_LE(got.size(), ids.size() + static_cast<std::size_t>(toggles));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(AdImpressionTracker::kListKey));
}

// "MP_IMP_SENT" counts the accepted records at the head of the stored list; a count past the
// list's end cannot be about this list, and its records are sent rather than dropped.
TEST_F(AdImpressionTrackerTest, TheStoredSentMarkSkipsOnlyRecordsItCanCover) {
    struct Case {
        int sent;
        std::vector<std::string> sentAgain;  // of the stored x, y, z
        bool warned;
    };
    // With three records stored, a mark of 2 leaves only z and a mark of 3 leaves nothing to send.
    // A mark of 5 exceeds the list, so it is ignored with a warning and all three go out.
    const Case cases[] = {
        {0, {"x", "y", "z"}, false},
        {2, {"z"}, false},
        {3, {}, false},
        {5, {"x", "y", "z"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sent " + std::to_string(c.sent));
        engine::PlayerPrefs::DeleteAll();
        log_.clear();
        // The server keeps its records from case to case, so ids need a prefix of their own, such
        // as "2-x". The count taken before delivery then cuts off what earlier cases sent.
        std::string prefix = std::to_string(c.sent) + "-";
        nlohmann::json stored = nlohmann::json::array(
            {Impression(prefix + "x"), Impression(prefix + "y"), Impression(prefix + "z")});
        engine::PlayerPrefs::SetString(AdImpressionTracker::kListKey, stored.dump());
        engine::PlayerPrefs::SetInt(AdImpressionTracker::kSentKey, c.sent);
        std::size_t before = ReceivedIds().size();
        AdImpressionTracker* tracker = MakeTracker();
        EXPECT_EQ(tracker->PendingCount(), c.sentAgain.size());
        ASSERT_TRUE(DeliverAll(*tracker));
        std::vector<std::string> got = ReceivedIds();
        std::vector<std::string> expected;
        for (const auto& id : c.sentAgain) expected.push_back(prefix + id);
        EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(before), got.end()), expected);
        auto warnings = LinesContaining("records marked sent but only 3 stored");
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(warnings[0].type, engine::LogType::Warning);
        }
        // Ends this case's game and its tracker before the next case writes its own list. The
        // pointer from MakeTracker must not be used after this.
        engine::Engine::Get().Reset();
        StartGame(memoryStore_.get());
    }
}

TEST_F(AdImpressionTrackerTest, LifetimeRevenuePassesEachMilestoneOnceAndOnlyWhenAbove) {
    struct Case {
        std::vector<std::optional<double>> revenues;
        std::vector<std::string> milestones;
        double lifetime;
    };
    // A milestone needs a total strictly above it: 0.05 + 0.05 gives 0.1 and passes none, and 0.5
    // stops at the 0.4 one. A single jump to 2.5 passes all seven, in rising order. A record
    // without revenue leaves the total as it is.
    const Case cases[] = {
        {{0.15}, {"ad_revenue_over_0_1"}, 0.15},
        {{0.05, 0.05}, {}, 0.1},
        {{0.5},
         {"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3", "ad_revenue_over_0_4"},
         0.5},
        {{2.5},
         {"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3", "ad_revenue_over_0_4",
          "ad_revenue_over_0_5", "ad_revenue_over_1", "ad_revenue_over_2"},
         2.5},
        {{std::nullopt, 0.25, std::nullopt}, {"ad_revenue_over_0_1", "ad_revenue_over_0_2"}, 0.25},
    };
    int caseIndex = 0;
    for (const Case& c : cases) {
        engine::PlayerPrefs::DeleteAll();
        host_.onceEvents.clear();
        testing_support::RecordingReporter reporter;
        AdImpressionTracker* tracker = MakeTracker();
        std::string prefix = "case" + std::to_string(caseIndex++) + "-";
        int n = 0;
        for (auto r : c.revenues) Track(*tracker, prefix + std::to_string(n++), "MoPub", r);
        EXPECT_EQ(host_.onceEvents, c.milestones);
        EXPECT_NEAR(tracker->lifetimeRevenue, c.lifetime, 1e-12);
        // The total is stored as text, and it must be exactly what FormatRevenue gives for the
        // value in memory.
        EXPECT_EQ(engine::PlayerPrefs::GetString(AdImpressionTracker::kLifetimeRevenueKey),
                  AdImpressionTracker::FormatRevenue(tracker->lifetimeRevenue));
        // The reporter is called once per tracked record, also for those without revenue, and gets
        // the running total rather than the single amount.
        ASSERT_EQ(reporter.values.size(), c.revenues.size());
        EXPECT_NEAR(reporter.values.back(), c.lifetime, 1e-12);
        ASSERT_TRUE(DeliverAll(*tracker));
        auto ids = ReceivedIds();
        // Counted by prefix because the server still holds the records of earlier cases.
        EXPECT_EQ(std::count_if(ids.begin(), ids.end(),
                                [&](const std::string& id) { return id.starts_with(prefix); }),
                  static_cast<long>(c.revenues.size()))
            << "records without revenue are sent too";
        engine::Engine::Get().Reset();
        StartGame(memoryStore_.get());
    }
}

TEST_F(AdImpressionTrackerTest, LifetimeRevenueCarriesOverAndAnUnreadableValueCountsAsZero) {
    engine::PlayerPrefs::SetString(AdImpressionTracker::kLifetimeRevenueKey, "0.15");
    EXPECT_DOUBLE_EQ(MakeTracker()->lifetimeRevenue, 0.15);
    // Text that is not a number must not stop the tracker from starting, so the total begins again
    // at 0.
    engine::PlayerPrefs::SetString(AdImpressionTracker::kLifetimeRevenueKey, "a lot");
    EXPECT_DOUBLE_EQ(MakeTracker()->lifetimeRevenue, 0);
}

// A game restarted with records pending, over a real preference database: every record tracked
// reaches the server at least once, also when the game dies between an acceptance and the
// commit of that frame, and the server keeps one row of each.
using TrackerRestartTest = testing_support::TrackerRestartFixture;

TEST_F(TrackerRestartTest, RecordsTrackedWhileOfflineAreSentAfterARestart) {
    OpenStore(dir_ / "prefs.db");
    int port = server_->port();
    server_->Stop();
    AdImpressionTracker* tracker = MakeTracker();
    for (const char* id : {"a", "b", "c"}) Track(*tracker, id);
    RunGame(2);

    // Opening the same file again plays the restart. The tracker from before is not used past this
    // point, and a new one reads its queue from the database.
    OpenStore(dir_ / "prefs.db");
    std::string error;
    ASSERT_TRUE(server_->Start("127.0.0.1", port, error)) << error;
    tracker = MakeTracker();
    EXPECT_EQ(tracker->PendingCount(), 3u);
    ASSERT_TRUE(DeliverAll(*tracker));
    EXPECT_EQ(ReceivedIds(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TrackerRestartTest, AfterACleanStopAcceptedRecordsAreNotSentAgain) {
    OpenStore(dir_ / "prefs.db");
    // The first two sends succeed and the thousand errors after them outlast the run, so "a" and
    // "b" are accepted while "c" holds up the rest: 5 - 2 = 3 pending.
    faults_.Script(FaultKind::None, 2);
    faults_.Script(FaultKind::ServerError, 1000);
    AdImpressionTracker* tracker = MakeTracker();
    for (const char* id : {"a", "b", "c", "d", "e"}) Track(*tracker, id);
    RunGame(3);
    EXPECT_EQ(tracker->PendingCount(), 3u);

    // Drops the errors still left in the script, so the second game meets a healthy server.
    faults_.Clear();
    OpenStore(dir_ / "prefs.db");
    tracker = MakeTracker();
    // Three and not five: the acceptances of "a" and "b" were on disk when the first game stopped.
    EXPECT_EQ(tracker->PendingCount(), 3u);
    ASSERT_TRUE(DeliverAll(*tracker));
    EXPECT_EQ(ReceivedIds(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

TEST_F(TrackerRestartTest, AGameKilledMidBacklogResendsAtMostItsLastSecondOfAcceptances) {
    OpenStore(dir_ / "prefs.db");
    AdImpressionTracker* tracker = MakeTracker();
    tracker->gameObject().SetActive(false);  // hold the queue while it fills
    std::vector<std::string> ids;
    for (int i = 0; i < 80; ++i) ids.push_back("r" + std::to_string(i));
    for (const auto& id : ids) Track(*tracker, id);
    fs::path killed;
    // Copy the database as a kill would leave it, in the frame of the tracker's 60th acceptance.
    // The tracker's own queue moves by one per frame on the main thread; the server's count is
    // another thread's and may already be ahead when a frame looks at it.
    engine::Engine::Get().AddSystem(engine::Phase::AfterUpdate, "kill", [&] {
        // Twenty pending out of 80 means 60 accepted. The check on killed makes the copy happen
        // once, and the first game then goes on to deliver the rest.
        if (killed.empty() && tracker->PendingCount() == ids.size() - 60) killed = CopyAsKilled();
    });
    tracker->gameObject().SetActive(true);
    ASSERT_TRUE(DeliverFrameByFrame(*tracker));
    ASSERT_FALSE(killed.empty());

    OpenStore(killed);
    tracker = MakeTracker();
    // Twenty records were truly unsent at the kill, so what is pending beyond them had been
    // accepted but not yet committed. If the copy knew of only 45 acceptances, 35 would be pending
    // and 15 of them resent. Fewer than 20 pending would wrap around to a huge number and fail the
    // upper bound.
    std::size_t resent = tracker->PendingCount() - 20;
    // One acceptance per frame of 0.05 s: a second holds 20 of them.
    EXPECT_GE(resent, 1u) << "the acceptance of the kill's own frame was not committed";
    // The 20 frames of one second plus the frame of the kill itself.
    EXPECT_LE(resent, 21u);
    ASSERT_TRUE(DeliverAll(*tracker));
    EXPECT_EQ(ReceivedIds(), ids) << "every record stored once, in order";
    // The first game delivered all 80 after the copy was made, so the 20 records that were unsent
    // at the kill are repeats as well. In the example above that makes 15 + 20 = 35 duplicates.
    EXPECT_EQ(server_->handler().counts().duplicates, resent + 20)
        << "the repeats reached the server and were answered without a second row";
}

}  // namespace
