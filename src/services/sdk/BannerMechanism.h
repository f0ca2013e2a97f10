#pragma once
// The bottom banner's state between the game, full-screen ads and the provider. It remembers
// whether the game wants a banner, so a banner hidden for a full-screen ad comes back by
// itself when that ad ends, while a banner the game never asked for stays away.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "sdk/ads/IAdsProvider.h"

namespace sdk {

class BannerMechanism : public engine::Component {
    MANSION_COMPONENT(BannerMechanism, engine::Component)
public:
    void Fields(engine::FieldVisitor& v) override;

    static inline engine::Ref<BannerMechanism> instance;

    // A house banner of the mechanism's own went up (the facade raises BannerDisplayEvent).
    engine::Event<> BannerShown;

    bool bannerOnScreen = false;
    bool bannerShouldBeShowed = false;  // the game wants a banner
    bool interstitialOnScreen = false;  // a full-screen ad is up

    // Also asks the provider for a banner the game already wants, now and again once the
    // provider's SDK is up: a provider drops requests made before that.
    void SetProvider(AdsProviderRef provider);
    void ShowBanner();
    void HideBanner(bool userAction);
    void FullscreenAdShowed();
    void AfterFullscreenAd();

    void Awake() override;
    void OnDestroy() override;

private:
    void ApplyWish();

    AdsProviderRef provider_;
    engine::ScopedConnection sdkInitialized_;
    std::vector<engine::ScopedConnection> connections_;
};

}  // namespace sdk
