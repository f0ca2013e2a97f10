// What the game may rely on from any ads provider, checked against each of them; where the
// providers differ on purpose, the provider's row says how.
#include <functional>
#include <memory>
#include <optional>

#include "ProviderFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/ads/IronSourceProvider.h"
#include "sdk/ads/MoPubProvider.h"

namespace {

using engine::AdNet;
using sdk::IronSourceProvider;
using sdk::MoPubProvider;
using testing_support::ProviderFixture;

// One frame at sixty frames a second; time comparisons allow two of them.
constexpr double kFrame = 1.0 / 60;

// One provider as the contract sees it: its own state and its network's counters.
class Subject {
public:
    // Subjects are destroyed through a pointer to this base, which needs a virtual destructor.
    virtual ~Subject() = default;
    // Comes before every other member: the implementations read a provider that does not exist
    // until this has run.
    virtual sdk::IAdsProvider& Make(bool consent, bool autoCaching) = 0;
    virtual bool AdOnScreen() const = 0;
    // The game's wish, not what is on screen. It stays true after a loaded banner is hidden, but
    // turns false when the hide comes while the load is still running.
    virtual bool BannerWanted() const = 0;
    virtual bool BannerCached() const = 0;
    virtual std::string LastInterstitialPlacement() const = 0;
    virtual sdk::AdImpressionTracker& Tracker() const = 0;
    virtual bool BannerVisibleAtNetwork() = 0;
    // Counted by the network itself, so a request the provider makes without raising an event is
    // still noticed.
    virtual int InterstitialLoadsAtNetwork() = 0;
    virtual int BannerLoadsAtNetwork() = 0;
    // The caller has to keep the returned connection for as long as it wants the calls; the
    // subscription ends with it.
    virtual engine::ScopedConnection OnRewardedClosed(std::function<void()> f) = 0;
    // Whether the provider believes its banner is on screen, where it keeps such a belief.
    virtual std::optional<bool> BannerOnScreen() const = 0;
    // Failures counted towards the retry wait, where the provider keeps such a count.
    virtual std::optional<int> InterstitialFailures() const = 0;
};

// The providers share these members by name only and not through IAdsProvider, so the template
// needs P to have isAdShow, bannerShowed, isBannerCached, lastInterstitialPlacement and
// impressionTracker. Renaming one of them in a provider breaks the build here.
template <class P>
class SubjectOf : public Subject {
public:
    explicit SubjectOf(std::vector<std::string> ids) : ids_(std::move(ids)) {}
    sdk::IAdsProvider& Make(bool consent, bool autoCaching) override {
        // Every call creates another component and forgets the previous pointer, which lets one
        // subject serve several passes of a test after an engine reset.
        p_ = engine::GameObject::Create("Provider")->AddComponent<P>();
        p_->SetConsent(consent);
        p_->Initialize(ids_, autoCaching);
        return *p_;
    }
    bool AdOnScreen() const override { return p_->isAdShow; }
    bool BannerWanted() const override { return p_->bannerShowed; }
    bool BannerCached() const override { return p_->isBannerCached; }
    std::string LastInterstitialPlacement() const override { return p_->lastInterstitialPlacement; }
    // Dereferences both the provider and its tracker without a check, so it may be called only
    // after Make.
    sdk::AdImpressionTracker& Tracker() const override { return *p_->impressionTracker; }

protected:
    // Refers to a component held by its game object, so it dangles once the engine is reset and
    // until Make runs again.
    P* p_ = nullptr;
    std::vector<std::string> ids_;
};

class MoPubSubject final : public SubjectOf<MoPubProvider> {
public:
    // The ids stand in the order Initialize expects: rewarded, interstitial, banner. The banner id
    // returns in BannerVisibleAtNetwork, and the two must match.
    MoPubSubject() : SubjectOf({"rv-unit", "int-unit", "ban-unit"}) {}
    static engine::SimulatedAdUnitNetwork& Net() { return AdNet::adUnitNetwork(); }
    bool BannerVisibleAtNetwork() override { return Net().IsBannerVisible("ban-unit"); }
    int InterstitialLoadsAtNetwork() override { return Net().interstitialRequests(); }
    int BannerLoadsAtNetwork() override { return Net().bannerRequests(); }
    // The network's event carries a string, which is dropped here so that both subjects offer the
    // same callback. The lambda holds its own copy of f.
    engine::ScopedConnection OnRewardedClosed(std::function<void()> f) override {
        return Net().RewardedVideoClosed.Subscribe([f](const std::string&) { f(); });
    }
    std::optional<int> InterstitialFailures() const override { return p_->interstitialFailCoint; }
    // An empty optional says that the provider keeps no such belief. It compares unequal to both
    // true and false, which the banner tests rely on.
    std::optional<bool> BannerOnScreen() const override { return std::nullopt; }
};

class IronSourceSubject final : public SubjectOf<IronSourceProvider> {
public:
    // One app key serves all formats, so the queries below need no unit id.
    IronSourceSubject() : SubjectOf({"app-key"}) {}
    static engine::SimulatedAppKeyNetwork& Net() { return AdNet::appKeyNetwork(); }
    bool BannerVisibleAtNetwork() override { return Net().IsBannerVisible(); }
    int InterstitialLoadsAtNetwork() override { return Net().interstitialLoads(); }
    int BannerLoadsAtNetwork() override { return Net().bannerLoads(); }
    engine::ScopedConnection OnRewardedClosed(std::function<void()> f) override {
        return Net().RewardedVideoClosed.Subscribe([f] { f(); });
    }
    std::optional<int> InterstitialFailures() const override { return std::nullopt; }
    std::optional<bool> BannerOnScreen() const override { return p_->IsBannerShowed(); }
};

// One row of the parameter table: how to build the subject, and the values in which the providers
// differ. A null log line or record unit makes a test skip that check instead of expecting empty
// text.
struct Provider {
    const char* name;
    // A factory instead of a subject, because the rows are shared by all the tests while every
    // test needs a fresh one.
    std::function<std::unique_ptr<Subject>()> subject;
    double startUp;                // seconds until the first loads are answered, less the latency
    const char* platform;          // the analytics event's ad platform
    const char* mediation;         // the impression record's mediation
    const char* bannerClickLabel;  // what a banner click carries
    // Seconds between one interstitial request and the next while every load fails: none for
    // a provider that leaves the next request to the game's next readiness check.
    std::vector<double> interstitialRetryGaps;
    // Log lines the provider writes at points of an ad's course, where it writes any.
    const char* interstitialClosedLog;
    const char* rewardedShownLog;
    const char* bannerHiddenLog;
    const char* rewardedRecordUnit;  // the ad unit a rewarded impression's record names, if fixed
};

// Lets GoogleTest print a row by its name in failure messages. It stands in the same namespace as
// Provider so that it is found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Provider& p) {
    return os << p.name;
}

