/*
 * Stores the events of an ads provider and implements the interface's event accessors over them. A
 * concrete provider invokes the protected members, while outside code subscribes through the
 * accessors, and both reach the same event object. Loading, checking and showing ads are left to
 * the derived class.
 */
#pragma once
// The events of an ads provider, held once for both providers. A provider derives
// from this instead of IAdsProvider directly and raises the members; the facade reaches them
// through the interface's accessors.
#include <string>

#include "engine/core/Event.h"
#include "sdk/ads/IAdsProvider.h"

namespace sdk {

// Still abstract, because Initialize and the load, check and show methods are not overridden here.
// It is not a component either, so a concrete provider must also derive from engine::Component
// before an AdsProviderRef can hold it.
class AdsProviderEvents : public IAdsProvider {
public:
    // Returned by reference so that a listener connects to the member the provider raises; the
    // reference is valid only while the provider lives.
    engine::Event<>& AdFailEvent() override { return adFail; }
    engine::Event<>& EndOfAdEvent() override { return endOfAd; }
    engine::Event<>& InterstitialCachedSuccessfulEvent() override { return interstitialCachedSuccessful; }
    engine::Event<>& InterstitialCachedFailEvent() override { return interstitialCachedFail; }
    engine::Event<std::string>& InterstitialDisplayEvent() override { return interstitialDisplay; }
    engine::Event<>& InterstitialClickedEvent() override { return interstitialClicked; }
    engine::Event<>& GetInterstitialRequestEvent() override { return getInterstitialRequest; }
    engine::Event<>& VideoCachedSuccessfulEvent() override { return videoCachedSuccessful; }
    engine::Event<>& VideoCachedFailEvent() override { return videoCachedFail; }
    engine::Event<std::string>& VideoDisplayEvent() override { return videoDisplay; }
    engine::Event<>& VideoSuccessEvent() override { return videoSuccess; }
    engine::Event<std::string>& VideoFailEvent() override { return videoFail; }
    // The accessor has to keep the interface's spelling to override it, although the member behind
    // it is spelled differently.
    engine::Event<>& VideoCaneceledEvent() override { return videoCanceled; }
    engine::Event<>& VideoClickEvent() override { return videoClick; }
    engine::Event<>& GetVideoRequestEvent() override { return getVideoRequest; }
    engine::Event<>& BannerShowEvent() override { return bannerShow; }
    engine::Event<>& BannerHideEvent() override { return bannerHide; }
    engine::Event<>& BannerIsNotShownEvent() override { return bannerIsNotShown; }
    engine::Event<std::string>& ClickOnBannerEvent() override { return clickOnBanner; }
    engine::Event<>& SdkInitializedEvent() override { return sdkInitialized; }

protected:
    // Protected, so that derived providers can raise these directly by name.
    engine::Event<> adFail;
    engine::Event<> endOfAd;
    engine::Event<> interstitialCachedSuccessful;
    engine::Event<> interstitialCachedFail;
    engine::Event<std::string> interstitialDisplay;
    engine::Event<> interstitialClicked;
    engine::Event<> getInterstitialRequest;
    engine::Event<> videoCachedSuccessful;
    engine::Event<> videoCachedFail;
    engine::Event<std::string> videoDisplay;
    engine::Event<> videoSuccess;
    engine::Event<std::string> videoFail;
    engine::Event<> videoCanceled;
    engine::Event<> videoClick;
    engine::Event<> getVideoRequest;
    engine::Event<> bannerShow;
    engine::Event<> bannerHide;
    engine::Event<> bannerIsNotShown;
    engine::Event<std::string> clickOnBanner;
    engine::Event<> sdkInitialized;
};

}  // namespace sdk
