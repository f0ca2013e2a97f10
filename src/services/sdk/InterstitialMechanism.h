#pragma once
// Stands between the facade and the provider for interstitials: re-raises the provider's
// events as its own and answers a show request that cannot be served with a failure at the end
// of the frame, so a caller always hears back once the mechanism exists.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "sdk/ads/IAdsProvider.h"

namespace sdk {

class InterstitialMechanism : public engine::Component {
    MANSION_COMPONENT(InterstitialMechanism, engine::Component)
public:
    void Fields(engine::FieldVisitor& v) override;

    engine::Event<> InterstitialCloseEvent;
    engine::Event<> InterstitialFailEvent;
    engine::Event<std::string> InterstitialDisplayEvent;
    engine::Event<> InterstitialClickEvent;

    // Reads the mechanism's settings now and again after every successful remote fetch.
    void Initialize();
    void SetProvider(AdsProviderRef provider);

    bool IsInterstitialReady(const std::string& placement) const;
    void ShowInterstitial(const std::string& placement);

    std::string lastPlacement;
    int normalAdsCounter = 0;

private:
    void ReadSettings();
    engine::Routine FailAtEndOfFrame();

    AdsProviderRef provider_;
    std::vector<engine::ScopedConnection> providerConnections_;
    engine::ScopedConnection fetchConnection_;
    int houseAdsFrequency_ = 0;  // house cross-promotion between provider ads; 0 is off
};

}  // namespace sdk
