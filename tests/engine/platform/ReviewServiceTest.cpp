/*
 * Checks the two steps of a review: a request yields a ticket, and the ticket is passed to a
 * launch. Both steps return a task at once and finish it in a later frame, after the simulated
 * latency, so the tests step frames between asking and checking. Error codes set on the simulated
 * service make a step fail.
 */
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/platform/SimulatedReviewService.h"

namespace {

using engine::ReviewErrorCode;
using engine::ReviewTask;

class ReviewServiceTest : public platform_test::PlatformTest {
protected:
    static engine::SimulatedReviewService& sim() { return engine::Platform::simulatedReview(); }
    static engine::IReviewService& review() { return engine::Platform::review(); }
};

TEST_F(ReviewServiceTest, ARequestAnswersWithATicketAfterItsLatencyOnTheMainThread) {
    sim().SetLatency(0.25);
    auto request = review().RequestReview();
    std::thread::id answeredOn;
    request->OnDone([&](const ReviewTask&) { answeredOn = std::this_thread::get_id(); });
    EXPECT_FALSE(request->IsDone());
    Frames(14);  // 0.233 s
    EXPECT_FALSE(request->IsDone());
    // The 15th frame reaches 15/60 = 0.25 s, the latency itself.
    Frames(1);
    ASSERT_TRUE(request->Succeeded());
    EXPECT_NE(request->info().ticket, 0u);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    // The launch waits out the same latency again, counted from its own call.
    auto launch = review().LaunchReview(request->info());
    EXPECT_FALSE(launch->IsDone());
    Frames(15);
    EXPECT_TRUE(launch->Succeeded());
    EXPECT_EQ(sim().launchCount(), 1);
}

TEST_F(ReviewServiceTest, WithoutLatencyTheAnswerStillComesInTheNextFrameNotInTheCall) {
    sim().SetLatency(0);
    auto request = review().RequestReview();
    // Even with no latency the caller gets the task back unfinished, so it can add listeners
    // before the answer comes.
    EXPECT_FALSE(request->IsDone());
    Frame();
    EXPECT_TRUE(request->IsDone());
}

TEST_F(ReviewServiceTest, ConfiguredFailuresAnswerTheirErrorCode) {
    sim().SetLatency(0);
    sim().FailRequestsWith(ReviewErrorCode::StoreNotFound);
    auto failed = review().RequestReview();
    Frame();
    EXPECT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->error(), ReviewErrorCode::StoreNotFound);
    // A failed request has ticket 0; a successful one has a non-zero ticket.
    EXPECT_EQ(failed->info().ticket, 0u);
    EXPECT_STREQ(engine::ReviewErrorCodeName(failed->error()), "StoreNotFound");

    // NoError switches the request failure off, so that the launch failure can be tried with a
    // good ticket.
    sim().FailRequestsWith(ReviewErrorCode::NoError);
    sim().FailLaunchesWith(ReviewErrorCode::NetworkError);
    auto request = review().RequestReview();
    Frame();
    auto launch = review().LaunchReview(request->info());
    Frame();
    EXPECT_EQ(launch->error(), ReviewErrorCode::NetworkError);
    // Only launches that succeed are counted.
    EXPECT_EQ(sim().launchCount(), 0);
}

TEST_F(ReviewServiceTest, ATicketWorksOnceAndAMadeUpOneNever) {
    sim().SetLatency(0);
    auto request = review().RequestReview();
    Frame();
    auto first = review().LaunchReview(request->info());
    // Made before a frame has run, so the first launch is not finished yet. One ticket cannot
    // serve two launches even when they overlap.
    auto second = review().LaunchReview(request->info());
    auto forged = review().LaunchReview({12345});
    Frame();
    EXPECT_TRUE(first->Succeeded());
    EXPECT_EQ(second->error(), ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(forged->error(), ReviewErrorCode::InvalidRequest);
}

TEST_F(ReviewServiceTest, ListenersAddedAfterCompletionAreCalledAtOnce) {
    sim().SetLatency(0);
    auto request = review().RequestReview();
    Frame();
    int calls = 0;
    // Adds 1 for a success and 100 for a failure, so a total of 1 means exactly one call with a
    // good result. No frame follows, because the call happens inside OnDone.
    request->OnDone([&](const ReviewTask& t) { calls += t.Succeeded() ? 1 : 100; });
    EXPECT_EQ(calls, 1);
}

}  // namespace
