/*
 * Settles a task once and hands it to its listeners, immediately for those added afterwards.
 */
#include "engine/platform/IReviewService.h"

namespace engine {

void ReviewTask::OnDone(std::function<void(const ReviewTask&)> fn) {
    if (!fn) return;
    if (done_)
        fn(*this);
    else
        listeners_.push_back(std::move(fn));
}

void ReviewTask::Complete(ReviewErrorCode error, ReviewInfo info) {
    if (done_) return;
    // Set before the listeners run, so a nested Complete returns and a nested OnDone calls
    // straight through.
    done_ = true;
    error_ = error;
    info_ = error == ReviewErrorCode::NoError ? info : ReviewInfo{};
    std::vector<std::function<void(const ReviewTask&)>> listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& fn : listeners) fn(*this);
}

}  // namespace engine
