/*
 * Drives the simulated ad unit network through whole ad lifecycles on a stepped engine clock. A
 * test adjusts settings_, calls Install or Initialised, makes requests, then uses Run to let the
 * delayed answers arrive. Event handlers write short texts such as "i-loaded" to log_ and copy
 * impressions to impressions_, and the checks read those together with the shared AdNet::screen().
 * Settings reach the network through Install, so a test changes them before that call.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/adnet/AdNet.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace {

using engine::AdNet;
using engine::AdNetSettings;
using engine::RewardedOutcome;

constexpr double kFrame = 1.0 / 60;

class AdUnitNetworkTest : public testing::Test {
protected:
    // Starts each test from a reset engine with short known delays: 1 s for initialisation and 0.5
    // s for a load. Expiry is set to 0 so that a loaded ad stays ready unless a test asks for
    // expiry itself.
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        settings_.initDelay = 1.0;
        settings_.latency = 0.5;
        settings_.expirySeconds = 0;
    }
    void TearDown() override { engine::Engine::Get().Reset(); }

    // Installs a network built from the current settings_ and subscribes to its events. A test
    // that calls it more than once clears keep_ first, so that handlers tied to the previous
    // network don't go on writing to the log.
    engine::SimulatedAdUnitNetwork& Install() {
        AdNet::Install(settings_);
        auto& n = AdNet::adUnitNetwork();
        auto note = [this](std::string what) { log_.push_back(what); };
        keep_.emplace_back(n.SdkInitialized.Subscribe([note](const std::string& u) { note("init " + u); }));
        keep_.emplace_back(n.InterstitialLoaded.Subscribe([note](const std::string&) { note("i-loaded"); }));
        keep_.emplace_back(n.InterstitialFailed.Subscribe(
            [note](const std::string&, const std::string& e) { note("i-failed " + e); }));
        keep_.emplace_back(n.InterstitialShown.Subscribe([note](const std::string&) { note("i-shown"); }));
        keep_.emplace_back(
            n.InterstitialDismissed.Subscribe([note](const std::string&) { note("i-dismissed"); }));
        keep_.emplace_back(
            n.InterstitialExpired.Subscribe([note](const std::string&) { note("i-expired"); }));
        keep_.emplace_back(
            n.InterstitialClicked.Subscribe([note](const std::string&) { note("i-clicked"); }));
        keep_.emplace_back(n.RewardedVideoLoaded.Subscribe([note](const std::string&) { note("r-loaded"); }));
        keep_.emplace_back(n.RewardedVideoLoadFailed.Subscribe(
            [note](const std::string&, const std::string&) { note("r-load-failed"); }));
        keep_.emplace_back(n.RewardedVideoShown.Subscribe([note](const std::string&) { note("r-shown"); }));
        keep_.emplace_back(n.RewardedVideoReceivedReward.Subscribe(
            [note](const std::string&, const std::string&, float) { note("r-reward"); }));
        keep_.emplace_back(n.RewardedVideoClosed.Subscribe([note](const std::string&) { note("r-closed"); }));
        keep_.emplace_back(n.RewardedVideoFailedToPlay.Subscribe(
            [note](const std::string&, const std::string&) { note("r-play-failed"); }));
        keep_.emplace_back(n.BannerLoaded.Subscribe([note](const std::string&, float h) {
            note("b-loaded " + std::to_string(static_cast<int>(h)));
        }));
        keep_.emplace_back(
            n.BannerFailed.Subscribe([note](const std::string&, const std::string&) { note("b-failed"); }));
        keep_.emplace_back(
            n.ImpressionTracked.Subscribe([this, note](const std::string&, const engine::AdImpression& imp) {
                // The impression is stored for its fields and also logged, because the log is what
                // shows its order relative to events such as "r-shown" and "r-reward".
                impressions_.push_back(imp);
                note("impression " + imp.adUnitFormat);
            }));
        return n;
    }

    // Ticks whole frames until the unscaled clock has moved on by the given time, so the end may
    // overshoot by less than one frame. Run(0.5) takes 30 ticks.
    void Run(double seconds) {
        // The small allowance keeps rounding in the summed frame times from costing an extra tick
        // when the end falls exactly on a frame.
        double end = engine::Time::unscaledTime() + seconds - 1e-9;
        while (engine::Time::unscaledTime() < end) engine::Engine::Get().Tick(kFrame);
    }
    // Gives a network that is ready for requests. It waits 0.1 s past the initialisation delay and
    // then empties the log, so "init app-unit" never appears in what a test compares.
    engine::SimulatedAdUnitNetwork& Initialised() {
        auto& n = Install();
        n.Initialize({"app-unit", engine::AdLogLevel::None, {}});
        Run(settings_.initDelay + 0.1);
        log_.clear();
        return n;
    }
    bool Logged(const std::string& what) const {
        return std::find(log_.begin(), log_.end(), what) != log_.end();
    }

    AdNetSettings settings_;
    std::vector<std::string> log_;
    std::vector<engine::AdImpression> impressions_;
    // Declared last and therefore destroyed first, which lets go of the connections while the log_
    // and impressions_ their handlers write to still exist.
    std::vector<engine::ScopedConnection> keep_;
};

TEST_F(AdUnitNetworkTest, AnswersSdkInitialisedOnlyAfterItsDelay) {
    auto& n = Install();
    n.Initialize({"app-unit", engine::AdLogLevel::None, {}});
    Run(0.9);
    EXPECT_FALSE(n.IsSdkInitialized());
    EXPECT_TRUE(log_.empty());
    // Brings the total to 1.1 s, just past the 1 s delay; the check before it was made at 0.9 s.
    Run(0.2);
    EXPECT_TRUE(n.IsSdkInitialized());
    EXPECT_EQ(log_, std::vector<std::string>{"init app-unit"});
}

TEST_F(AdUnitNetworkTest, LoadsBeforeInitialisationFail) {
    auto& n = Install();
    n.RequestInterstitial("int");
    n.RequestRewardedVideo("rv");
    // Two frames are far shorter than the 0.5 s latency, so the refusal must come without waiting
    // for it.
    Run(kFrame * 2);
    EXPECT_TRUE(Logged("i-failed the SDK is not initialised"));
    EXPECT_TRUE(Logged("r-load-failed"));
    EXPECT_FALSE(n.IsInterstitialReady("int"));
}

TEST_F(AdUnitNetworkTest, ALoadAnswersAfterTheLatencyAndFillsAtTheFillRate) {
    // Rates of exactly 1 and 0 make the result certain whatever number is drawn. Each pass
    // installs a new network, because the fill rate is handed over at that point.
    for (double fill : {1.0, 0.0}) {
        log_.clear();
        keep_.clear();
        settings_.fillRate = fill;
        auto& n = Initialised();
        n.RequestInterstitial("int");
        Run(0.4);
        EXPECT_TRUE(log_.empty()) << "answered before the latency";
        Run(0.2);
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_EQ(log_[0], fill == 1.0 ? "i-loaded" : "i-failed No fill");
        EXPECT_EQ(n.IsInterstitialReady("int"), fill == 1.0);
    }
}

TEST_F(AdUnitNetworkTest, ALoadedAdExpiresWhenLeftUnshown) {
    settings_.expirySeconds = 5;
    auto& n = Initialised();
    n.RequestInterstitial("int");
    Run(0.6);
    ASSERT_TRUE(n.IsInterstitialReady("int"));
    // The ad loaded at 0.5 s and was already about 0.1 s old, so this reaches an age of about 5.1
    // s, past the 5 s limit.
    Run(5);
    EXPECT_TRUE(Logged("i-expired"));
    EXPECT_FALSE(n.IsInterstitialReady("int"));
}

TEST_F(AdUnitNetworkTest, AShownInterstitialReportsItsImpressionAndTheViewerClosesIt) {
    settings_.interstitialSeconds = 5;
    settings_.revenue.interstitial = 0.01;
    // Without spread the reported revenue equals the configured 0.01 and can be compared directly.
    settings_.revenue.spread = 0;
    auto& n = Initialised();
    n.RequestInterstitial("int");
    Run(0.6);
    n.ShowInterstitial("int");
    EXPECT_TRUE(AdNet::screen().IsShowing());
    EXPECT_FALSE(n.IsInterstitialReady("int")) << "a shown ad is used up";
    Run(kFrame * 2);
    ASSERT_EQ(impressions_.size(), 1u);
    // Refers into impressions_, so it may only be used until the next Run, where another
    // impression could make the vector reallocate.
    const engine::AdImpression& imp = impressions_[0];
    EXPECT_EQ(imp.adUnitId, "int");
    EXPECT_EQ(imp.adUnitFormat, "Interstitial");
    ASSERT_TRUE(imp.publisherRevenue.has_value());
    EXPECT_DOUBLE_EQ(*imp.publisherRevenue, 0.01);
    nlohmann::json j = nlohmann::json::parse(imp.ToJson());
    for (const char* key :
         {"app_version", "adunit_id", "adunit_name", "adunit_format", "id", "currency", "publisher_revenue",
          "adgroup_id", "adgroup_name", "adgroup_type", "adgroup_priority", "country", "precision",
          "network_name", "network_placement_id"})
        EXPECT_TRUE(j.contains(key)) << key;
    // With the two frames above, this stops about 4.53 s into a 5 s ad. The 0.6 s that follow take
    // it to about 5.13 s, when it must have closed.
    Run(4.5);
    EXPECT_FALSE(Logged("i-dismissed"));
    Run(0.6);
    EXPECT_TRUE(Logged("i-dismissed"));
    EXPECT_FALSE(AdNet::screen().IsShowing());
    auto shown = std::find(log_.begin(), log_.end(), "i-shown");
    auto dismissed = std::find(log_.begin(), log_.end(), "i-dismissed");
    // A missing "i-shown" would leave its iterator at end(), so this also fails when the event
    // never came.
    EXPECT_LT(shown, dismissed);
}

TEST_F(AdUnitNetworkTest, WithAHostViewerTheInterstitialClosesOnlyOnceItsButtonAppears) {
    settings_.autoViewer = false;
    settings_.interstitialCloseAfter = 3;
    auto& n = Initialised();
    n.RequestInterstitial("int");
    Run(0.6);
    n.ShowInterstitial("int");
    engine::AdScreen& screen = AdNet::screen();
    Run(1);
    // The button is due after 3 s and 1 s has gone. The tolerance of 0.05 s covers three frames of
    // stepping error.
    EXPECT_NEAR(screen.TimeLeft(), 2, 0.05);
    EXPECT_FALSE(screen.CanClose());
    EXPECT_FALSE(screen.Close());
    // A click is accepted while closing is still refused, so the two don't share a condition.
    EXPECT_TRUE(screen.Click());
    Run(2.1);
    EXPECT_TRUE(screen.CanClose());
    EXPECT_TRUE(screen.Close());
    Run(kFrame * 2);
    EXPECT_TRUE(Logged("i-clicked"));
    EXPECT_TRUE(Logged("i-dismissed"));
    // A long idle stretch shows that no timer closes the ad a second time after the host has
    // closed it.
    Run(30);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "i-dismissed"), 1);
}

TEST_F(AdUnitNetworkTest, RewardedOutcomesFollowTheSetting) {
    struct Case {
        RewardedOutcome outcome;
        std::vector<std::string> after;  // what follows the load, in order
    };
    // The lists are compared with the entire log, so an extra event fails as surely as a missing
    // one. A video that fails to play must report neither a show nor an impression.
    const Case cases[] = {
        {RewardedOutcome::Complete, {"r-shown", "impression Rewarded", "r-reward", "r-closed"}},
        {RewardedOutcome::Skip, {"r-shown", "impression Rewarded", "r-closed"}},
        {RewardedOutcome::Fail, {"r-play-failed"}},
    };
    for (const Case& c : cases) {
        log_.clear();
        keep_.clear();
        impressions_.clear();
        settings_.rewarded = c.outcome;
        settings_.rewardedSeconds = 10;
        auto& n = Initialised();
        n.RequestRewardedVideo("rv");
        Run(0.6);
        ASSERT_TRUE(n.HasRewardedVideo("rv"));
        // Drops "r-loaded", leaving only what the show itself causes.
        log_.clear();
        n.ShowRewardedVideo("rv");
        // Outlasts the 10 s video. The network must not load another one by itself in that time,
        // or "r-loaded" would turn up in the comparison.
        Run(12);
        EXPECT_EQ(log_, c.after) << engine::RewardedOutcomeName(c.outcome);
        EXPECT_FALSE(AdNet::screen().IsShowing());
    }
}

TEST_F(AdUnitNetworkTest, AnUnavailableRewardedVideoNeverFills) {
    settings_.rewarded = RewardedOutcome::Unavailable;
    auto& n = Initialised();
    n.RequestRewardedVideo("rv");
    n.RequestInterstitial("int");
    Run(0.6);
    EXPECT_TRUE(Logged("r-load-failed"));
    EXPECT_TRUE(Logged("i-loaded")) << "only rewarded videos are unavailable";
}

TEST_F(AdUnitNetworkTest, ABannerLoadsAtMostTheAskedHeightAndEarnsOnlyWhenSeen) {
    settings_.bannerHeight = 50;
    auto& n = Initialised();
    // Asks for 40 where the settings offer 50; the smaller of the two is what the loaded event
    // reports.
    n.RequestBanner("ban", engine::BannerPosition::BottomCenter, 320, 40);
    Run(0.6);
    EXPECT_TRUE(Logged("b-loaded 40"));
    ASSERT_NE(AdNet::screen().Banner(), nullptr) << "a loaded banner appears at once";
    // The banner appeared at about 0.5 s and is hidden at about 0.6 s, too short to count as seen.
    // The 2 s spent hidden must not add to its visible time.
    n.ShowBanner("ban", false);
    EXPECT_EQ(AdNet::screen().Banner(), nullptr);
    Run(2);
    EXPECT_TRUE(impressions_.empty()) << "a banner hidden at once was never seen";
    n.ShowBanner("ban", true);
    Run(1.1);
    ASSERT_EQ(impressions_.size(), 1u);
    EXPECT_EQ(impressions_[0].adUnitFormat, "Banner");
    n.ShowBanner("ban", false);
    n.ShowBanner("ban", true);
    Run(2);
    EXPECT_EQ(impressions_.size(), 1u) << "one impression per loaded banner";
    EXPECT_TRUE(AdNet::screen().ClickBanner());
}

TEST_F(AdUnitNetworkTest, TheSameSeedGivesTheSameImpressions) {
    // Each call installs a new network from settings_, which restarts its random sequence from the
    // seed. The engine clock isn't reset between calls, so equal JSON also shows that the
    // impressions don't depend on the time.
    auto run = [this] {
        impressions_.clear();
        keep_.clear();
        auto& n = Initialised();
        std::vector<std::string> seen;
        for (int i = 0; i < 3; ++i) {
            n.RequestInterstitial("int");
            Run(0.6);
            n.ShowInterstitial("int");
            Run(6);
        }
        for (const auto& imp : impressions_) seen.push_back(imp.ToJson());
        return seen;
    };
    settings_.seed = 42;
    auto first = run();
    auto second = run();
    // Guards the comparison below, which two empty lists would pass.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first, second);
    settings_.seed = 43;
    EXPECT_NE(run(), first);
}

TEST_F(AdUnitNetworkTest, AnswersForAReplacedNetworkAreDropped) {
    auto& n = Initialised();
    n.RequestInterstitial("int");
    // Replaces the network while the request still has 0.5 s to wait. keep_ still holds the old
    // subscriptions, so a late answer would reach the log. The reference n isn't used from here
    // on.
    AdNet::Install(settings_);
    Run(1);
    EXPECT_FALSE(Logged("i-loaded"));
}

}  // namespace
