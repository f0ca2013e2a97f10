/*
 * Both calls hand back a pending task at once and complete it later in a main-thread callback. The
 * callback owns the task and the shared state, so it can finish after the service is gone. A
 * request that succeeds issues a ticket, which a later launch must present.
 */
#include "engine/platform/SimulatedReviewService.h"

#include <algorithm>

#include "engine/platform/MainThread.h"

namespace engine {

SimulatedReviewService::SimulatedReviewService(double latencySeconds) : state_(std::make_shared<State>()) {
    SetLatency(latencySeconds);
}

void SimulatedReviewService::SetLatency(double seconds) {
    state_->latency = std::max(0.0, seconds);
}

std::shared_ptr<ReviewTask> SimulatedReviewService::RequestReview() {
    auto task = std::make_shared<ReviewTask>();
    ++state_->requests;
    // The latency is read now, but the error only when the answer fires, so changing it affects
    // requests already waiting.
    MainThread::PostDelayed(state_->latency, [task, state = state_] {
        if (state->requestError != ReviewErrorCode::NoError) {
            task->Complete(state->requestError);
            return;
        }
        ReviewInfo info{state->nextTicket++};
        state->unusedTickets.insert(info.ticket);
        task->Complete(ReviewErrorCode::NoError, info);
    });
    return task;
}

std::shared_ptr<ReviewTask> SimulatedReviewService::LaunchReview(const ReviewInfo& info) {
    auto task = std::make_shared<ReviewTask>();
    MainThread::PostDelayed(state_->latency, [task, state = state_, info] {
        // Spends the ticket before the failure check, so a failed launch needs a fresh request; a
        // reused or unknown ticket is invalid.
        if (state->unusedTickets.erase(info.ticket) == 0) {
            task->Complete(ReviewErrorCode::InvalidRequest);
            return;
        }
        if (state->launchError != ReviewErrorCode::NoError) {
            task->Complete(state->launchError);
            return;
        }
        ++state->launches;
        task->Complete(ReviewErrorCode::NoError);
    });
    return task;
}

}  // namespace engine
