// The start of a game's ads over the real providers and the simulated mediation networks: the
// wrapper starts the facade, the facade the provider, and the game's banner request meets a
// mediation SDK that may still be starting.
#include "SdkTestSupport.h"

#include "engine/adnet/AdNet.h"
#include "engine/http/HttpClient.h"
#include "sdk/ads/AdsTypes.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "services/sdk/BannerMechanism.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/SDKWrapper.h"

namespace {

using namespace sdk_test;
using engine::AdNet;
using sdk::GKSDK;

class AdsStartTest : public SdkTest {
protected:
    void RegisterProviders() override { sdk::RegisterAdsTypes(); }
    void SetUp() override {
        SdkTest::SetUp();
        // Nothing listens there: impression posts fail at once and wait.
        sdk::AdImpressionTracker::SetServerBaseUrl("http://127.0.0.1:9");
    }
    void TearDown() override {
        engine::HttpClient::Shared().CancelAll();
        sdk::AdImpressionTracker::SetServerBaseUrl(sdk::AdImpressionTracker::kDefaultServer);
        SdkTest::TearDown();
    }
    // A game start: the configuration with banners switched on, the networks, the wrapper.
    void StartGame(const std::string& mediation, const engine::AdNetSettings& networks) {
        local_["ads_mediation"] = mediation;
        local_["initialize_after_remote_config"] = "TRUE";
        Configure(R"({"BANNERS_ACTIVE": "true"})");
        AdNet::Install(networks);
        engine::GameObject::Create("SDKWrapper")->AddComponent<sdk::SDKWrapper>();
    }
};

TEST_F(AdsStartTest, TheBannerAskedForBeforeTheMediationIsUpAppearsOnceItIs) {
    struct Case {
        const char* mediation;
        double initDelay;  // [seconds] the ad-unit network's start-up
    };
    const Case cases[] = {{"MP", 1.0}, {"MP", 0.0}, {"IS", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mediation) + " starting in " + std::to_string(c.initDelay) + " s");
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        engine::AdNetSettings networks;
        networks.initDelay = c.initDelay;
        networks.latency = 0.5;
        StartGame(c.mediation, networks);
        for (int i = 0; i < 60 && !GKSDK::initializationComplete; ++i) Frames(1);
        ASSERT_TRUE(GKSDK::initializationComplete);
        Seconds(c.initDelay + networks.latency + 0.5);
        ASSERT_NE(sdk::BannerMechanism::instance.get(), nullptr);
        EXPECT_TRUE(sdk::BannerMechanism::instance->bannerOnScreen);
        const engine::BannerStrip* strip = AdNet::screen().Banner();
        ASSERT_NE(strip, nullptr) << "no banner until a full-screen ad would have been shown";
        EXPECT_EQ(strip->network, c.mediation == std::string("MP") ? engine::SimulatedAdUnitNetwork::kLabel
                                                                   : engine::SimulatedAppKeyNetwork::kLabel);
        int loads = c.mediation == std::string("MP") ? AdNet::adUnitNetwork().bannerRequests()
                                                     : AdNet::appKeyNetwork().bannerLoads();
        EXPECT_EQ(loads, 1) << "one banner request, not one per report";
    }
}

}  // namespace