// ProviderFixture is already a test class, so only the parameter interface is added; deriving from
// TestWithParam would bring in a second testing::Test.
class ProviderContractTest : public ProviderFixture, public testing::WithParamInterface<Provider> {
protected:
    void SetUp() override {
        ProviderFixture::SetUp();
        // GetParam is valid inside a running test, so the subject is built here. Its provider
        // comes later, in Make, after the test has adjusted settings_.
        subject_ = GetParam().subject();
    }
    sdk::IAdsProvider& Make(bool consent = true, bool autoCaching = true) {
        InstallNetworks();
        sdk::IAdsProvider& p = subject_->Make(consent, autoCaching);
        // Watching starts when the subject has finished Initialize, so what is raised inside that
        // call is not recorded.
        Watch(p);
        return p;
    }
    // Started and past the network's start-up, with the first loads answered.
    sdk::IAdsProvider& Ready() {
        sdk::IAdsProvider& p = Make();
        Run(GetParam().startUp + settings_.latency + 0.2);
        raised_.clear();
        return p;
    }
    static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, 0); }

    std::unique_ptr<Subject> subject_;
};

TEST_P(ProviderContractTest, AnInterstitialShowsOnceAndRequestsTheNextOnlyAfterItsEnd) {
    sdk::IAdsProvider& p = Ready();
    ASSERT_TRUE(p.IsInterstitialReady("First"));
    p.ShowAdWithLocation("First");
    // Comes while the first ad is showing and has to be ignored entirely: it must neither replace
    // the remembered placement nor be displayed later.
    p.ShowAdWithLocation("Second");
    EXPECT_EQ(subject_->LastInterstitialPlacement(), "First");
    Run(settings_.interstitialSeconds + 0.2);
    auto seq = Sequence();
    std::size_t display = IndexOf("InterstitialDisplay:First");
    std::size_t end = IndexOf("EndOfAd");
    std::size_t next = IndexOf("InterstitialRequest");
    // These three checks make sure that each event was raised at all, because the order of
    // positions means nothing for a missing one.
    ASSERT_LT(display, seq.size());
    ASSERT_LT(end, seq.size());
    ASSERT_LT(next, seq.size());
    EXPECT_LT(display, end);
    EXPECT_LT(end, next) << "EndOfAdEvent comes before the next request";
    EXPECT_EQ(Count("InterstitialDisplay:Second"), 0);
    EXPECT_FALSE(subject_->AdOnScreen());
    if (const char* log = GetParam().interstitialClosedLog) {
        EXPECT_EQ(LogLinesWith(log).size(), 1u);
    }
}

