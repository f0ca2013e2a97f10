/*
 * Drives the SDK facade through its life against simulated plug-ins and a scripted ads provider: a
 * start-up held back by consent, attribution and remote configuration, then the choice of
 * provider, ad requests and their outcomes, pauses and destruction. A test first puts its local
 * values and settings in place, then starts the facade and advances frames or seconds, since much
 * of the start-up happens as the engine's clock moves. Results are read from the facade's static
 * state and events, the provider's record of calls and the events file. Loops that start the
 * facade several times reset the engine and the SDK's class state in between.
 */
#include "SdkTestSupport.h"

#include "engine/native/SimulatedAttribution.h"
#include "engine/native/SimulatedCrashReporting.h"
#include "engine/native/SimulatedDeviceServices.h"
#include "engine/native/SimulatedNativeAnalytics.h"
#include "engine/native/SimulatedRemoteConfig.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/BannerMechanism.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/Core.h"
#include "services/sdk/FirebaseBinding.h"
#include "services/sdk/FirebaseManager.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/InterstitialMechanism.h"
#include "services/sdk/RewardedMechanism.h"
#include "services/sdk/SDKWrapper.h"
#include "services/sdk/SocialSdk.h"

namespace {

using namespace sdk_test;
using sdk::FirebaseRemoteConfig;
using sdk::GKSDK;
using Talvik::Privacy::ConsentService;
using Talvik::Privacy::ConsentStatus;

class FacadeTest : public SdkTest {
protected:
    ConsentService& consent() { return *Talvik::Core::GetService<ConsentService>(); }
    // Gives null while there is no facade, while the facade has no provider yet, and when the
    // provider is not a scripted one, so callers check the result before using it.
    static ScriptedProvider* Provider() {
        GKSDK* g = GKSDK::instance.get();
        return g != nullptr ? dynamic_cast<ScriptedProvider*>(g->adsProvider.get()) : nullptr;
    }
    // Counts raises of the facade's events by name.
    void Listen() {
        // The facade's events are static and outlive the fixture, so each subscription is kept as
        // a scoped connection that ends with the test. Names are appended as the events are
        // raised, which lets tests compare the order as well as the number.
        auto on = [this](engine::Event<>& e, const char* name) {
            connections_.emplace_back(e.Subscribe([this, name] { raised_.push_back(name); }));
        };
        on(GKSDK::InterstitialCloseEvent, "InterstitialClose");
        on(GKSDK::InterstitialFailEvent, "InterstitialFail");
        on(GKSDK::InterstitialDisplayEvent, "InterstitialDisplay");
        on(GKSDK::VideoSuccessEvent, "VideoSuccess");
        on(GKSDK::VideoCancelEvent, "VideoCancel");
        on(GKSDK::VideoFailEvent, "VideoFail");
        on(GKSDK::VideoDisplayEvent, "VideoDisplay");
        on(GKSDK::InitializationStartEvent, "InitializationStart");
        on(GKSDK::BannerDisplayEvent, "BannerDisplay");
    }
    // Start-up with everything answering at once, up to a live provider.
    ScriptedProvider& StartWithProvider() {
        Configure(R"({"K": "v"})");
        GKSDK::StartGKSDK();
        Frames(10);
        // These checks are EXPECT because the fatal ASSERT macros return without a value and
        // cannot be used in a function that returns a reference.
        EXPECT_TRUE(GKSDK::initializationComplete);
        ScriptedProvider* p = Provider();
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::vector<engine::ScopedConnection> connections_;
    std::vector<std::string> raised_;
};

TEST_F(FacadeTest, InstanceStartsTheWholeLayerOnceAndKeepsItAcrossCalls) {
    Configure();
    EXPECT_EQ(GKSDK::instance.get(), nullptr);
    // The first access is enough to create and start the facade. The explicit starts that follow
    // find it running and must not build a second one.
    GKSDK* g = GKSDK::Instance();
    ASSERT_NE(g, nullptr);
    GKSDK::StartGKSDK();
    GKSDK::StartGKSDK();
    EXPECT_EQ(GKSDK::Instance(), g);
    // Counts the components in the engine as well, since comparing pointers alone would miss a
    // stray second facade.
    EXPECT_EQ(engine::Engine::Get().FindObjectsOfType<GKSDK>().size(), 1u);
    EXPECT_EQ(g->gameObject().scene(), engine::SceneSlot::Persistent);
    // No frame has run yet, so these children are created within the first call. The last two
    // appear at once only because consent is already decided and no delay is configured.
    for (const char* child :
         {"InterstitialMechanism", "RewardedMechanism", "FirebaseManager", "WhitelistMechanism",
          "DeviceRegionMechanism", "BannerMechanism", "AppsFlyerProvider", "FirebaseRemoteConfig"}) {
        engine::GameObject* o = Find(child);
        ASSERT_NE(o, nullptr) << child;
        EXPECT_EQ(&o->transform().parent()->gameObject(), &g->gameObject()) << child;
    }
    // The stored flag turns to 0 during the start, while the field keeps the answer for the
    // current run. Reading with a default of 1 makes a key that was never written fail the check.
    EXPECT_TRUE(g->isFirstSession);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GKSDK_FIRST_SESSION", 1), 0);
    EXPECT_EQ(sdk::SocialSdk::appId(), "social-1");
}

TEST_F(FacadeTest, ASecondRunIsNotAFirstSession) {
    engine::PlayerPrefs::SetInt("GKSDK_FIRST_SESSION", 0);
    Configure();
    EXPECT_FALSE(GKSDK::Instance()->isFirstSession);
}

TEST_F(FacadeTest, NothingStartsUntilConsentIsDecidedThenEverythingDoesInOrder) {
    settings_.consent = "undecided";
    Configure(R"({"ads_mediation": "MP"})");
    // Listening begins before the start, so that an event raised too early would be counted as
    // well.
    Listen();
    GKSDK::StartGKSDK();
    // Fifteen seconds is longer than the attribution timeout of about ten, which shows that no
    // timeout gets round the missing decision.
    Seconds(15);
    GKSDK* g = GKSDK::instance.get();
    EXPECT_EQ(Find("AppsFlyerProvider"), nullptr);
    EXPECT_EQ(Find("FirebaseRemoteConfig"), nullptr) << "no remote configuration before the decision";
    EXPECT_FALSE(g->fConsent);
    EXPECT_FALSE(GKSDK::initializationComplete);
    EXPECT_EQ(Count("setConsent"), 0);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("ads_mediation"), "");

