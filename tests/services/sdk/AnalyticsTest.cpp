/*
 * Checks the road an analytics event takes from a typed parameter list through a native bundle to
 * the recorded events, along with the gates on that road: once-only marks, the HMS-only switch and
 * the milestone counter. The fixture configures and starts the facade before each of its tests, so
 * these compare only the events recorded after a mark taken in the test. The plain tests at the
 * end cover consent storage, property-list parsing and string splitting without the fixture, and
 * set up the preference store or content root they need themselves.
 */
#include "SdkTestSupport.h"

#include <plist/plist.h>

#include "engine/native/SimulatedDeviceServices.h"
#include "engine/platform/SimulatedDisplay.h"
#include "services/sdk/AnalyticsTracker.h"
#include "services/sdk/AndroidUtils.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/FirebaseBinding.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/LocalConfiguration.h"
#include "services/sdk/StringExtensions.h"

namespace {

using namespace sdk_test;
using sdk::AnalyticsTracker;
using sdk::FirebaseBinding;

class AnalyticsTest : public SdkTest {
protected:
    // The configuration has to be in place before the facade starts, because the start reads it.
    // No frame is run here, so tests see only what the start does at once.
    void SetUp() override {
        SdkTest::SetUp();
        Configure();
        sdk::GKSDK::StartGKSDK();
    }
    // The mark is the number of events recorded so far, which lets a test ignore whatever the
    // start-up sent.
    std::size_t Mark() const { return EventNames().size(); }
    // Reads the event list afresh and copies its tail. The mark must come from the same test,
    // since one beyond the current size would give an invalid range.
    std::vector<std::string> NamesSince(std::size_t mark) const {
        auto names = EventNames();
        return {names.begin() + static_cast<std::ptrdiff_t>(mark), names.end()};
    }
};

TEST_F(AnalyticsTest, ParametersBecomeATypedBundleInOrderWithoutUnsupportedValues) {
    // Seven entries go in and one has no native type. The total is 1 << 33 = 8589934592, which
    // does not fit in 32 bits and so shows that the long type is kept.
    sdk::AnalyticsParameters p{{"level", "3"},
                               {"ratio", 0.5},
                               {"when", sdk::UnsupportedValue{"a date"}},
                               {"first", true},
                               {"count", std::int32_t{7}},
                               {"total", std::int64_t{1} << 33},
                               {"scale", 0.25f}};
    engine::NativeBundle b = sdk::AndroidUtils::CreateAndroidBundleFromDictionary(p);
    // The unsupported third entry is left out altogether instead of being turned into text, and
    // the other six keep their order.
    ASSERT_EQ(b.size(), 6u);
    std::vector<std::pair<std::string, engine::NativeType>> got;
    for (const auto& [k, v] : b.entries()) got.emplace_back(k, engine::TypeOf(v));
    using T = engine::NativeType;
    EXPECT_EQ(got, (std::vector<std::pair<std::string, T>>{{"level", T::String},
                                                           {"ratio", T::Double},
                                                           {"first", T::Bool},
                                                           {"count", T::Int},
                                                           {"total", T::Long},
                                                           {"scale", T::Float}}));

    sdk::GKSDK::SendEvent("x", {{"level", "3"}, {"ratio", 0.5}});
    auto last = EventLines().back();
    EXPECT_EQ(last["event"], "x");
    EXPECT_EQ(last["parameters"]["level"]["type"], "String");
    EXPECT_EQ(last["parameters"]["ratio"]["type"], "double");
}

TEST_F(AnalyticsTest, AnOnceOnlyEventIsSentOnceAndMarked) {
    std::size_t mark = Mark();
    // The second call finds the mark stored under event_<name>_tracked and sends nothing.
    FirebaseBinding::LogEventOnce("tutorial_done");
    FirebaseBinding::LogEventOnce("tutorial_done");
    EXPECT_EQ(NamesSince(mark), std::vector<std::string>{"tutorial_done"});
    EXPECT_EQ(engine::PlayerPrefs::GetInt("event_tutorial_done_tracked"), 1);
}

TEST_F(AnalyticsTest, OnAnHmsOnlyDeviceNothingLeavesButOnceMarksAreKept) {
    // Both fields are needed: the first says that an answer is already held, the second is that
    // answer. The device itself is not consulted.
    sdk::AndroidUtils::hmsOnlyCached = true;
    sdk::AndroidUtils::hmsOnlyValue = true;
    std::size_t lines = EventLines().size();
    FirebaseBinding::LogEvent("a");
    FirebaseBinding::LogEvent("b", {{"k", "v"}});
    FirebaseBinding::SetProperty("p", "v");
    FirebaseBinding::SetConsent(true);
    FirebaseBinding::LogEventOnce("c");
    EXPECT_EQ(EventLines().size(), lines);
    // The mark is written even though the event was not sent.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("event_c_tracked"), 1);
}

TEST_F(AnalyticsTest, TheDeviceIsAskedOnceWhetherItIsHmsOnly) {
    // Forgets any answer held since the start-up in SetUp, so that the first call below has to ask
    // the device.
    sdk::AndroidUtils::ResetClassState();
    auto& device = *sdk::SimulatedPlugins().deviceServices;
    int before = device.hmsQueries();
    sdk::AndroidUtils::IsHmsOnly();
    sdk::AndroidUtils::IsHmsOnly();
    EXPECT_EQ(device.hmsQueries(), before + 1);
}

TEST_F(AnalyticsTest, DisplaysCountTowardsMilestonesAndBannersCountNothing) {
    AnalyticsTracker tracker;
    std::vector<std::string> milestones;
    // Odd rounds show interstitials and even ones rewarded videos, so the fifth and tenth displays
    // are of different kinds and still feed one shared counter.
    for (int i = 1; i <= 11; ++i) {
        std::size_t mark = Mark();
        tracker.TrackDisplay(i % 2 == 0 ? AnalyticsTracker::AdType::rewarded : AnalyticsTracker::AdType::interstitial,
                             "gold_bar_rewarded");
        // Each milestone is noted with its round, so one sent a display too early or too late
        // would show up.
        for (const std::string& n : NamesSince(mark))
            if (n.starts_with("ads_")) milestones.push_back(n + "@" + std::to_string(i));
    }
    EXPECT_EQ(milestones, (std::vector<std::string>{"ads_5@5", "ads_10@10"}));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(AnalyticsTracker::kDisplayedAdsKey), 11);