TEST_P(ProviderContractTest, FailedInterstitialLoadsAreRetriedAsTheProviderDoes) {
    settings_.fillRate = 0;
    Make();
    // With a start-up of 1 s and answers after 0.5 s, MoPub asks at about 1, 1.5, 4 and 8.5 s. The
    // next request would fall at 15 s, so fourteen seconds hold four requests and three gaps.
    // IronSource asks once.
    Run(14);
    std::vector<double> requests;
    for (const auto& r : Named("InterstitialRequest")) requests.push_back(r.time);
    const auto& gaps = GetParam().interstitialRetryGaps;
    // An empty list of gaps means exactly one request, and the comparison loop below then does not
    // run.
    ASSERT_EQ(requests.size(), gaps.size() + 1);
    EXPECT_EQ(subject_->InterstitialLoadsAtNetwork(), static_cast<int>(requests.size()));
    // By the end even the last request has been answered, so failures and requests are equal in
    // number.
    EXPECT_EQ(Count("InterstitialCacheFail"), static_cast<long>(requests.size()));
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_NEAR(requests[i] - requests[i - 1], gaps[i - 1], 2 * kFrame) << "retry " << i;
    if (auto failures = subject_->InterstitialFailures()) {
        // One less than the failures just counted, because this count follows the retries sent: 3
        // after four failed requests.
        EXPECT_EQ(*failures, static_cast<int>(requests.size()) - 1);
    }
}

TEST_P(ProviderContractTest, ARewardedVideoSucceedsOneSecondAfterItCloses) {
    sdk::IAdsProvider& p = Ready();
    std::vector<double> closes;
    // Takes the time of the close from the network, independently of the provider's events. The
    // connection is declared after closes and so is destroyed first, which keeps the callback from
    // using a dead vector.
    engine::ScopedConnection c =
        subject_->OnRewardedClosed([&] { closes.push_back(engine::Time::unscaledTime()); });
    ASSERT_TRUE(p.IsVideoAvailable("Shop"));
    p.ShowVideo("Shop");
    EXPECT_TRUE(p.IsVideoShowed());
    if (const char* log = GetParam().rewardedShownLog) {
        EXPECT_EQ(LogLinesWith(log).size(), 1u);
    }
    // One second for the outcome to be settled and half a second beyond it, so that a second,
    // unwanted outcome would be caught too.
    Run(settings_.rewardedSeconds + settings_.closeDelay + 1.5);
    ASSERT_EQ(closes.size(), 1u);
    auto success = Named("VideoSuccess");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_NEAR(success[0].time - closes[0], 1.0, 2 * kFrame);
    EXPECT_EQ(Count("VideoCanceled"), 0);
    EXPECT_EQ(Count("VideoDisplay:Shop"), 1);
    // The show is counted under the MoPub provider's key for both providers, which is what makes
    // the totals common to them.
    EXPECT_EQ(Pref(MoPubProvider::kShowedVideoKey), 1);
    EXPECT_EQ(Pref(MoPubProvider::kCanceledVideoKey), 0);
    EXPECT_FALSE(p.IsVideoShowed());
}

TEST_P(ProviderContractTest, ASkippedVideoIsCanceledAndCounted) {
    settings_.rewarded = engine::RewardedOutcome::Skip;
    sdk::IAdsProvider& p = Ready();
    std::vector<double> closes;
    engine::ScopedConnection c =
        subject_->OnRewardedClosed([&] { closes.push_back(engine::Time::unscaledTime()); });
    p.ShowVideo("Shop");
    // The skipped video closes early, so its full length leaves room for the close and the second
    // that follows it.
    Run(settings_.rewardedSeconds);
    ASSERT_EQ(closes.size(), 1u);
    auto canceled = Named("VideoCanceled");
    ASSERT_EQ(canceled.size(), 1u);
    // A cancel waits the same second as a success, since the provider cannot know before then
    // whether a reward will still arrive.
    EXPECT_NEAR(canceled[0].time - closes[0], 1.0, 2 * kFrame);
    EXPECT_EQ(Count("VideoSuccess"), 0);
    EXPECT_EQ(Pref(MoPubProvider::kShowedVideoKey), 1);
    EXPECT_EQ(Pref(MoPubProvider::kCanceledVideoKey), 1);
}

