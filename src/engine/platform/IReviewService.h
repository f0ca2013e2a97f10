#pragma once
// The store's in-app review flow, in two asynchronous steps: request a review ticket, then
// launch the review dialog with it. The store decides whether the dialog actually shows; the
// game only learns that the flow ended, or an error code.
//
// Both steps answer on the main thread in a later frame, never inside the call; a routine can
// wait with `co_await WaitUntil([&] { return task->IsDone(); })`.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class ReviewErrorCode : std::uint8_t {
    NoError,
    StoreNotFound,  // no store app on the device
    NetworkError,
    InvalidRequest,  // e.g. a ticket that was already used
    InternalError,
    ApiNotAvailable,
};

inline constexpr std::array<const char*, 6> kReviewErrorCodeNames{
    "NoError", "StoreNotFound", "NetworkError", "InvalidRequest", "InternalError", "ApiNotAvailable"};

inline const char* ReviewErrorCodeName(ReviewErrorCode code) {
    return kReviewErrorCodeNames[static_cast<std::size_t>(code)];
}

// The ticket between the two steps; single use.
struct ReviewInfo {
    std::uint64_t ticket = 0;
    bool operator==(const ReviewInfo&) const = default;
};

class ReviewTask {
public:
    bool IsDone() const { return done_; }
    ReviewErrorCode error() const { return error_; }
    bool Succeeded() const { return done_ && error_ == ReviewErrorCode::NoError; }
    // The ticket of a successful request; empty otherwise.
    const ReviewInfo& info() const { return info_; }

    // Called on the main thread when the task completes; at once if it already has.
    void OnDone(std::function<void(const ReviewTask&)> fn);

    // For service implementations.
    void Complete(ReviewErrorCode error, ReviewInfo info = {});

private:
    bool done_ = false;
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
    ReviewInfo info_;
    std::vector<std::function<void(const ReviewTask&)>> listeners_;
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    virtual std::shared_ptr<ReviewTask> RequestReview() = 0;
    virtual std::shared_ptr<ReviewTask> LaunchReview(const ReviewInfo& info) = 0;
};

}  // namespace engine
