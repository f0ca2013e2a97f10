#pragma once
// The advertising provider the facade and its ad mechanisms drive. A provider is a component on
// its own child object of the facade; its events are raised on the main thread. Every load,
// check and show is inert (checks answer false) until the mediation SDK reports it is ready.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace sdk {

class IAdsProvider {
public:
    virtual ~IAdsProvider();

    // Subscribing returns a Connection; Disconnect() is the matching remove operation.
    virtual engine::Event<>& AdFailEvent() = 0;
    virtual engine::Event<>& EndOfAdEvent() = 0;
    virtual engine::Event<>& InterstitialCachedSuccessfulEvent() = 0;
    virtual engine::Event<>& InterstitialCachedFailEvent() = 0;
    virtual engine::Event<std::string>& InterstitialDisplayEvent() = 0;  // placement
    virtual engine::Event<>& InterstitialClickedEvent() = 0;
    virtual engine::Event<>& GetInterstitialRequestEvent() = 0;
    virtual engine::Event<>& VideoCachedSuccessfulEvent() = 0;
    virtual engine::Event<>& VideoCachedFailEvent() = 0;
    virtual engine::Event<std::string>& VideoDisplayEvent() = 0;  // placement
    virtual engine::Event<>& VideoSuccessEvent() = 0;
    virtual engine::Event<std::string>& VideoFailEvent() = 0;  // placement
    virtual engine::Event<>& VideoCaneceledEvent() = 0;
    virtual engine::Event<>& VideoClickEvent() = 0;
    virtual engine::Event<>& GetVideoRequestEvent() = 0;
    virtual engine::Event<>& BannerShowEvent() = 0;
    virtual engine::Event<>& BannerHideEvent() = 0;
    virtual engine::Event<>& BannerIsNotShownEvent() = 0;
    virtual engine::Event<std::string>& ClickOnBannerEvent() = 0;  // the mediation's label
    // The mediation SDK is up: requests made before it were dropped, so whoever drives the
    // provider asks again for what it still wants.
    virtual engine::Event<>& SdkInitializedEvent() = 0;

    // ids: for per-format mediation [0] the rewarded-video unit, [1] the interstitial unit,
    // [2] the banner unit; for app-key mediation the single app key.
    virtual void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void StartCachingInterstitial() = 0;
    virtual bool IsInterstitialReady(const std::string& placement) = 0;
    virtual void ShowAdWithLocation(const std::string& placement) = 0;
    virtual bool IsVideoAvailable(const std::string& placement) = 0;
    virtual bool IsVideoShowed() = 0;
    virtual void ShowVideo(const std::string& placement) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// A provider held across frames: a generation-checked reference to its component, read as the
// interface. Empty once the provider's object is destroyed.
class AdsProviderRef {
public:
    AdsProviderRef() = default;
    // `provider` must be a component that implements IAdsProvider (anything else is stored empty).
    explicit AdsProviderRef(engine::Component* provider)
        : component_(dynamic_cast<IAdsProvider*>(provider) != nullptr ? provider : nullptr) {}

    IAdsProvider* get() const { return dynamic_cast<IAdsProvider*>(component_.get()); }
    IAdsProvider* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    engine::Component* component() const { return component_.get(); }

private:
    engine::Ref<engine::Component> component_;
};

}  // namespace sdk