    std::size_t mark = Mark();
    tracker.TrackDisplay(AnalyticsTracker::AdType::rewarded, "free_level");
    EXPECT_EQ(NamesSince(mark), (std::vector<std::string>{"ad", "ad_video"}));
    // Banners leave the counter at 12, which is the 11 displays of the loop plus the one rewarded
    // video above.
    mark = Mark();
    tracker.TrackDisplay(AnalyticsTracker::AdType::banner, "bottom");
    tracker.TrackFill(AnalyticsTracker::AdType::banner);
    tracker.TrackAdFail(AnalyticsTracker::AdType::banner, "bottom");
    EXPECT_TRUE(NamesSince(mark).empty());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(AnalyticsTracker::kDisplayedAdsKey), 12);
}

TEST_F(AnalyticsTest, TheTabletCheckUsesTheScreenDiagonal) {
    struct Case {
        const char* what;
        engine::DisplayMetrics metrics;
        bool failing;
        bool tablet;
    };
    // The third display has a diagonal of sqrt(2100² + 2800²) = 3500 pixels, at 500 per inch
    // exactly 7 inches, so the limit itself already counts as a tablet.
    const std::vector<Case> cases{
        {"a phone (5.3 in)", {1080, 1920, 420, 420, 420, 2.625f}, false, false},
        {"a 10 in tablet", {1600, 2560, 320, 300, 300, 2.0f}, false, true},
        {"exactly 7 in", {2100, 2800, 500, 500, 500, 3.0f}, false, true},
        {"a display that does not answer", {}, true, false},
    };
    for (const Case& c : cases) {
        auto& display = engine::Platform::simulatedDisplay();
        // The simulated display is shared by the rounds, so both the metrics and the failure
        // switch are set in each one.
        display.Set(c.metrics);
        display.SetFailing(c.failing);
        EXPECT_EQ(AnalyticsTracker::IsTablet(), c.tablet) << c.what;
        // The event is once-only. Without removing its mark the silent display would send nothing,
        // because the phone in the first round has already used it up.
        engine::PlayerPrefs::DeleteKey("event_no_tablet_tracked");
        std::size_t mark = Mark();
        // Two separate trackers are used on purpose: the memory of the sent event lies in the
        // preferences, not in the object.
        AnalyticsTracker().TrackNoTablet();
        AnalyticsTracker().TrackNoTablet();
        EXPECT_EQ(NamesSince(mark).size(), c.tablet ? 0u : 1u) << c.what;
    }
}