    consent().SetAll(ConsentStatus::Granted);  // the player answers the privacy popup late
    // No frame runs between the decision and these checks: the facade reacts within SetAll itself.
    EXPECT_NE(Find("AppsFlyerProvider"), nullptr);
    EXPECT_NE(Find("FirebaseRemoteConfig"), nullptr);
    EXPECT_TRUE(g->fConsent);
    Frames(10);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("ads_mediation"), "MP");
    EXPECT_TRUE(GKSDK::initializationComplete);
    ASSERT_NE(Provider(), nullptr);
    EXPECT_TRUE(Provider()->consent) << "the privacy-policy consent reaches the provider";
    auto lines = EventLines();
    // Finds the first consent call in the events file. None was there before the decision, so its
    // value must be the player's answer.
    auto consentLine =
        std::find_if(lines.begin(), lines.end(), [](auto& l) { return l["method"] == "setConsent"; });
    ASSERT_NE(consentLine, lines.end());
    EXPECT_EQ((*consentLine)["consent"], true);
    EXPECT_EQ(sdk::SimulatedPlugins().crashReporting->collectionEnabled(), true);
    // The late decision starts the ads exactly once.
    EXPECT_EQ(std::count(raised_.begin(), raised_.end(), "InitializationStart"), 1);
}

TEST_F(FacadeTest, ADeniedConsentStillStartsRemoteConfigurationWithCollectionOff) {
    settings_.consent = "denied";
    Configure(R"({"K": "v"})");
    GKSDK::StartGKSDK();
    Frames(10);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("K"), "v");
    EXPECT_EQ(sdk::SimulatedPlugins().crashReporting->collectionEnabled(), false);
    auto lines = EventLines();
    ASSERT_FALSE(lines.empty());
    bool denied = false;
    // The method is compared first because only consent lines are sure to have the other field,
    // and reading an absent key of a constant JSON object is not allowed.
    for (const auto& l : lines) denied |= l["method"] == "setConsent" && l["consent"] == false;
    EXPECT_TRUE(denied);
    EXPECT_TRUE(GKSDK::initializationComplete) << "attribution and ads follow any decision";
    // The provider is started after a denial too, but is told that consent was refused.
    EXPECT_FALSE(Provider()->consent);
}

