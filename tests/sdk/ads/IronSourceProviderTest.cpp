/*
 * Drives the ironSource provider through simulated networks and simulated time, then compares
 * three views of the outcome: events collected in raised_, log lines, and the counters and state
 * the network itself keeps. Make builds and starts a provider; Ready goes on until the first
 * answers are in and forgets the events raised so far. Tests change settings_ before calling
 * either of them, because both install the networks as their first step. Behaviour shared with the
 * other provider is tested elsewhere, so these cases cover the segment, consent, capped placements
 * and the reporting of availability.
 */
#include "ProviderFixture.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/ads/IronSourceProvider.h"
#include "sdk/ads/MoPubProvider.h"

namespace {

using engine::AdNet;
using sdk::IronSourceProvider;
using testing_support::ProviderFixture;

// One frame at sixty frames a second. Added to a latency, it ends a run just past the moment an
// answer is due.
constexpr double kFrame = 1.0 / 60;

class IronSourceProviderTest : public ProviderFixture {
protected:
    // A cap of zero refuses "Capped" from the first attempt, with no earlier shows needed. The
    // base set-up runs first so that this assignment is the last word on the caps.
    void SetUp() override {
        ProviderFixture::SetUp();
        settings_.placementCaps = {{"Capped", 0}};
    }
    // Consent is set before Initialize, so the provider already knows it while starting. Watch
    // comes last, which means that anything raised inside Initialize itself is not recorded. A
    // second call leaves provider_ pointing at the newer component.
    IronSourceProvider& Make(bool consent = true, bool autoCaching = true) {
        InstallNetworks();
        provider_ = engine::GameObject::Create("IronSourceProvider")->AddComponent<IronSourceProvider>();
        provider_->SetConsent(consent);
        provider_->Initialize({"app-key"}, autoCaching);
        Watch(*provider_);
        return *provider_;
    }
    // The extra 0.2 s puts the run safely past the first answers. Clearing raised_ lets a test
    // count from zero without subtracting the start-up events.
    IronSourceProvider& Ready(bool autoCaching = true) {
        Make(true, autoCaching);
        Run(settings_.latency + 0.2);
        raised_.clear();
        return *provider_;
    }
    engine::SimulatedAppKeyNetwork& Sdk() { return AdNet::appKeyNetwork(); }
    // A key that was never written reads as zero, so an expected zero does not tell an absent
    // counter from one taken back to zero.
    static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, 0); }
    // The device services' class, answering whether an app is installed.
    static void InstallDevice(bool socialAppInstalled) {
        auto device = std::make_shared<engine::SimulatedNativeObject>("DeviceServices");
        // The answer depends on the package name as well as on the flag: asking about any other
        // package gives false even when the flag is true, so a wrong name in the provider shows up
        // as a failed test.
        device->Method("IsAppInstalled", {engine::NativeType::String},
                       [socialAppInstalled](const engine::NativeCall& c) {
                           return engine::NativeValue{socialAppInstalled &&
                                                      c.String(0) == IronSourceProvider::kSocialAppPackage};
                       });
        // The object is reached through the static field "instance" of the registered class, so
        // both the class name and the field name have to match what the provider looks up.
        auto c = std::make_shared<engine::NativeClass>(engine::native::kDeviceServicesClass);
        c->StaticField("instance", engine::NativeValue{engine::NativeObject(device)});
        engine::Platform::simulatedBridge().Register(c);
    }

    // Null until Make has run. The component belongs to its game object, so nothing here deletes
    // it.
    IronSourceProvider* provider_ = nullptr;
};

TEST_F(IronSourceProviderTest, TheCancelPercentageComparesCanceledWithShownVideos) {
    struct Case {
        int shown, canceled;
        float percent;
        const char* text;
    };
    // Five canceled of two shown would be 250 percent and is held at 100. With nothing shown the
    // result is 0, whatever the canceled count, which avoids a division by zero. One of three
    // gives the float nearest to 33.33…, whose shortest text is 33.333332.
    const Case cases[] = {{10, 3, 30, "30"}, {2, 5, 100, "100"}, {0, 0, 0, "0"},
                          {5, 0, 0, "0"},    {0, 3, 0, "0"},     {3, 1, 100.0f / 3, "33.333332"}};
    for (const Case& c : cases) {
        // Both counters live under keys declared by the MoPub provider, and this provider reads
        // the same ones, so the percentage covers videos shown through either.
        engine::PlayerPrefs::SetInt(sdk::MoPubProvider::kShowedVideoKey, c.shown);
        engine::PlayerPrefs::SetInt(sdk::MoPubProvider::kCanceledVideoKey, c.canceled);
        EXPECT_FLOAT_EQ(IronSourceProvider::GetVideoCancelPercent(), c.percent)
            << c.shown << "/" << c.canceled;
        EXPECT_EQ(IronSourceProvider::BuildSegment().at("CancelPercent"), c.text)
            << c.shown << "/" << c.canceled;
    }
}