TEST(ConsentServiceTest, DecisionsArePersistedAndChangesRaisedOnce) {
    // The store is local to the test and is what carries the decisions from one service object to
    // the next.
    engine::MemoryPreferenceStore prefs;
    engine::PlayerPrefs::SetStore(&prefs);
    using Talvik::Privacy::ConsentStatus;
    using Talvik::Privacy::ConsentType;
    int changes = 0;
    {
        Talvik::Privacy::ConsentService s;
        s.ConsentStatusChanged().Subscribe([&] { ++changes; });
        EXPECT_TRUE(s.NeedsDecision());
        // The first call changes every type but raises one event, the repeated denial raises none,
        // and the single grant raises one more: 1 + 0 + 1 = 2.
        s.SetAll(ConsentStatus::Denied);
        s.SetAll(ConsentStatus::Denied);
        s.SetConsentStatus(ConsentType::PrivacyPolicy, ConsentStatus::Granted);
    }
    EXPECT_EQ(changes, 2);
    Talvik::Privacy::ConsentService later;  // the next run
    EXPECT_EQ(later.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
    EXPECT_EQ(later.GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
    EXPECT_FALSE(later.NeedsDecision());
    // Going back to undecided removes the stored key instead of writing a third value.
    later.SetAll(ConsentStatus::Undecided);
    EXPECT_FALSE(prefs.HasKey(Talvik::Privacy::ConsentService::kAnalyticsKey));
    // PlayerPrefs holds a plain pointer, so it must let go of the store before the store goes out
    // of scope.
    engine::PlayerPrefs::SetStore(nullptr);
}

TEST(LocalConfigurationTest, BothPropertyListEncodingsReadAsText) {
    std::string xml = Plist({{"GK_MidCore", "TRUE"}, {"appId", "com.example"}});
    // Boolean, integer and real entries are spliced in before the closing tag, to show that values
    // other than strings are read as text too.
    xml.insert(xml.find("</dict>"), "  <key>flag</key><true/>\n  <key>count</key><integer>-3</integer>\n"
                                    "  <key>ratio</key><real>0.5</real>\n");
    std::string error;
    auto fromXml = sdk::LocalConfiguration::Parse(xml, error);
    ASSERT_TRUE(fromXml) << error;
    EXPECT_EQ(fromXml->at("appId"), "com.example");
    EXPECT_EQ(fromXml->at("flag"), "true");
    EXPECT_EQ(fromXml->at("count"), "-3");
    EXPECT_EQ(fromXml->at("ratio"), "0.5");

    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    char* bin = nullptr;
    std::uint32_t n = 0;
    plist_to_bin(root, &bin, &n);
    // The length is passed explicitly because binary data may contain zero bytes, at which a plain
    // C string would end.
    std::string binary(bin, n);
    std::free(bin);
    plist_free(root);
    // Confirms that the conversion really gave the binary form; otherwise the comparison below
    // would read XML twice.
    ASSERT_TRUE(binary.starts_with("bplist"));
    auto fromBinary = sdk::LocalConfiguration::Parse(binary, error);
    ASSERT_TRUE(fromBinary) << error;
    EXPECT_EQ(*fromBinary, *fromXml);

    // A readable property list with the wrong kind of root gets its own message, while text that
    // is no property list just fails.
    EXPECT_FALSE(sdk::LocalConfiguration::Parse("<plist><array/></plist>", error));
    EXPECT_NE(error.find("not a dictionary"), std::string::npos);
    EXPECT_FALSE(sdk::LocalConfiguration::Parse("hello", error));
}

TEST(LocalConfigurationTest, TheShippedConfigurationIsComplete) {
    engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
    std::string error;
    auto values = sdk::LocalConfiguration::LoadResource(sdk::LocalConfiguration::kResource, error);
    ASSERT_TRUE(values) << error;
    for (const char* key : {"appId", "AppsFlyer_appId", "AppsFlyer_devKey", "ads_mediation", "MoPub_rewarded",
                            "MoPub_interstitial", "MoPub_banner", "IronSource_id", "Facebook_appId"})
        EXPECT_FALSE(values->at(key).empty()) << key;
}

TEST(StringExtensionsTest, SplitsAsDescribed) {
    using S = GKExtension::StringExtensions;
    using V = std::vector<std::string>;
    // SplitWithoutEmpty drops empty pieces, whereas Split keeps them, even a trailing one. An
    // empty separator gives the whole text back.
    EXPECT_EQ(S::SplitWithoutEmpty(",a,,b,", ','), (V{"a", "b"}));
    EXPECT_EQ(S::SplitWithoutEmpty("", ','), V{});
    EXPECT_EQ(S::Split("a::b::", "::"), (V{"a", "b", ""}));
    EXPECT_EQ(S::Split("abc", ""), V{"abc"});
    // The limit counts pieces, not cuts: 2 leaves the rest unsplit in the second piece, 5 changes
    // nothing for two pieces, and 0 gives none.
    EXPECT_EQ(S::Split("a,b,c,d", ',', 2), (V{"a", "b,c,d"}));
    EXPECT_EQ(S::Split("a,b", ',', 5), (V{"a", "b"}));
    EXPECT_EQ(S::Split("a,b", ',', 0), V{});
}

}  // namespace