TEST_F(FacadeTest, AdsStartUpWaitsForTheAttributionAnswer) {
    settings_.attributionDelay = 3;
    Configure();
    GKSDK::StartGKSDK();
    // The answer takes 3 s: at 2.9 s the start-up is still waiting, at 3.1 s it is done.
    Seconds(2.9);
    // Two flags mark the two ends of the routine: adsInitialized is set when it begins,
    // initializationComplete when it has finished.
    EXPECT_TRUE(GKSDK::instance->adsInitialized) << "the start-up routine has begun";
    EXPECT_FALSE(GKSDK::initializationComplete);
    Seconds(0.2);
    EXPECT_TRUE(GKSDK::initializationComplete);
}

TEST_F(FacadeTest, AdsStartUpIsReleasedByTheAttributionTimeoutOnTheRealClock) {
    settings_.attribution = "none";
    Configure();
    GKSDK::StartGKSDK();
    // Game time stands still from here on, so only a timeout that counts real time can release the
    // start-up. It is still held at 9.9 s and released by 10.1 s.
    engine::Time::SetTimeScale(0);
    Seconds(9.9);
    EXPECT_FALSE(GKSDK::initializationComplete);
    Seconds(0.2);
    EXPECT_TRUE(GKSDK::initializationComplete);
    bool unknown = false;
    // When no answer comes, the timeout also records the value "unknown" as a user property.
    for (const auto& l : EventLines()) unknown |= l["method"] == "setUserProperty" && l["value"] == "unknown";
    EXPECT_TRUE(unknown);
}

TEST_F(FacadeTest, WhenConfiguredAdsStartUpWaitsForTheFirstFetchWhicheverWayItEnds) {
    struct Case {
        const char* what;
        const char* initializeAfterRemote;
        bool failFetch;
        bool waits;
    };
    // The text is compared exactly, so "True" counts as not configured and the ads do not wait.
    const std::vector<Case> cases{
        {"waits for a successful fetch", "TRUE", false, true},
        {"a failed fetch releases it too", "TRUE", true, true},
        {"\"True\" is not \"TRUE\"", "True", false, false},
        {"not configured", "FALSE", false, false},
    };
    for (const Case& c : cases) {
        // The completion flag is static. Without the reset it would still be true from the
        // previous round, and the check that the start-up waits would fail.
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        local_["initialize_after_remote_config"] = c.initializeAfterRemote;
        settings_.remoteConfigLatency = 2;
        settings_.failRemoteConfig = c.failFetch;
        Configure(R"({"K": "v"})");
        GKSDK::StartGKSDK();
        Seconds(1);
        EXPECT_EQ(GKSDK::initializationComplete, !c.waits) << c.what;
        // The latency applies to each of the two steps, so the fetch ends about 4 s after the
        // start. By now 1 + 4.5 = 5.5 s have passed.
        Seconds(4.5);  // initialise (2 s) and fetch (2 s)
        // The flag means that the first fetch has ended, not that it succeeded: it is true in the
        // failing case too.
        EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched()) << c.what;
        EXPECT_TRUE(GKSDK::initializationComplete) << c.what;
    }
}

TEST_F(FacadeTest, TheRemoteConfigurationStartsAfterItsDelayOfRealTime) {
    local_["delay_for_remote_config"] = "2.5";
    Configure(R"({"K": "v"})");
    GKSDK::StartGKSDK();
    // With game time stopped, the 2.5 s delay can only pass in real time: the object is missing at
    // 2.4 s and present by 2.6 s.
    engine::Time::SetTimeScale(0);
    Seconds(2.4);
    EXPECT_EQ(Find("FirebaseRemoteConfig"), nullptr);
    Seconds(0.2);
    EXPECT_NE(Find("FirebaseRemoteConfig"), nullptr);
    Frames(5);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("K"), "v");
}

TEST_F(FacadeTest, TheFirstRunWaitsForADeepLinkWhenConfigured) {
    struct Case {
        const char* what;
        bool firstSession;
        const char* waitText;
        double expectedWait;  // [seconds]
    };
    // The wait needs both the setting and a first session. Text that cannot be read as a number
    // and a missing entry both give the default of 6 s.
    const std::vector<Case> cases{
        {"the configured wait", true, "2", 2},
        {"a wait that is not a number is 6 s", true, "soon", 6},
        {"an absent wait is 6 s", true, nullptr, 6},
        {"later runs do not wait", false, "2", 0},
    };
    for (const Case& c : cases) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        // Each start stores that the first session is over, so the preferences are emptied to make
        // the next round a first run again.
        prefs_.DeleteAll();
        if (!c.firstSession) engine::PlayerPrefs::SetInt("GKSDK_FIRST_SESSION", 0);
        local_["wait_for_deeplink"] = "TRUE";
        // The local values outlive a round. Without the erase, the case of an absent wait would
        // find "soon" from the round before and pass without testing anything.
        local_.erase("deepling_wait_time");
        if (c.waitText != nullptr) local_["deepling_wait_time"] = c.waitText;
        Configure();
        GKSDK::StartGKSDK();
        if (c.expectedWait > 0) {
            // The check falls 0.1 s before the end of the wait and the next one 0.2 s after it:
            // for 2 s, at 1.9 s and 2.2 s.
            Seconds(c.expectedWait - 0.1);
            EXPECT_FALSE(GKSDK::initializationComplete) << c.what;
        }
        Seconds(0.3);
        EXPECT_TRUE(GKSDK::initializationComplete) << c.what;
    }
}