TEST_F(IronSourceProviderTest, TheSegmentDescribesTheDeviceAndTheInstall) {
    InstallNetworks();
    // The hyphen, the underscore and the space are there to be dropped: "net-a_b c" has to arrive
    // as "netabc".
    engine::PlayerPrefs::SetString("GKSDK_ad_source", "net-a_b c");
    InstallDevice(true);
    auto segment = IronSourceProvider::BuildSegment();
    EXPECT_EQ(segment.at("GKSDKVersion"), "1dot25dot4");
    EXPECT_EQ(segment.at("AdSource"), "netabc");
    EXPECT_EQ(segment.at("FbInstalled"), "TRUE");
    long long ram = 0;
    const std::string& text = segment.at("RAMMemory");
    // from_chars accepts neither leading blanks nor a plus sign, and it must stop exactly at the
    // end of the text. Together with ram > 0 this demands a bare positive whole number, without a
    // unit.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ram);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size() && ram > 0) << text;
    // The fifth entry is CancelPercent, beside the four checked above.
    EXPECT_EQ(segment.size(), 5u) << "no custom property without remote values";

    // Without a stored source the key is left out altogether rather than sent with empty text. The
    // second InstallDevice takes the place of the first, as the changed answer below shows.
    engine::PlayerPrefs::DeleteKey("GKSDK_ad_source");
    InstallDevice(false);
    segment = IronSourceProvider::BuildSegment();
    EXPECT_EQ(segment.count("AdSource"), 0u);
    EXPECT_EQ(segment.at("FbInstalled"), "FALSE");

    Make();
    EXPECT_EQ(Sdk().segment().at("GKSDKVersion"), "1dot25dot4")
        << "the provider hands the segment to the network";
    // The network confirms the segment after its latency; the added frame lets that answer be
    // delivered.
    Run(settings_.latency + kFrame);
    EXPECT_EQ(LogLinesWith("IronSourceProvider :: onSegmentReceivedEvent :: all_users").size(), 1u);
}

TEST_F(IronSourceProviderTest, ConsentSetsTheNetworkFlagTheDoNotSellMarkAndTheDeclaration) {
    // The second pass expects no declaration although the first pass made one. That works because
    // Make installs the networks anew each time.
    for (bool consent : {true, false}) {
        Make(consent);
        EXPECT_EQ(Sdk().consent(), consent);
        // The mark is the opposite of consent and travels as text, not as a boolean.
        EXPECT_EQ(Sdk().metaData().at("do_not_sell"), consent ? "false" : "true");
        EXPECT_EQ(AdNet::socialAdSettings().declarations().size(), consent ? 1u : 0u);
        EXPECT_TRUE(Sdk().clientSideCallbacks());
        EXPECT_TRUE(Sdk().IsInitialized()) << "live right after Initialize";
    }
}

TEST_F(IronSourceProviderTest, ACappedPlacementShowsNothingAndRequestsOnlyWhenNoneIsInFlight) {
    IronSourceProvider& p = Ready();
    // An ad must really be loaded here; otherwise the refusal below could come from an empty
    // network instead of the cap.
    ASSERT_TRUE(Sdk().IsInterstitialReady());
    EXPECT_FALSE(p.IsInterstitialReady("Capped"));
    EXPECT_EQ(Count("InterstitialRequest"), 0) << "a capped placement with an ad ready requests nothing";
    p.ShowAdWithLocation("Capped");
    EXPECT_FALSE(p.IsAdShowed());
    EXPECT_EQ(Count("InterstitialRequest"), 1);
    p.ShowAdWithLocation("Capped");
    EXPECT_EQ(Count("InterstitialRequest"), 1) << "one is in flight";
    // Waits for the answer to that request, to prove that the refused show is not carried out late
    // once the new ad has arrived.
    Run(settings_.latency + 0.1);
    EXPECT_EQ(Count("InterstitialDisplay:Capped"), 0);
    EXPECT_FALSE(AdNet::screen().IsShowing());
}

// The provider does not retry a failed load itself (the shared contract checks that it waits);
// the game's next readiness check asks again.
TEST_F(IronSourceProviderTest, AfterAFailedInterstitialLoadTheNextReadinessCheckAsksAgain) {
    // With a fill rate of zero every load fails, starting with the one made at start-up.
    settings_.fillRate = 0;
    IronSourceProvider& p = Make();
    Run(settings_.latency + 0.2);
    EXPECT_EQ(Count("InterstitialCacheFail"), 1);
    // The check answers false and, as a side effect, starts a load: one at start-up plus this one
    // makes the two counted below.
    EXPECT_FALSE(p.IsInterstitialReady("Main"));
    EXPECT_EQ(Sdk().interstitialLoads(), 2) << "the next check asks again";
}

