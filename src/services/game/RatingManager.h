#pragma once
// Asks the store's in-app review flow once (the caller remembers that it did). The store
// decides whether the dialog shows; errors are logged and end the request.
#include <optional>

#include "engine/core/Component.h"
#include "engine/platform/IReviewService.h"
#include "services/game/Singleton.h"

namespace game {

class RatingManager final : public engine::Component, public Singleton<RatingManager> {
    MANSION_COMPONENT(RatingManager, engine::Component)

public:
    static void Describe(engine::ComponentType& t);
    void Awake() override;

    void Review();

    // The ticket between the review flow's two steps, while one is in flight.
    std::optional<engine::ReviewInfo> _playReviewInfo;

private:
    engine::Routine RequestReview();
};

}  // namespace game