TEST_F(FacadeTest, TheProviderIsChosenAndConfiguredFromTheParameters) {
    struct Case {
        const char* what;
        std::string localMediation;
        std::string remote;
        const char* provider;
        std::vector<std::string> ids;
        const char* manual;
        bool autoCaching;
        const char* mediationData;
    };
    // Only the exact text "TRUE" for manual caching switches automatic caching off; "FALSE",
    // "True" and an empty value leave it on. One mediation receives three unit ids, in the order
    // rewarded, interstitial, banner, the other a single app key.
    const std::vector<Case> cases{
        {"MP locally",
         "MP",
         R"({"K": "v"})",
         "MoPubProvider",
         {"unit-rv", "unit-int", "unit-banner"},
         "FALSE",
         true,
         "MP"},
        {"the remote value wins",
         "MP",
         R"({"ads_mediation": "IS"})",
         "IronSourceProvider",
         {"is-app-key"},
         "TRUE",
         false,
         "IS"},
        {"an empty remote value falls back to the local one",
         "MP",
         R"({"ads_mediation": ""})",
         "MoPubProvider",
         {"unit-rv", "unit-int", "unit-banner"},
         "True",
         true,
         "MP"},
        {"empty everywhere is the app-key mediation",
         "",
         R"({"K": "v"})",
         "IronSourceProvider",
         {"is-app-key"},
         "",
         true,
         "IS"},
    };
    for (const Case& c : cases) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        local_["ads_mediation"] = c.localMediation;
        local_["manual_interstitial_caching"] = c.manual;
        // Holds the ads back until the fetch has ended; otherwise the provider could be chosen
        // before the remote mediation value is known.
        local_["initialize_after_remote_config"] = "TRUE";
        Configure(c.remote);
        GKSDK::StartGKSDK();
        Frames(10);
        ASSERT_TRUE(GKSDK::initializationComplete) << c.what;
        ScriptedProvider* p = Provider();
        ASSERT_NE(p, nullptr) << c.what;
        // The component's type and the object that carries it bear the same name, that of the
        // chosen class.
        EXPECT_EQ(p->Type().Name(), c.provider) << c.what;
        EXPECT_EQ(p->gameObject().name(), c.provider) << c.what;
        EXPECT_TRUE(p->initialized) << c.what;
        EXPECT_EQ(p->ids, c.ids) << c.what;
        EXPECT_EQ(p->autoInterstitialCaching, c.autoCaching) << c.what;
        // The attribution plug-in is told the mediation as well. Where both sources are empty it
        // gets the resolved "IS", not the empty text.
        auto data = sdk::SimulatedPlugins().attribution->additionalData();
        ASSERT_FALSE(data.empty()) << c.what;
        EXPECT_EQ(data.back(), (std::pair<std::string, std::string>{"mediation", c.mediationData})) << c.what;
    }
}

