/*
 * Relays interstitial traffic in both directions: show requests go down to the provider when it
 * reports an ad ready, and the provider's close, fail, display and click events come back up
 * through this component's own events. A request that can't be served ends in the same
 * InterstitialFailEvent that a provider failure raises, so listeners need one handler for both.
 * SetProvider decides which provider is used, and without one a show request takes the failure
 * path. Initialize is separate and only concerns the remote setting.
 */
#include "services/sdk/InterstitialMechanism.h"

#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/ParameterText.h"

namespace sdk {

void InterstitialMechanism::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "lastPlacement", lastPlacement);
    engine::State(v, "normalAdsCounter", normalAdsCounter);
}

void InterstitialMechanism::Initialize() {
    ReadSettings();
    fetchConnection_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([this] { ReadSettings(); });
}

void InterstitialMechanism::ReadSettings() {
    // No house-ads service ships with this build; the setting is kept for when one does.
    houseAdsFrequency_ = ParseIntOr(GKSDK::GetParameter("house_ads_interstitial_frequency"), 0);
}

void InterstitialMechanism::SetProvider(AdsProviderRef provider) {
    provider_ = provider;
    providerConnections_.clear();
    IAdsProvider* p = provider_.get();
    // The old provider's connections are already dropped here, so passing a null provider detaches
    // the mechanism completely.
    if (p == nullptr) return;
    providerConnections_.emplace_back(p->EndOfAdEvent().Subscribe([this] { InterstitialCloseEvent.Invoke(); }));
    providerConnections_.emplace_back(p->AdFailEvent().Subscribe([this] { InterstitialFailEvent.Invoke(); }));
    providerConnections_.emplace_back(p->InterstitialDisplayEvent().Subscribe(
        [this](std::string placement) { InterstitialDisplayEvent.Invoke(std::move(placement)); }));
    providerConnections_.emplace_back(p->InterstitialClickedEvent().Subscribe([this] { InterstitialClickEvent.Invoke(); }));
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) const {
    IAdsProvider* p = provider_.get();
    return p != nullptr && p->IsInterstitialReady(placement);
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement = placement;
    IAdsProvider* p = provider_.get();
    if (p != nullptr && p->IsInterstitialReady(placement)) {
        // Counts requests handed to the provider, not ads it actually displayed.
        ++normalAdsCounter;
        p->ShowAdWithLocation(placement);
        return;
    }
    StartCoroutine(FailAtEndOfFrame());
}

engine::Routine InterstitialMechanism::FailAtEndOfFrame() {
    co_await engine::EndOfFrame();
    InterstitialFailEvent.Invoke();
}

}  // namespace sdk
