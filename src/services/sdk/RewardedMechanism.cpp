/*
 * Passes rewarded video requests to the current provider and raises its cached, display, success,
 * fail, cancel and click events again as this component's own. ShowRewarded asks the provider
 * about the placement first; a provider that is missing or has no video leads to VideoFailEvent
 * through a coroutine instead of ShowVideo. SetProvider can be called again to switch providers,
 * since it drops the earlier connections before making new ones. Initialize reads one remote
 * setting and reads it again after later fetches.
 */
#include "services/sdk/RewardedMechanism.h"

#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/ParameterText.h"

namespace sdk {

void RewardedMechanism::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "lastPlacement", lastPlacement);
}

void RewardedMechanism::Initialize() {
    ReadSettings();
    fetchConnection_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([this] { ReadSettings(); });
}

void RewardedMechanism::ReadSettings() {
    houseAdsFrequency_ = ParseIntOr(GKSDK::GetParameter("house_ads_rewarded_frequency"), 0);
}

void RewardedMechanism::SetProvider(AdsProviderRef provider) {
    provider_ = provider;
    providerConnections_.clear();
    IAdsProvider* p = provider_.get();
    if (p == nullptr) return;
    providerConnections_.emplace_back(p->VideoCachedSuccessfulEvent().Subscribe([this] { VideoCachedSuccessfulEvent.Invoke(); }));
    providerConnections_.emplace_back(
        p->VideoDisplayEvent().Subscribe([this](std::string placement) { VideoDisplayEvent.Invoke(std::move(placement)); }));
    providerConnections_.emplace_back(p->VideoSuccessEvent().Subscribe([this] { VideoSuccessEvent.Invoke(); }));
    providerConnections_.emplace_back(
        p->VideoFailEvent().Subscribe([this](std::string placement) { VideoFailEvent.Invoke(std::move(placement)); }));
    providerConnections_.emplace_back(p->VideoCaneceledEvent().Subscribe([this] { VideoCanceledEvent.Invoke(); }));
    providerConnections_.emplace_back(p->VideoClickEvent().Subscribe([this] { VideoClickEvent.Invoke(); }));
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) const {
    IAdsProvider* p = provider_.get();
    return p != nullptr && p->IsVideoAvailable(placement);
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement = placement;
    IAdsProvider* p = provider_.get();
    if (p != nullptr && p->IsVideoAvailable(placement)) {
        p->ShowVideo(placement);
        return;
    }
    // The failure waits for the end of the frame, so ShowRewarded returns before listeners hear of
    // it.
    StartCoroutine(FailAtEndOfFrame(placement));
}

// The placement is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle by the time it resumes.
engine::Routine RewardedMechanism::FailAtEndOfFrame(std::string placement) {
    co_await engine::EndOfFrame();
    VideoFailEvent.Invoke(placement);
}

}  // namespace sdk