// On the alternative store the facade asks for a provider class this build does not have.
TEST_F(FacadeTest, AProviderClassThisBuildLacksIsAnErrorNamingTheClassesItHas) {
    Configure(R"({"K": "v"})");
    // The storefront is switched before the start because the provider class is picked during it.
    sdk::SimulatedPlugins().deviceServices->SetStorefront(1);
    Listen();
    std::vector<engine::LogMessage> lines;
    // Keeps only messages of the provider step, so unrelated log output does not disturb the count
    // below.
    auto id = engine::Log::AddListener([&](const engine::LogMessage& m) {
        if (m.text.find("GKSDK :: InitAds") != std::string::npos) lines.push_back(m);
    });
    GKSDK::StartGKSDK();
    Frames(10);
    engine::Log::RemoveListener(id);
    // A missing provider does not block the start-up: it completes, and the facade simply has no
    // provider.
    ASSERT_TRUE(GKSDK::initializationComplete);
    EXPECT_EQ(Provider(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Error);
    EXPECT_NE(lines[0].text.find("'AlternativeStoreAdsService'"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("MoPubProvider, IronSourceProvider"), std::string::npos) << lines[0].text;
    // The game goes on: requests still hear back.
    EXPECT_FALSE(GKSDK::IsRewardedReady("free_level"));
    // The readiness question above raises nothing. The show request does, and its failure arrives
    // by the next frame.
    GKSDK::ShowRewarded("free_level");
    Frames(1);
    EXPECT_EQ(raised_, (std::vector<std::string>{"InitializationStart", "VideoFail"}));
}

TEST_F(FacadeTest, GetParameterFallsBackToTheLocalValue) {
    local_["only_local"] = "local";
    local_["both"] = "local";
    local_["emptied"] = "local";
    Configure(R"({"both": "remote", "emptied": "", "only_remote": "remote"})");
    GKSDK::StartGKSDK();
    // A value that exists only remotely could not be read here yet, since the fetch needs some
    // frames to finish.
    EXPECT_EQ(GKSDK::GetParameter("both"), "local") << "before the fetch";
    Frames(5);
    EXPECT_EQ(GKSDK::GetParameter("both"), "remote");
    // An empty remote value counts as absent, so the local one shows through.
    EXPECT_EQ(GKSDK::GetParameter("emptied"), "local");
    EXPECT_EQ(GKSDK::GetParameter("only_local"), "local");
    EXPECT_EQ(GKSDK::GetParameter("only_remote"), "remote");
    EXPECT_EQ(GKSDK::GetParameter("absent"), "");
    // GetLocalParameter looks at the local file alone, even after the fetch.
    EXPECT_EQ(GKSDK::GetLocalParameter("only_remote"), "");
}

TEST_F(FacadeTest, NoAdsDropsInterstitialsAndBannersButNotRewardedVideos) {
    engine::PlayerPrefs::SetInt("GKSDK_NO_ADS", 1);
    ScriptedProvider& p = StartWithProvider();
    Listen();
    // Both ads are made ready, so a missing show can only come from the no-ads flag and not from
    // an empty provider.
    p.interstitialReady = true;
    p.videoReady = true;
    GKSDK::ShowInterstitial("gold_bar_interstitial");
    GKSDK::ShowBanner();
    Frames(3);
    EXPECT_TRUE(raised_.empty()) << "no close or fail follows";
    EXPECT_TRUE(p.shown.empty());
    // The request is dropped before it reaches the provider, so not even a hide is recorded.
    EXPECT_TRUE(p.bannerCalls.empty());
    EXPECT_FALSE(sdk::BannerMechanism::instance->bannerOnScreen);
    GKSDK::ShowRewarded("free_level");
    EXPECT_EQ(p.shown, std::vector<std::string>{"rewarded:free_level"});
}

// Notes in LateUpdate whether a flag was already set, i.e. before the end of the frame.
class EndOfFrameProbe : public engine::Component {
    MANSION_COMPONENT(EndOfFrameProbe, engine::Component)
public:
    // Reads through the pointer every frame, so it must be set before the first frame runs. Each
    // frame overwrites the note, which leaves the result of the last one.
    void LateUpdate() override { sawFailBeforeRender = *failed; }
    const bool* failed = nullptr;
    bool sawFailBeforeRender = false;
};

TEST_F(FacadeTest, AnInterstitialThatIsNotReadyFailsAtTheEndOfTheFrameAndTheBannerStays) {
    ScriptedProvider& p = StartWithProvider();
    GKSDK::ShowBanner();
    ASSERT_TRUE(sdk::BannerMechanism::instance->bannerOnScreen);
    bool failed = false;
    engine::ScopedConnection c = GKSDK::InterstitialFailEvent.Subscribe([&] { failed = true; });
    // The probe tells apart two moments that a check after the frame cannot: a failure raised
    // before or during LateUpdate and one raised at the end of the frame.
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<EndOfFrameProbe>();
    probe->failed = &failed;
    Frames(1);  // the probe starts
    GKSDK::ShowInterstitial("gold_bar_interstitial");
    // Nothing is raised inside the call itself, so a caller never hears of the failure while it is
    // still making the request.
    EXPECT_FALSE(failed);
    Frames(1);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(probe->sawFailBeforeRender) << "the failure comes at the end of the frame";
    EXPECT_TRUE(sdk::BannerMechanism::instance->bannerOnScreen);
    // Hiding the banner for an ad that never appears would add a third entry to this list.
    EXPECT_EQ(p.bannerCalls, (std::vector<std::string>{"hide", "show"})) << "no hide for the failed request";
}

TEST_F(FacadeTest, ShowRequestsBeforeTheAdsStartUpStillHearBack) {
    // With no attribution answer the ads start-up stays waiting throughout the test, so no
    // provider exists when the requests are made.
    settings_.attribution = "none";
    Configure();
    Listen();
    GKSDK::StartGKSDK();
    EXPECT_FALSE(GKSDK::IsRewardedReady("free_level"));
    EXPECT_FALSE(GKSDK::IsInterstitialReady("gold_bar_interstitial"));
    GKSDK::ShowRewarded("free_level");
    GKSDK::ShowInterstitial("gold_bar_interstitial");
    Frames(1);
    // Both failures arrive within one frame, in the order of the requests. InitializationStart is
    // absent from the list, which confirms that the start-up had not got there.
    EXPECT_EQ(raised_, (std::vector<std::string>{"VideoFail", "InterstitialFail"}));
}

TEST_F(FacadeTest, ABannerHiddenForAFullScreenAdComesBackAfterIt) {
    ScriptedProvider& p = StartWithProvider();
    auto& banner = *sdk::BannerMechanism::instance;
    struct Case {
        const char* what;
        bool rewarded;
        std::function<void(ScriptedProvider&)> end;
    };
    // Each entry plays one way in which the provider can end a full-screen ad. All of them have to
    // bring the banner back, failures included.
    const std::vector<Case> cases{
        {"interstitial closed", false, [](ScriptedProvider& s) { s.CloseInterstitial(); }},
        {"interstitial failed", false, [](ScriptedProvider& s) { s.FailInterstitial(); }},
        {"video watched", true, [](ScriptedProvider& s) { s.Watched(); }},
        {"video skipped", true, [](ScriptedProvider& s) { s.Skipped(); }},
        {"video failed", true, [](ScriptedProvider& s) { s.VideoFailed("free_level"); }},
    };
    // The game asks once for all rounds. Each round begins by checking that the banner is there,
    // so it relies on the round before having restored it.
    GKSDK::ShowBanner();
    for (const Case& c : cases) {
        ASSERT_TRUE(banner.bannerOnScreen) << c.what;
        // Readiness is set anew in each round, so none depends on what the previous ad left
        // behind.
        p.interstitialReady = p.videoReady = true;
        if (c.rewarded)
            GKSDK::ShowRewarded("free_level");
        else
            GKSDK::ShowInterstitial("gold_bar_interstitial");
        EXPECT_FALSE(banner.bannerOnScreen) << c.what;
        // Two fields are kept apart: what is on the screen now and what the game wants. The ad
        // clears only the first, and the second is what brings the banner back.
        EXPECT_TRUE(banner.bannerShouldBeShowed) << c.what << ": the wish is kept";
        EXPECT_EQ(p.bannerCalls.back(), "hide") << c.what;
        c.end(p);
        EXPECT_TRUE(banner.bannerOnScreen) << c.what;
        EXPECT_EQ(p.bannerCalls.back(), "show") << c.what;
    }
    // A banner the game never asked for stays away.
    banner.HideBanner(true);
    p.interstitialReady = true;
    GKSDK::ShowInterstitial("gold_bar_interstitial");
    p.CloseInterstitial();
    EXPECT_FALSE(banner.bannerOnScreen);
}

TEST_F(FacadeTest, AdOutcomesBecomeFacadeEventsAndAdAnalytics) {
    ScriptedProvider& p = StartWithProvider();
    Listen();
    // Taken after the start-up, so the comparison below covers only the events of these outcomes.
    std::size_t before = EventNames().size();
    p.interstitialReady = true;
    GKSDK::ShowInterstitial("gold_bar_interstitial");
    p.CloseInterstitial();
    p.videoReady = true;
    GKSDK::ShowRewarded("free_level");
    p.Skipped();
    p.VideoFailed("vip_costumer_rewarded");
    p.videoCachedSuccessful.Invoke();
    p.bannerShow.Invoke();
    EXPECT_EQ(raised_, (std::vector<std::string>{"InterstitialDisplay", "InterstitialClose", "VideoDisplay",
                                                 "VideoCancel", "VideoFail", "BannerDisplay"}));
    auto names = EventNames();
    std::vector<std::string> sent(names.begin() + static_cast<std::ptrdiff_t>(before), names.end());
    // An interstitial shown sends one "ad", a rewarded video "ad" and then "ad_video". With two
    // displays in all, no milestone event comes in between.
    EXPECT_EQ(sent, (std::vector<std::string>{"ad", "ad", "ad_video", "ad_fill", "ad_fail", "ad_fill"}));
    auto lines = EventLines();
    nlohmann::json fail;
    for (const auto& l : lines)
        if (l["method"] == "logEvent" && l["event"] == "ad_fail") fail = l;
    // The location is the one named in the provider's failure report, not the "free_level" of the
    // last request.
    EXPECT_EQ(fail["parameters"]["ad_location"]["value"], "vip_costumer_rewarded");
    EXPECT_EQ(fail["parameters"]["ad_type"]["value"], "rewarded");
}

TEST_F(FacadeTest, TheAppInstanceIdComesBackToFirebaseManager) {
    Configure();
    GKSDK::StartGKSDK();
    // The id is requested once during the start but answered later. Until then it reads as empty
    // text, so callers have to allow for that.
    EXPECT_EQ(sdk::FirebaseBinding::GetAppInstanceId(), "");
    EXPECT_EQ(Count("getAppInstanceId"), 1);
    Seconds(0.3);
    EXPECT_FALSE(sdk::FirebaseBinding::GetAppInstanceId().empty());
    EXPECT_EQ(sdk::FirebaseBinding::GetAppInstanceId(), sdk::SimulatedPlugins().analytics->appInstanceId());
}

TEST_F(FacadeTest, ReturningFromTheBackgroundFetchesAgain) {
    Configure(R"({"K": "v"})");
    GKSDK::StartGKSDK();
    Frames(5);
    auto& rc = *sdk::SimulatedPlugins().remoteConfig;
    // A fetch may read its source or be answered from the cache. The sum counts both, so the test
    // does not depend on which one happens.
    int fetches = rc.sourceReads() + rc.cacheAnswers();
    engine::Engine::Get().SendApplicationPause(true);
    // The repeated pause must not count as a change, and neither must the repeated resume further
    // down.
    engine::Engine::Get().SendApplicationPause(true);
    EXPECT_EQ(rc.sourceReads() + rc.cacheAnswers(), fetches) << "pausing fetches nothing";
    engine::Engine::Get().SendApplicationPause(false);
    Frames(5);
    EXPECT_EQ(rc.sourceReads() + rc.cacheAnswers(), fetches + 1);
    engine::Engine::Get().SendApplicationPause(false);
    Frames(5);
    EXPECT_EQ(rc.sourceReads() + rc.cacheAnswers(), fetches + 1) << "only a pause that ends";
}

TEST_F(FacadeTest, ThePauseHookReachesTheFrameworksActivityServiceOncePerChange) {
    std::vector<std::string> lines;
    auto id = engine::Log::AddListener([&](const engine::LogMessage& m) { lines.push_back(m.text); });
    Configure(R"({"K": "v"})");
    GKSDK::StartGKSDK();
    Frames(5);
    // Four calls contain two real changes, into the background and out of it, so each message is
    // expected once.
    for (bool paused : {true, true, false, false}) engine::Engine::Get().SendApplicationPause(paused);
    engine::Log::RemoveListener(id);
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("ApplicationActivity :: OnApplicationPause :: the application went to the background"),
              1);
    EXPECT_EQ(count("ApplicationActivity :: OnApplicationPause :: the application is back in the foreground"),
              1);
    EXPECT_FALSE(GKSDK::instance->isPaused);
}

TEST_F(FacadeTest, ForcedHmsKeepsEveryAnalyticsCallInside) {
    local_["FORCE_HMS"] = "TRUE";
    // The start-up is told to wait for a fetch, although on such a device none is ever made. It
    // must still complete, as the last check shows.
    local_["initialize_after_remote_config"] = "TRUE";
    Configure(R"({"K": "v"})");
    GKSDK::StartGKSDK();
    Frames(10);
    GKSDK::SendEvent("level_start", {{"level_id", "3"}});
    GKSDK::SetProperty("p", "v");
    // Asking for the instance id is the one call allowed in the file; the event and the property
    // sent above must leave no line.
    for (const auto& l : EventLines()) EXPECT_EQ(l["method"], "getAppInstanceId") << l.dump();
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("K"), "") << "no remote configuration either";
    EXPECT_TRUE(GKSDK::initializationComplete) << "ads do not wait for a fetch that cannot come";
}

