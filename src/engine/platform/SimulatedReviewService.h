#pragma once
// A review service that answers after a latency on the real clock and fails on request.
#include <cstdint>
#include <set>

#include "engine/platform/IReviewService.h"

namespace engine {

class SimulatedReviewService final : public IReviewService {
public:
    explicit SimulatedReviewService(double latencySeconds = 0.5);

    std::shared_ptr<ReviewTask> RequestReview() override;
    std::shared_ptr<ReviewTask> LaunchReview(const ReviewInfo& info) override;

    void SetLatency(double seconds);                                              // [seconds, real clock]
    void FailRequestsWith(ReviewErrorCode code) { state_->requestError = code; }  // NoError: succeed
    void FailLaunchesWith(ReviewErrorCode code) { state_->launchError = code; }

    int requestCount() const { return state_->requests; }
    // Review dialogs the store was asked to show (successful launches).
    int launchCount() const { return state_->launches; }

private:
    // Shared with the answers in flight, which may outlive the service.
    struct State {
        double latency = 0.5;
        ReviewErrorCode requestError = ReviewErrorCode::NoError;
        ReviewErrorCode launchError = ReviewErrorCode::NoError;
        std::uint64_t nextTicket = 1;
        std::set<std::uint64_t> unusedTickets;
        int requests = 0;
        int launches = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
