#pragma once
// Stands between the facade and the provider for rewarded videos: re-raises the provider's
// events as its own and answers a show request that cannot be served with a failure (with the
// placement) at the end of the frame.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "sdk/ads/IAdsProvider.h"

namespace sdk {

class RewardedMechanism : public engine::Component {
    MANSION_COMPONENT(RewardedMechanism, engine::Component)
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::Event<> VideoCachedSuccessfulEvent;
    engine::Event<std::string> VideoDisplayEvent;
    engine::Event<> VideoSuccessEvent;
    engine::Event<std::string> VideoFailEvent;
    engine::Event<> VideoCanceledEvent;
    engine::Event<> VideoClickEvent;

    void Initialize();
    void SetProvider(AdsProviderRef provider);

    bool IsRewardedReady(const std::string& placement) const;
    void ShowRewarded(const std::string& placement);

    std::string lastPlacement;

private:
    void ReadSettings();
    engine::Routine FailAtEndOfFrame(std::string placement);

    AdsProviderRef provider_;
    std::vector<engine::ScopedConnection> providerConnections_;
    engine::ScopedConnection fetchConnection_;
    int houseAdsFrequency_ = 0;
};

}  // namespace sdk
