/*
 * Tests the request handler by direct calls, with no sockets or HTTP involved. A request is a
 * method, a path and a body; the reply carries the status and JSON text, plus the drop and delay
 * wishes that the caller would have to carry out. The handler shares an in-memory store and a
 * fault plan with the test, so a test can script faults beforehand and count the stored records
 * afterwards.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "FaultPlan.h"
#include "RecordStore.h"
#include "RevenueHandler.h"

namespace {

using revenue::FaultKind;
using revenue::RevenueReply;

class RevenueHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(store_.Open(":memory:", error)) << error;
    }
    RevenueReply Post(std::string_view path, std::string_view body) {
        return handler_.Handle({"POST", path, body});
    }
    // With exceptions off, a body that is not JSON gives a discarded value, for which is_object()
    // is false. The garbage fault below depends on that.
    static nlohmann::json Body(const RevenueReply& r) {
        return nlohmann::json::parse(r.body, nullptr, false);
    }

    revenue::RecordStore store_;
    revenue::FaultPlan faults_;
    // Declared last because it is built from the two members above: they are constructed before it
    // and destroyed after it.
    revenue::RevenueHandler handler_{store_, faults_};
};

TEST_F(RevenueHandlerTest, StoresOneRecordPerPostOnBothEndpointsInArrivalOrder) {
    EXPECT_EQ(Post("/send-data/v1", R"({"n":1,"ad_mediation":"MoPub"})").status, 200);
    RevenueReply r = Post("/send-data/ironsource/v1", R"({"n":2})");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Body(r), nlohmann::json({{"status", "ok"}}));
    // All() must give the records in the order they arrived, which the checks by index rely on.
    auto all = store_.All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].path, "/send-data/v1");
    EXPECT_EQ(nlohmann::json::parse(all[0].json)["n"], 1);
    EXPECT_EQ(all[1].path, "/send-data/ironsource/v1");
}

TEST_F(RevenueHandlerTest, RefusesWhatIsNotOneRecordWithAMessage) {
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        int status;
        const char* mentions;
    };
    // The fifth body holds bytes that are not valid UTF-8, and the sixth nests 40 arrays inside an
    // object to pass the depth limit. An unknown path gives 404, while a known path with a method
    // other than POST gives 405.
    const Case cases[] = {
        {"POST", "/send-data/v1", "[1,2]", 400, "array"},
        {"POST", "/send-data/v1", "\"text\"", 400, "string"},
        {"POST", "/send-data/v1", "{\"a\":", 400, "not JSON"},
        {"POST", "/send-data/v1", "", 400, "not JSON"},
        {"POST", "/send-data/v1", "{\"a\":\"\xff\xfe\"}", 400, "not JSON"},
        {"POST", "/send-data/v1", "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}", 400,
         "deeper"},
        {"POST", "/send-data/v2", "{}", 404, "/send-data/v2"},
        {"POST", "/", "{}", 404, "no such endpoint"},
        {"GET", "/send-data/v1", "", 405, "POST"},
        {"PUT", "/send-data/ironsource/v1", "{}", 405, "PUT"},
    };
    for (const Case& c : cases) {
        RevenueReply r = handler_.Handle({c.method, c.path, c.body});
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body;
        nlohmann::json body = Body(r);
        // An ASSERT, because the lookups below need an object.
        ASSERT_TRUE(body.is_object()) << r.body;
        EXPECT_EQ(body["status"], "error");
        EXPECT_NE(body["message"].get<std::string>().find(c.mentions), std::string::npos) << r.body;
    }
    EXPECT_EQ(store_.Count(), 0);
    // Refusals of the path or method count as rejected too, not just bad bodies: ten cases, ten
    // rejections.
    EXPECT_EQ(handler_.counts().rejected, std::size(cases));
}

TEST_F(RevenueHandlerTest, InjectedFaultsAnswerAsTheirKindAndStoreOnlyDelayedRecords) {
    struct Case {
        FaultKind kind;
        int status;
        bool stored;
        bool json;
    };
    // Delay is the only kind that still stores the record. Drop has an ordinary status and JSON
    // body, so only its dropConnection flag tells the caller not to deliver them.
    const Case cases[] = {
        {FaultKind::ServerError, 500, false, true}, {FaultKind::ErrorStatus, 200, false, true},
        {FaultKind::Garbage, 200, false, false},    {FaultKind::Drop, 200, false, true},
        {FaultKind::Delay, 200, true, true},        {FaultKind::Reject, 400, false, true},
    };
    faults_.SetDelayMs(250);
    for (const Case& c : cases) {
        faults_.Script(c.kind);
        // The store is kept across the cases, so each one is judged by the change in the count.
        auto before = store_.Count();
        RevenueReply r = Post("/send-data/v1", "{}");
        EXPECT_EQ(r.status, c.status) << revenue::FaultKindName(c.kind);
        EXPECT_EQ(store_.Count() - before, c.stored ? 1 : 0) << revenue::FaultKindName(c.kind);
        EXPECT_EQ(Body(r).is_object(), c.json) << revenue::FaultKindName(c.kind);
        EXPECT_EQ(r.dropConnection, c.kind == FaultKind::Drop);
        EXPECT_EQ(r.delayMs, c.kind == FaultKind::Delay ? 250 : 0);
        if (c.kind == FaultKind::ErrorStatus) {
            EXPECT_EQ(Body(r)["status"], "error");
        }
    }
    EXPECT_EQ(Post("/send-data/v1", "{}").status, 200) << "scripted faults are used up";
}

TEST_F(RevenueHandlerTest, ARandomFaultRateHitsRoughlyThatShareOfRequests) {
    faults_.SetRate(0.3, {FaultKind::ServerError});
    int failed = 0;
    // Every body has its own number, since records without an id are told apart by their content
    // and equal ones would be stored once.
    for (int i = 0; i < 1000; ++i)
        failed += Post("/send-data/v1", "{\"n\":" + std::to_string(i) + "}").status == 500 ? 1 : 0;
    // 300 failures are expected, with a standard deviation of sqrt(1000 * 0.3 * 0.7), about 14.5.
    // The bounds lie 60 away, roughly four deviations, so chance alone rarely crosses them.
    EXPECT_GT(failed, 240);
    EXPECT_LT(failed, 360);
    EXPECT_EQ(store_.Count(), 1000 - failed);
}

}  // namespace
