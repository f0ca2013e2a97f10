#include "services/game/RatingManager.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace game {

void RatingManager::Describe(engine::ComponentType& t) {
    t.Method("Review", &RatingManager::Review);
}

void RatingManager::Awake() {
    RegisterInstance(*this);
}

void RatingManager::Review() {
    StartCoroutine(RequestReview());
}

engine::Routine RatingManager::RequestReview() {
    // The tasks are held here, in the routine's frame; the waits only look at them (g++ 12
    // mishandles awaiters whose temporaries own captured state, so they are named locals).
    std::shared_ptr<engine::ReviewTask> request = engine::Platform::review().RequestReview();
    engine::ReviewTask* requested = request.get();
    engine::WaitUntil requestDone{[requested] { return requested->IsDone(); }};
    co_await requestDone;
    if (request->error() != engine::ReviewErrorCode::NoError) {
        engine::Log::Error(engine::ReviewErrorCodeName(request->error()));
        co_return;
    }
    _playReviewInfo = request->info();
    std::shared_ptr<engine::ReviewTask> launch = engine::Platform::review().LaunchReview(*_playReviewInfo);
    engine::ReviewTask* launched = launch.get();
    engine::WaitUntil launchDone{[launched] { return launched->IsDone(); }};
    co_await launchDone;
    _playReviewInfo.reset();
    if (launch->error() != engine::ReviewErrorCode::NoError)
        engine::Log::Error(engine::ReviewErrorCodeName(launch->error()));
}

}  // namespace game
