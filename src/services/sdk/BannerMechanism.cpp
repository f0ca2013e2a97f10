/*
 * Tracks the game's wish for a banner apart from whether one is up, and passes show and hide
 * requests to the provider. FullscreenAdShowed takes the banner down but keeps the wish; the GKSDK
 * events subscribed to in Awake lead to AfterFullscreenAd, which puts it back. Without a provider
 * the flags still change, and SetProvider later acts on them through ApplyWish.
 */
#include "services/sdk/BannerMechanism.h"

#include "services/sdk/GKSDK.h"

namespace sdk {

void BannerMechanism::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "bannerOnScreen", bannerOnScreen);
    engine::State(v, "bannerShouldBeShowed", bannerShouldBeShowed);
    engine::State(v, "interstitialOnScreen", interstitialOnScreen);
}

void BannerMechanism::Awake() {
    instance = this;
    for (engine::Event<>* e : {&GKSDK::InterstitialCloseEvent, &GKSDK::InterstitialFailEvent,
                               &GKSDK::VideoCancelEvent, &GKSDK::VideoFailEvent, &GKSDK::VideoSuccessEvent})
        connections_.emplace_back(e->Subscribe([this] { AfterFullscreenAd(); }));
}

void BannerMechanism::OnDestroy() {
    // Only the registered component clears the slot, so destroying an older one leaves its
    // successor in place.
    if (instance.get() == this) instance = nullptr;
}

void BannerMechanism::SetProvider(AdsProviderRef provider) {
    provider_ = provider;
    // Dropped first so that the former provider's event no longer reaches ApplyWish, even when the
    // new provider is null.
    sdkInitialized_ = {};
    if (IAdsProvider* p = provider_.get())
        sdkInitialized_ = p->SdkInitializedEvent().Subscribe([this] { ApplyWish(); });
    ApplyWish();
}

void BannerMechanism::ApplyWish() {
    // The banner counts as on screen from the game's request on; the provider only hears it now.
    // No hide first: a hide during the provider's load would cancel the wish there.
    if (!bannerShouldBeShowed || interstitialOnScreen) return;
    if (IAdsProvider* p = provider_.get()) p->ShowBanner();
    bannerOnScreen = true;
}

void BannerMechanism::ShowBanner() {
    if (bannerOnScreen || interstitialOnScreen) return;
    // This call also clears bannerShouldBeShowed, so the wish has to be set after it.
    HideBanner(true);
    bannerShouldBeShowed = true;
    if (IAdsProvider* p = provider_.get()) p->ShowBanner();
    bannerOnScreen = true;
}

void BannerMechanism::HideBanner(bool userAction) {
    if (userAction) bannerShouldBeShowed = false;
    bannerOnScreen = false;
    if (IAdsProvider* p = provider_.get()) p->HideBanner();
}

void BannerMechanism::FullscreenAdShowed() {
    interstitialOnScreen = true;
    if (bannerOnScreen) HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
    // Must come first, since ShowBanner returns at once while this flag is set.
    interstitialOnScreen = false;
    if (bannerShouldBeShowed && !bannerOnScreen) ShowBanner();
}

}  // namespace sdk