TEST_P(ProviderContractTest, AVideoThatFailsToPlayTakesItsShowBack) {
    settings_.rewarded = engine::RewardedOutcome::Fail;
    sdk::IAdsProvider& p = Ready();
    p.ShowVideo("Shop");
    // The show is counted inside the call, before it is known whether the video plays. The failure
    // then takes it back, so the count goes 1, then 0, and a broken video does not affect the
    // cancel percentage.
    EXPECT_EQ(Pref(MoPubProvider::kShowedVideoKey), 1);
    Run(0.5);
    EXPECT_EQ(Count("VideoFail:Shop"), 1);
    EXPECT_EQ(Pref(MoPubProvider::kShowedVideoKey), 0);
    EXPECT_FALSE(p.IsVideoShowed());
    EXPECT_EQ(Count("VideoSuccess") + Count("VideoCanceled"), 0);
}

TEST_P(ProviderContractTest, EveryImpressionGoesToTheTrackerAndToAnalytics) {
    // A missing rate of 0 gives every impression a revenue and a rate of 1 gives it to none, so
    // neither pass depends on chance.
    for (double missing : {0.0, 1.0}) {
        SCOPED_TRACE(missing == 0 ? "with revenue" : "without revenue");
        settings_.revenue.missingRate = missing;
        // Without spread the revenue is exactly the configured amount and can be compared as such.
        settings_.revenue.spread = 0;
        host_.events.clear();
        // Stored values outlive a provider, so they are removed to give the second pass the same
        // start as the first.
        engine::PlayerPrefs::DeleteAll();
        sdk::IAdsProvider& p = Ready();
        p.ShowVideo("Shop");
        Run(0.2);
        // An ASSERT, because the lines below index into the list. One event also means that the
        // impression was not reported twice.
        ASSERT_EQ(host_.events.size(), 1u);
        const auto& [name, params] = host_.events[0];
        EXPECT_EQ(name, "ad_impression");
        std::vector<std::string> keys;
        for (const auto& [k, v] : params) keys.push_back(k);
        // The order is checked along with the names, since the values below are read by position.
        EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_format", "ad_unit_name",
                                                  "currency", "value"}));
        EXPECT_EQ(std::get<std::string>(params[0].second), GetParam().platform);
        EXPECT_EQ(std::get<std::string>(params[2].second), "Rewarded");
        EXPECT_EQ(std::get<std::string>(params[4].second), "USD");
        // An impression without revenue is sent with a value of 0; the parameter is not left out.
        double revenue = missing == 1.0 ? 0.0 : settings_.revenue.rewarded;
        EXPECT_DOUBLE_EQ(std::get<double>(params[5].second), revenue);
        ASSERT_EQ(subject_->Tracker().PendingCount(), 1u) << "recorded with or without revenue";
        EXPECT_DOUBLE_EQ(subject_->Tracker().lifetimeRevenue, revenue);
        EXPECT_EQ(nlohmann::json::parse(subject_->Tracker().PendingRecord(0))["ad_mediation"],
                  GetParam().mediation);
        if (const char* unit = GetParam().rewardedRecordUnit) {
            EXPECT_EQ(nlohmann::json::parse(subject_->Tracker().PendingRecord(0))["adunit_id"], unit);
        }
        raised_.clear();
        // Watches are dropped before the reset that ends this pass's provider, and the platform is
        // then installed again for the next pass.
        watching_.clear();
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
    }
}

// The banner: the game's wish against loads in flight.
TEST_P(ProviderContractTest, ABannerWantedWhenItArrivesIsAnnouncedTwiceAndStaysUp) {
    sdk::IAdsProvider& p = Ready();
    p.ShowBanner();
    Run(settings_.latency + 0.1);
    auto shows = Named("BannerShow");
    // Two events are expected for a single arrival, and the frame numbers show that they belong
    // together. A listener must therefore cope with a repeated BannerShow.
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].frame, shows[1].frame);
    EXPECT_TRUE(subject_->BannerVisibleAtNetwork());
    EXPECT_EQ(Count("BannerHide"), 0);
    EXPECT_TRUE(subject_->BannerCached());
    // Written as "not false" so that it holds for true and also for a provider that keeps no
    // belief.
    EXPECT_NE(subject_->BannerOnScreen(), std::optional<bool>(false));
}