TEST_F(FacadeTest, TheDeveloperKeyNeverReachesTheLogOrTheEventsFile) {
    std::vector<std::string> lines;
    auto id = engine::Log::AddListener([&](const engine::LogMessage& m) { lines.push_back(m.text); });
    Configure(R"({"K": "v"})");
    engine::GameObject::Create("SDKWrapper")->AddComponent<sdk::SDKWrapper>();  // starts the facade
    Frames(10);
    // The listener goes before the test writes the key itself, since the exception text below
    // would otherwise land in the collected lines.
    engine::Log::RemoveListener(id);  // what the layer itself wrote
    // Pushes the key through both outlets on purpose, once as an event parameter and once in an
    // exception message.
    GKSDK::SendEvent("debug", {{"config", std::string("key=") + kDevKey}});
    engine::Log::Exception(std::string("crash near ") + kDevKey, "at Start");
    std::ifstream crash(settings_.crashReportFile);
    std::string report((std::istreambuf_iterator<char>(crash)), std::istreambuf_iterator<char>());
    // Shows that the report was written with the key replaced by asterisks. The later search would
    // also pass on an empty file.
    EXPECT_NE(report.find("crash near ***"), std::string::npos) << report;
    EXPECT_FALSE(lines.empty());
    for (const std::string& l : lines) EXPECT_EQ(l.find(kDevKey), std::string::npos) << l;
    for (const fs::path& f : {fs::path(settings_.eventsFile), fs::path(settings_.crashReportFile)}) {
        std::ifstream in(f);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all.find(kDevKey), std::string::npos) << f;
    }
    // Masking applies to what is written out. The stored value stays whole.
    EXPECT_EQ(GKSDK::GetLocalParameter("AppsFlyer_devKey"), kDevKey) << "the facade itself still has it";
}

