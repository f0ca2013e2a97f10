/*
 * Tests the remote configuration fetcher and the attribution provider against simulated native
 * plugins, with a recording host in place of the layer above. SetUp builds a fresh engine,
 * preference store and host; a test then adjusts settings_, installs the plugins, creates the
 * component and steps frames until the simulated answer has come back. The settings have to be
 * complete before InstallNativePlugins is called. Results are read from three places: the
 * component's own state, counters raised by its events, and the properties and preferences it
 * wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/SimulatedAttribution.h"
#include "engine/native/SimulatedRemoteConfig.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "sdk/tracking/SdkHost.h"

namespace {

namespace fs = std::filesystem;
using sdk::AppsFlyerProvider;
using sdk::FirebaseRemoteConfig;

// The layer above, as the providers see it: records what they report.
class RecordingHost final : public sdk::ISdkHost {
public:
    bool IsHmsOnly() override { return hmsOnly; }
    // An empty id stands for one that is not known; the provider must then leave the customer user
    // id unset.
    std::string GetAppInstanceId() override { return appInstanceId; }
    void SetProperty(const std::string& name, const std::string& value) override {
        properties.emplace_back(name, value);
    }
    std::string PushToken() override { return token; }
    engine::Connection SubscribeTokenReceived(std::function<void(const std::string&)> listener) override {
        return tokenReceived.Subscribe([listener](std::string t) { listener(t); });
    }
    // The token is stored before the event is raised, so a listener that asks PushToken() already
    // gets the new one.
    void ArriveToken(const std::string& t) {
        token = t;
        tokenReceived.Invoke(t);
    }

    bool hmsOnly = false;
    std::string appInstanceId;
    std::string token;
    // A list and not a map, so that repeated writes of one name stay visible in order, such as
    // "unknown" followed by "late_net".
    std::vector<std::pair<std::string, std::string>> properties;
    engine::Event<std::string> tokenReceived;
};

class TrackingTest : public testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        engine::PlayerPrefs::SetStore(&prefs_);
        // The fetcher's flags and events are static and outlive the component, so they are reset
        // apart from the engine.
        FirebaseRemoteConfig::ResetClassState();
        AppsFlyerProvider::ResetClassState();
        sdk::SdkHost::Set(&host_);
        // Process id and test name together give each test its own folder, also when several test
        // processes run at once.
        dir_ = fs::temp_directory_path() / ("mansion-tracking-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // With no latency an answer needs just a few frames. These values take effect when a test
        // installs the plugins, and AttributionTest::Start sets its own attribution delay.
        settings_.remoteConfigLatency = 0;
        settings_.attributionDelay = 0;
        settings_.appInstanceIdLatency = 0;
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        // The host and the store are members of this fixture, so the global pointers to them are
        // cleared before the fixture is destroyed.
        sdk::SdkHost::Set(nullptr);
        engine::PlayerPrefs::SetStore(nullptr);
        FirebaseRemoteConfig::ResetClassState();
        AppsFlyerProvider::ResetClassState();
        fs::remove_all(dir_);
    }
    std::string WriteConfig(const std::string& json) {
        fs::path p = dir_ / "remote.json";
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the path is returned. The path is the same on every call: a second call changes
        // the source that installed plugins already read.
        std::ofstream(p, std::ios::trunc) << json;
        return p.string();
    }

    engine::MemoryPreferenceStore prefs_;
    RecordingHost host_;
    fs::path dir_;
    engine::NativePluginSettings settings_;
};

// ---- the remote configuration fetcher ----

class FetcherTest : public TrackingTest {
protected:
    // The facade's calling order: object, Initialize, fetch once initialised.
    FirebaseRemoteConfig& StartFetcher() {
        // Call it once per test, after InstallNativePlugins: the events are static, so a second
        // call would subscribe again and count each result twice. The subscriptions come before
        // Initialize because initialisation may finish inside that call; the first test finds the
        // fetcher initialised before any frame has run.
        auto* c = engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
        FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Subscribe(
            [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([this] { ++succeeded_; });
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([this] { ++failed_; });
        FirebaseRemoteConfig::Initialize();
        return *c;
    }
    int succeeded_ = 0;
    int failed_ = 0;
};

TEST_F(FetcherTest, ValuesReadEmptyBeforeTheComponentExistsAndBeforeAnyFetch) {
    // No component exists yet, so the static lookup has to answer without an instance.
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("ads_mediation"), "");
    settings_.remoteConfigSource = WriteConfig(R"({"ads_mediation": "MP"})");
    engine::InstallNativePlugins(settings_);
    StartFetcher();
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigInitialized());
    // The fetch has been asked for, but its answer needs frames to arrive; until then a lookup
    // gives an empty text and not an error.
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("ads_mediation"), "");
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigFetched());
    Frames(6);
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("ads_mediation"), "MP");
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_EQ(succeeded_, 1);
}

TEST_F(FetcherTest, TheListReceiverReplacesTheWholeMap) {
    settings_.remoteConfigSource = WriteConfig(R"({"A": "1", "B": "2"})");
    engine::InstallNativePlugins(settings_);
    FirebaseRemoteConfig& fetcher = StartFetcher();
    Frames(6);
    ASSERT_EQ(fetcher.remoteConfigs().size(), 2u);
    WriteConfig(R"({"B": "3"})");  // no user data folder, so no cache: the next fetch reads it
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    Frames(6);
    // The map is replaced and not merged: B moves from "2" to "3", while A disappears because the
    // second file does not name it.
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("A"), "") << "a key the new list lacks is gone";
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("B"), "3");
    EXPECT_EQ(succeeded_, 2);
}

TEST_F(FetcherTest, TheJsonReceiverTakesTextFormsAndAnEmptyTextChangesNothing) {
    auto* fetcher = engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    int succeeded = 0;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([&] { ++succeeded; });

    // Six keys go in and five come out: the null is dropped, text loses its quotes, numbers and
    // booleans become their JSON text, and the nested object is written without spaces.
    fetcher->ConfigJsonReceiver(R"({"N": 5, "S": "text", "B": true, "D": 0.25, "Z": null, "O": {"k": 1}})");
    using M = std::map<std::string, std::string, std::less<>>;
    EXPECT_EQ(fetcher->remoteConfigs(), (M{{"N", "5"}, {"S", "text"}, {"B", "true"}, {"D", "0.25"}, {"O", R"({"k":1})"}}));
    fetcher->ConfigJsonReceiver("");
    EXPECT_EQ(fetcher->remoteConfigs().size(), 5u) << "an empty text leaves the map";
    EXPECT_EQ(succeeded, 2) << "and still reports success";
    // One key replaces all five, so this receiver does not merge either.
    fetcher->ConfigJsonReceiver(R"({"S": "new"})");
    EXPECT_EQ(fetcher->remoteConfigs(), (M{{"S", "new"}}));

    int failed = 0;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([&] { ++failed; });
    // The first text is valid JSON but an array, the second is not JSON at all; both raise the
    // fail event and leave the map as it was.
    fetcher->ConfigJsonReceiver("[1, 2]");
    fetcher->ConfigJsonReceiver("{broken");
    EXPECT_EQ(failed, 2) << "a text that is not an object is a failed fetch";
    EXPECT_EQ(fetcher->remoteConfigs(), (M{{"S", "new"}}));
}

TEST_F(FetcherTest, FailuresMarkFetchedButNotReady) {
    struct Case {
        const char* what;
        std::function<void(FirebaseRemoteConfig&)> fail;
    };
    const std::vector<Case> cases{
        {"OnInitializeFailed", [](FirebaseRemoteConfig& c) { c.OnInitializeFailed(); }},
        {"OnFetchFailed", [](FirebaseRemoteConfig& c) { c.OnFetchFailed(); }},
        {"ConfigLoadFailed", [](FirebaseRemoteConfig& c) { c.ConfigLoadFailed("down"); }},
    };
    for (const Case& c : cases) {
        // Each case needs a new engine and new class state; otherwise the fetched flag left by the
        // case before would satisfy the check on its own.
        engine::Engine::Get().Reset();
        FirebaseRemoteConfig::ResetClassState();
        auto* fetcher = engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
        int failed = 0;
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([&] { ++failed; });
        c.fail(*fetcher);
        EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigFetched()) << c.what;
        EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigReady()) << c.what;
        EXPECT_EQ(failed, 1) << c.what;
    }
}

TEST_F(FetcherTest, ALaterFailedFetchKeepsReadyAndTheValues) {
    settings_.remoteConfigSource = WriteConfig(R"({"K": "v"})");
    auto plugins = engine::InstallNativePlugins(settings_);
    StartFetcher();
    Frames(6);
    // Set after the first fetch has succeeded, so there are values and a ready flag to lose. Both
    // later fetches report their failure, which brings failed_ to 2, and neither takes anything
    // back.
    plugins.remoteConfig->SetFailFetch(true);
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();  // back from the background
    Frames(6);
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();  // and again
    Frames(6);
    EXPECT_EQ(succeeded_, 1);
    EXPECT_EQ(failed_, 2);
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("K"), "v");
}

TEST_F(FetcherTest, AnItemThatCannotBeReadKeepsTheOldValuesAndEndsTheFetchAsFailed) {
    settings_.remoteConfigSource = WriteConfig(R"({"K": "v", "L": "w"})");
    auto plugins = engine::InstallNativePlugins(settings_);
    StartFetcher();
    Frames(6);
    plugins.remoteConfig->SetFailItemReads(true);
    // Calls the native callback directly. No frame runs before the checks, so the failed read has
    // to be reported within this call.
    FirebaseRemoteConfig::instance->OnFetchSucceeded();
    EXPECT_EQ(succeeded_, 1) << "no success for the broken read";
    EXPECT_EQ(failed_, 1) << "but an answer, so nobody waits for it forever";
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("K"), "v");
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("L"), "w");
}

TEST_F(FetcherTest, AnHmsOnlyDeviceLeavesTheFetcherInert) {
    host_.hmsOnly = true;
    settings_.remoteConfigSource = WriteConfig(R"({"K": "v"})");
    auto plugins = engine::InstallNativePlugins(settings_);
    StartFetcher();
    // StartFetcher already asks for a fetch on initialisation; this explicit second request must
    // be ignored as well.
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    Frames(10);
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigInitialized());
    EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigFetched());
    // The simulated component still reports -1 here, while after a normal start it reports 3600.
    EXPECT_EQ(plugins.remoteConfig->minimumFetchInterval(), -1) << "no native call at all";
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("K"), "");
}

TEST_F(FetcherTest, TheMinimumFetchIntervalReachesTheNativeComponent) {
    settings_.remoteConfigSource = WriteConfig("{}");
    auto plugins = engine::InstallNativePlugins(settings_);
    StartFetcher();
    // No frame has run, so the interval must be passed on during StartFetcher itself.
    EXPECT_EQ(plugins.remoteConfig->minimumFetchInterval(), 3600);
}

// ---- the attribution provider ----

class AttributionTest : public TrackingTest {
protected:
    // Parses the answer into settings_ first, since the plugins are installed from those settings.
    // Consent and the subscription come before Initialize, so a release during initialisation
    // would be counted too. A bad answer text is reported with EXPECT, because ASSERT cannot be
    // used in a function that returns a value.
    AppsFlyerProvider& Start(const char* answer, double delay) {
        std::string error;
        EXPECT_TRUE(engine::AttributionAnswer::Parse(answer, settings_.attribution, error)) << error;
        settings_.attributionDelay = delay;
        plugins_ = engine::InstallNativePlugins(settings_);
        auto* p = engine::GameObject::Create("AppsFlyerProvider")->AddComponent<AppsFlyerProvider>();
        p->ReceivedConversionData.Subscribe([this] { ++released_; });
        p->SetConsent(true);
        p->Initialize("com.example.app", "dev-key-secret");
        return *p;
    }
    // Gives every value written under the name, oldest first, so a test sees repeated writes and
    // not just the last one.
    std::vector<std::string> PropertyValues(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& [n, v] : host_.properties)
            if (n == name) out.push_back(v);
        return out;
    }
    engine::NativePlugins plugins_;
    int released_ = 0;
};

TEST_F(AttributionTest, AnswersBecomeUserPropertiesAndTheStoredSource) {
    struct Case {
        const char* answer;
        std::vector<std::string> adNetwork;
        std::vector<std::string> campaign;
        const char* stored;  // "GKSDK_ad_source"; nullptr: not written
    };
    const std::vector<Case> cases{
        {"non-organic:adnet_a:summer", {"adnet_a"}, {"summer"}, "adnet_a"},
        {"non-organic:adnet_b", {"adnet_b"}, {}, "adnet_b"},
        {"organic", {"organic"}, {}, "organic"},
        {"fail", {"unknown"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so engine, preferences, recorded properties and counter are
        // all cleared; a source stored by the case before would otherwise hide that "fail" stores
        // none.
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        prefs_.DeleteAll();
        host_.properties.clear();
        released_ = 0;
        AppsFlyerProvider& p = Start(c.answer, 0.5);
        // The answer is set to come after 0.5 seconds, so there is no data yet; the full second
        // that follows passes it but stays far below the ten-second timeout.
        EXPECT_FALSE(p.HasConversionData()) << c.answer;
        Seconds(1);
        EXPECT_TRUE(p.HasConversionData()) << c.answer;
        EXPECT_EQ(released_, 1) << c.answer;
        EXPECT_EQ(PropertyValues("ad_network"), c.adNetwork) << c.answer;
        EXPECT_EQ(PropertyValues("campaign"), c.campaign) << c.answer;
        // "fail" still releases the waiting side and reports "unknown", but writes nothing to the
        // preferences; the other three answers store the same name they report.
        EXPECT_EQ(prefs_.HasKey(AppsFlyerProvider::kAdSourceKey), c.stored != nullptr) << c.answer;
        if (c.stored != nullptr) {
            EXPECT_EQ(engine::PlayerPrefs::GetString(AppsFlyerProvider::kAdSourceKey), c.stored);
        }
    }
}

TEST_F(AttributionTest, PayloadsWithoutStatusOrSourceAreReadCarefully) {
    // With "none" the simulated SDK stays silent, so the payloads passed in by hand are the only
    // answers counted.
    AppsFlyerProvider& p = Start("none", 0);
    p.onConversionDataSuccess(R"({"campaign": "spring"})");
    EXPECT_TRUE(PropertyValues("ad_network").empty()) << "no status sets no source";
    EXPECT_EQ(PropertyValues("campaign"), std::vector<std::string>{"spring"});
    EXPECT_FALSE(prefs_.HasKey(AppsFlyerProvider::kAdSourceKey));
    // A non-organic status with a null source falls back to "organic". The list has one entry,
    // which also shows that the first payload added none.
    p.onConversionDataSuccess(R"({"af_status": "Non-organic", "media_source": null})");
    EXPECT_EQ(PropertyValues("ad_network"), std::vector<std::string>{"organic"});
    p.onConversionDataSuccess("not json");
    EXPECT_EQ(released_, 3) << "every answer releases the facade";
}

TEST_F(AttributionTest, AnAnswerBeforeTheTimeoutReleasesAtOnceAndTheTimeoutThenDoesNothing) {
    AppsFlyerProvider& p = Start("non-organic:adnet_a:x", 3.0);
    // 2.9 seconds is just short of the 3-second answer and 3.1 just past it. The 8 seconds after
    // that lead to 11.1, beyond the ten-second timeout, which must not release a second time.
    Seconds(2.9);
    EXPECT_EQ(released_, 0);
    Seconds(0.2);
    EXPECT_EQ(released_, 1);
    Seconds(8);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(PropertyValues("ad_network"), std::vector<std::string>{"adnet_a"});
    EXPECT_TRUE(p.HasConversionData());
}

TEST_F(AttributionTest, NoAnswerMeansUnknownAfterTenSecondsOfRealTimeOnce) {
    Start("none", 0);
    engine::Time::SetTimeScale(0);  // the timeout runs on the real clock, not the game's
    // The first check is at 9.9 seconds and the second at 10.1, on either side of the limit. The
    // further 15 seconds would show a timeout that repeats.
    Seconds(9.9);
    EXPECT_EQ(released_, 0);
    Seconds(0.2);
    EXPECT_EQ(released_, 1);
    EXPECT_EQ(PropertyValues("ad_network"), std::vector<std::string>{"unknown"});
    Seconds(15);
    EXPECT_EQ(released_, 1);
    // The time scale is global to the engine, so it is put back for the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(AttributionTest, AnAnswerAfterTheTimeoutStillCounts) {
    Start("none", 0);
    // Lets the timeout pass first, so "unknown" is already reported when the real answer comes.
    Seconds(10.2);
    ASSERT_EQ(released_, 1);
    plugins_.attribution->SetAnswer({engine::AttributionAnswer::Kind::NonOrganic, "late_net", ""}, 0);
    plugins_.attribution->AnswerAgain();
    Frames(3);
    // One release from the timeout and one from the answer: listeners have to cope with being
    // called twice. The later source is added after "unknown" and is the one stored.
    EXPECT_EQ(released_, 2);
    EXPECT_EQ(PropertyValues("ad_network"), (std::vector<std::string>{"unknown", "late_net"}));
    EXPECT_EQ(engine::PlayerPrefs::GetString(AppsFlyerProvider::kAdSourceKey), "late_net");
}

TEST_F(AttributionTest, TheSdkIsStartedWithTheIdsItNeeds) {
    host_.appInstanceId = "";
    Start("none", 0);
    EXPECT_TRUE(plugins_.attribution->initialised());
    EXPECT_EQ(plugins_.attribution->appId(), "com.example.app");
    // The receiver is the name of the game object that Start creates, so the two have to stay the
    // same.
    EXPECT_EQ(plugins_.attribution->receiver(), "AppsFlyerProvider");
    EXPECT_TRUE(plugins_.attribution->hadDevKey());
    EXPECT_EQ(plugins_.attribution->starts(), 1);
    EXPECT_EQ(plugins_.attribution->customerUserId(), "") << "an empty app-instance id is not set";

    // A second start within the test: Start installs new plugins and replaces plugins_, so the
    // checks below read the new simulated SDK and not the first one.
    engine::Engine::Get().Reset();
    engine::InstallPlatform();
    host_.appInstanceId = "instance-42";
    Start("none", 0);
    EXPECT_EQ(plugins_.attribution->customerUserId(), "instance-42");
}

TEST_F(AttributionTest, APushTokenIsPassedOnWhenItArrivesLate) {
    Start("none", 0);
    EXPECT_TRUE(plugins_.attribution->uninstallTokens().empty());
    // The provider is already running and got no token at its start, so this one can reach it
    // through its subscription alone.
    host_.ArriveToken("token-1");
    EXPECT_EQ(plugins_.attribution->uninstallTokens(), std::vector<std::string>{"token-1"});

    engine::Engine::Get().Reset();
    engine::InstallPlatform();
    // Set without raising the event, so the provider has to ask for the known token when it
    // starts.
    host_.token = "token-known";
    Start("none", 0);
    EXPECT_EQ(plugins_.attribution->uninstallTokens(), std::vector<std::string>{"token-known"});
}

TEST_F(AttributionTest, TheDeveloperKeyIsNeverLogged) {
    std::vector<std::string> lines;
    // Added before Start, because the lines written during initialisation are the ones that could
    // contain the key. It refers to the local lines and is removed before the test ends.
    auto id = engine::Log::AddListener([&](const engine::LogMessage& m) { lines.push_back(m.text); });
    Start("organic", 0);
    Frames(3);
    engine::Log::RemoveListener(id);
    // Without this check the search below would pass on an empty log and prove nothing.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "START APPS FLYER INITIALIZE ");
    for (const std::string& l : lines) EXPECT_EQ(l.find("dev-key-secret"), std::string::npos) << l;
}

}  // namespace