// The shared contract follows the video's course; this network reports availability instead of
// answering requests, and the provider mirrors it.
TEST_F(IronSourceProviderTest, RewardedVideosMirrorTheNetworksAvailability) {
    IronSourceProvider& p = Make();
    Run(settings_.latency + 0.1);
    EXPECT_EQ(Count("VideoCached"), 1);
    EXPECT_EQ(LogLinesWith("IronSourceProvider :: VideoAvailabilityChangedEvent :: True").size(), 1u);
    ASSERT_TRUE(p.IsVideoAvailable("Shop"));
    p.ShowVideo("Shop");
    // Covers the video, the delay of its close, the second the provider waits before it decides
    // the outcome, and half a second to spare.
    Run(settings_.rewardedSeconds + settings_.closeDelay + 1.5);
    EXPECT_EQ(Count("VideoSuccess"), 1);
    EXPECT_EQ(Count("VideoCacheFail"), 1) << "unavailable while it plays";
}

TEST_F(IronSourceProviderTest, ACappedVideoIsRefusedAtTheEndOfTheFrame) {
    IronSourceProvider& p = Ready();
    p.ShowVideo("Capped");
    EXPECT_EQ(LogLinesWith("IronSourceProvider :: showRewardedVideo FAIL").size(), 1u);
    EXPECT_EQ(Count("VideoFail:Capped"), 0) << "not inside the call";
    Frame();
    EXPECT_EQ(Count("VideoFail:Capped"), 1);
    // A refused video never enters the shown count, so it does not distort the cancel percentage.
    EXPECT_EQ(Pref(sdk::MoPubProvider::kShowedVideoKey), 0);
    EXPECT_FALSE(p.IsVideoShowed());
}

// The shared contract checks the records and the event with the posts enabled.
TEST_F(IronSourceProviderTest, DisablingImpressionPostsStopsRecordsButNotTheAnalyticsEvent) {
    host_.parameters["GKSDK_DISABLE_SENDING_IMPRESSION_DATA_IS"] = "TRUE";
    settings_.revenue.spread = 0;
    IronSourceProvider& p = Ready();
    p.ShowVideo("Shop");
    Run(0.2);
    ASSERT_EQ(host_.events.size(), 1u);
    EXPECT_EQ(host_.events[0].first, "ad_impression");
    // Parameters are read by position: 0 is the platform and 4 the currency. std::get throws if
    // the value has another type, so the type is checked along with the text.
    EXPECT_EQ(std::get<std::string>(host_.events[0].second[0].second), "ironSource");
    EXPECT_EQ(std::get<std::string>(host_.events[0].second[4].second), "USD");
    EXPECT_EQ(p.impressionTracker->PendingCount(), 0u);
    EXPECT_DOUBLE_EQ(p.impressionTracker->lifetimeRevenue, 0.0);
}

// The network's records name both the ad unit and the mediated network's instance; the event
// carries the instance, whatever the format.
TEST_F(IronSourceProviderTest, TheImpressionEventNamesTheInstanceThatServedTheAd) {
    IronSourceProvider& p = Ready();
    ASSERT_TRUE(p.IsInterstitialReady("Main"));
    p.ShowAdWithLocation("Main");
    Run(0.2);
    p.ShowBanner();
    Run(settings_.latency + 1.5);  // loaded, then on screen long enough to count as seen
    ASSERT_GE(host_.events.size(), 2u);
    // The loop uses one index for both lists, so their sizes must agree before PendingRecord(i) is
    // called.
    ASSERT_EQ(p.impressionTracker->PendingCount(), host_.events.size());
    for (std::size_t i = 0; i < host_.events.size(); ++i) {
        const auto& [name, parameters] = host_.events[i];
        EXPECT_EQ(name, "ad_impression");
        ASSERT_EQ(parameters[3].first, "ad_unit_name");
        nlohmann::json record = nlohmann::json::parse(p.impressionTracker->PendingRecord(i));
        // The default turns a missing name into empty text, which the next line reports with the
        // whole record instead of an exception.
        std::string instance = record.value("instance_name", "");
        EXPECT_FALSE(instance.empty()) << record.dump();
        // If the two names were equal, the comparison below could not tell which of them the event
        // carries.
        EXPECT_NE(instance, record.value("adunit_name", "")) << "the two names differ";
        EXPECT_EQ(std::get<std::string>(parameters[3].second), instance) << record.value("adunit_format", "");
    }
}

}  // namespace