TEST_F(FacadeTest, AMissingOrBrokenLocalConfigurationReadsEmpty) {
    // The empty text stands for a file that is absent. The other is a readable property list whose
    // root is an array, not a dictionary.
    for (const char* text : {"", "<plist><array><string>x</string></array></plist>"}) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        fs::remove(dir_ / "content" / "Android" / "AndroidConfiguration.plist");
        // The plug-ins are set up directly because Configure would put the fixture's local values
        // into effect again.
        sdk::ConfigureSimulatedSdk(settings_);
        if (*text != '\0') std::ofstream(dir_ / "content" / "Android" / "AndroidConfiguration.xml") << text;
        std::vector<std::string> errors;
        auto id = engine::Log::AddListener([&](const engine::LogMessage& m) {
            if (m.type == engine::LogType::Error) errors.push_back(m.text);
        });
        GKSDK::StartGKSDK();
        engine::Log::RemoveListener(id);
        // The facade exists and runs without a configuration, and a lookup then gives empty text
        // instead of failing.
        EXPECT_FALSE(GKSDK::instance->configuration.has_value());
        EXPECT_EQ(GKSDK::GetLocalParameter("appId"), "");
        // Each of the two cases reports exactly one error, and it names the resource.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("AndroidConfiguration"), std::string::npos) << errors[0];
        fs::remove(dir_ / "content" / "Android" / "AndroidConfiguration.xml");
    }
}

TEST_F(FacadeTest, ADestroyedFacadeIsInert) {
    ScriptedProvider& p = StartWithProvider();
    // With both ads ready, a refusal below can only come from the facade being gone. The provider
    // reference must not be used once the destruction has taken effect.
    p.interstitialReady = p.videoReady = true;
    engine::Destroy(&GKSDK::instance->gameObject());
    // Lets the requested destruction take effect before the state is checked.
    Frames(1);
    EXPECT_TRUE(GKSDK::wasDestroyed);
    // Instance normally creates a facade when there is none. Once one has been destroyed it
    // returns null, so late calls cannot bring the layer back.
    EXPECT_EQ(GKSDK::Instance(), nullptr);
    EXPECT_FALSE(GKSDK::IsRewardedReady("free_level"));
    GKSDK::ShowRewarded("free_level");
    GKSDK::ShowInterstitial("gold_bar_interstitial");
    EXPECT_EQ(GKSDK::GetLocalParameter("appId"), "");
    // None of the static calls above has quietly created a new facade.
    EXPECT_EQ(engine::Engine::Get().FindObjectsOfType<GKSDK>().size(), 0u);
}

}  // namespace