TEST_P(ProviderContractTest, ABannerThatArrivesUnwantedIsHiddenAtOnce) {
    sdk::IAdsProvider& p = Ready();
    p.ShowBanner();
    // Withdraws the wish while the load is running. The load itself goes on, which is why the
    // banner still arrives later.
    p.HideBanner();
    p.ShowBanner();  // dropped: a load is in flight
    EXPECT_FALSE(subject_->BannerWanted());
    Run(settings_.latency + 0.1);
    // A single BannerShow here, against two for a wanted banner, followed by the hide. Listeners
    // see the pair even though the banner does not stay.
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"BannerShow", "BannerHide"}));
    EXPECT_FALSE(subject_->BannerVisibleAtNetwork());
    EXPECT_NE(subject_->BannerOnScreen(), std::optional<bool>(true));
    EXPECT_EQ(subject_->BannerLoadsAtNetwork(), 1);
}

TEST_P(ProviderContractTest, ALoadedBannerIsShownAndHiddenWithoutNewRequests) {
    sdk::IAdsProvider& p = Ready();
    p.ShowBanner();
    Run(settings_.latency + 0.1);
    raised_.clear();
    p.HideBanner();
    EXPECT_NE(subject_->BannerOnScreen(), std::optional<bool>(true));
    EXPECT_EQ(Count("BannerHide"), 0) << "raised at the end of the frame, not inside the call";
    // One frame is enough to deliver the delayed event.
    Frame();
    EXPECT_EQ(Count("BannerHide"), 1);
    if (const char* log = GetParam().bannerHiddenLog) {
        EXPECT_EQ(LogLinesWith(log).size(), 1u);
    }
    EXPECT_FALSE(subject_->BannerVisibleAtNetwork());
    EXPECT_TRUE(subject_->BannerWanted()) << "hiding a loaded banner keeps the wish";
    // The second call finds the banner already up and still raises BannerShow, so two calls give
    // two events, while the load count stays at the original one.
    p.ShowBanner();
    p.ShowBanner();
    EXPECT_EQ(Count("BannerShow"), 2);
    EXPECT_TRUE(subject_->BannerVisibleAtNetwork());
    EXPECT_NE(subject_->BannerOnScreen(), std::optional<bool>(false));
    EXPECT_EQ(subject_->BannerLoadsAtNetwork(), 1);
}

TEST_P(ProviderContractTest, HidingWithNoBannerRaisesNothing) {
    sdk::IAdsProvider& p = Ready();
    p.HideBanner();
    // Hide events are delayed to the end of the frame, so a few frames must pass before silence
    // proves anything.
    Run(0.2);
    EXPECT_TRUE(raised_.empty());
}

TEST_P(ProviderContractTest, ABannerClickCarriesTheMediationName) {
    sdk::IAdsProvider& p = Ready();
    p.ShowBanner();
    Run(settings_.latency + 0.1);
    // Stops the test if there was no banner to click, since the missing event would then say
    // nothing about the provider.
    ASSERT_TRUE(AdNet::screen().ClickBanner());
    Frame();
    EXPECT_EQ(Count(std::string("BannerClick:") + GetParam().bannerClickLabel), 1);
}

// Runs every contract test once per row. The last argument names the runs after the row;
// GoogleTest requires such names to be unique and made of letters, digits and underscores. A new
// provider needs a Subject and a row here, with nullptr for each log line it does not write.
INSTANTIATE_TEST_SUITE_P(
    Providers, ProviderContractTest,
    testing::Values(
        Provider{"MoPub",
                 [] { return std::make_unique<MoPubSubject>(); },
                 1.0,
                 "MoPub",
                 "MoPub",
                 "MoPub",
                 // each request answers after the latency; the retry waits 2 s per earlier failure
                 {0.5, 2.5, 4.5},
                 nullptr,
                 nullptr,
                 nullptr,
                 "rv-unit"},
        Provider{"IronSource",
                 [] { return std::make_unique<IronSourceSubject>(); },
                 0.0,
                 "ironSource",
                 "IronSource",
                 "IronSource",
                 {},
                 "IronSourceProvider :: OnInterstitialAdClosed",
                 "IronSourceProvider :: showRewardedVideo OK",
                 "IronSourceProvider OnBannerHide",
                 nullptr}),
    [](const testing::TestParamInfo<Provider>& info) { return std::string(info.param.name); });

}  // namespace
