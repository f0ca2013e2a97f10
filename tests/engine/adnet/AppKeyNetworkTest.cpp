/*
 * Exercises the simulated app key network, which is live as soon as Init returns and keeps a
 * rewarded video loaded without being asked, while interstitials need LoadInterstitial. A test
 * sets settings_, calls Install and Init, then steps the clock with Run. Handlers fill log_ with
 * event texts, which Count tallies by exact match, and impressions_ with the impressions.
 * Placement names given to the show calls decide the caps and come back in rewards and
 * impressions.
 */
#include <gtest/gtest.h>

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

class AppKeyNetworkTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        settings_.latency = 0.5;
        settings_.expirySeconds = 0;
        settings_.rewardedSeconds = 4;
        // One placement starts out full with a cap of 0 and the other allows two shows, which
        // covers both the refusal at once and the refusal after use.
        settings_.placementCaps = {{"Capped", 0}, {"Twice", 2}};
    }
    void TearDown() override { engine::Engine::Get().Reset(); }

    // Must run before Init so that the handlers catch the first events. Calling it again in one
    // test replaces the network, and keep_ has to be cleared first.
    engine::SimulatedAppKeyNetwork& Install() {
        AdNet::Install(settings_);
        auto& n = AdNet::appKeyNetwork();
        auto note = [this](std::string what) { log_.push_back(std::move(what)); };
        keep_.emplace_back(
            n.SegmentReceived.Subscribe([note](const std::string& s) { note("segment " + s); }));
        keep_.emplace_back(n.InterstitialReady.Subscribe([note] { note("i-ready"); }));
        keep_.emplace_back(
            n.InterstitialShowFailed.Subscribe([note](const std::string& e) { note("i-show-failed " + e); }));
        keep_.emplace_back(n.InterstitialOpened.Subscribe([note] { note("i-opened"); }));
        keep_.emplace_back(n.InterstitialClosed.Subscribe([note] { note("i-closed"); }));
        keep_.emplace_back(n.RewardedVideoAvailabilityChanged.Subscribe(
            [note](bool a) { note(a ? "r-available" : "r-unavailable"); }));
        keep_.emplace_back(n.RewardedVideoOpened.Subscribe([note] { note("r-opened"); }));
        keep_.emplace_back(
            n.RewardedVideoRewarded.Subscribe([note](const std::string& p) { note("r-rewarded " + p); }));
        keep_.emplace_back(n.RewardedVideoClosed.Subscribe([note] { note("r-closed"); }));
        keep_.emplace_back(n.RewardedVideoShowFailed.Subscribe(
            [note](const std::string& e) { note("r-show-failed " + e); }));
        // Impressions are kept out of log_, so tests look at this list for them instead of using
        // Count.
        keep_.emplace_back(n.ImpressionSucceeded.Subscribe(
            [this](const engine::AdImpression& imp) { impressions_.push_back(imp); }));
        return n;
    }
    void Run(double seconds) {
        double end = engine::Time::unscaledTime() + seconds - 1e-9;
        while (engine::Time::unscaledTime() < end) engine::Engine::Get().Tick(kFrame);
    }
    long Count(const std::string& what) const { return std::count(log_.begin(), log_.end(), what); }

    AdNetSettings settings_;
    std::vector<std::string> log_;
    std::vector<engine::AdImpression> impressions_;
    std::vector<engine::ScopedConnection> keep_;
};

TEST_F(AppKeyNetworkTest, IsLiveAtOnceAndLoadsRewardedVideosByItself) {
    auto& n = Install();
    n.Init("app-key");
    EXPECT_TRUE(n.IsInitialized());
    EXPECT_FALSE(n.IsRewardedVideoAvailable());
    Run(0.6);
    // No load was requested: Init alone started one, and it was answered after the 0.5 s latency.
    EXPECT_TRUE(n.IsRewardedVideoAvailable());
    EXPECT_EQ(Count("r-available"), 1);
    EXPECT_EQ(Count("segment all_users"), 1);
}

TEST_F(AppKeyNetworkTest, RewardsReachTheAppOnlyWithClientSideCallbacks) {
    for (bool clientSide : {true, false}) {
        log_.clear();
        keep_.clear();
        auto& n = Install();
        n.SetClientSideCallbacks(clientSide);
        n.Init("app-key");
        Run(0.6);
        n.ShowRewardedVideo("Shop");
        // Covers the 4 s video and its close, and leaves time for the next load to begin.
        Run(6);
        EXPECT_EQ(Count("r-rewarded Shop"), clientSide ? 1 : 0);
        EXPECT_EQ(Count("r-closed"), 1);
        // impressions_ isn't cleared between passes, so the second pass sees its own impression
        // plus the first one. Either way one show earns one impression, with or without the reward
        // callback.
        ASSERT_EQ(impressions_.size(), clientSide ? 1u : 2u);
        EXPECT_EQ(impressions_.back().placement, "Shop");
        Run(1);
        EXPECT_TRUE(n.IsRewardedVideoAvailable()) << "the next video loads after a close";
    }
}

TEST_F(AppKeyNetworkTest, CappedPlacementsRefuseToShow) {
    auto& n = Install();
    n.SetClientSideCallbacks(true);
    n.Init("app-key");
    EXPECT_TRUE(n.IsRewardedVideoPlacementCapped("Capped"));
    EXPECT_FALSE(n.IsInterstitialPlacementCapped("Twice"));
    // Each pass uses up one of the two shows allowed for "Twice". The interstitial has to be
    // loaded again every time because showing it consumes it.
    for (int i = 0; i < 2; ++i) {
        n.LoadInterstitial();
        Run(0.6);
        n.ShowInterstitial("Twice");
        Run(6);
    }
    EXPECT_EQ(Count("i-closed"), 2);
    EXPECT_TRUE(n.IsInterstitialPlacementCapped("Twice"));
    EXPECT_TRUE(n.IsRewardedVideoPlacementCapped("Twice")) << "caps count shows of both formats";
    // Loading still works for a capped placement, since no placement is named until the show.
    n.LoadInterstitial();
    Run(0.6);
    n.ShowInterstitial("Twice");
    Run(kFrame * 2);
    EXPECT_EQ(Count("i-show-failed placement 'Twice' is capped"), 1);
    EXPECT_TRUE(n.IsInterstitialReady()) << "a refused show keeps the loaded ad";
}

TEST_F(AppKeyNetworkTest, AVideoThatFailsToPlayIsReportedAndReloaded) {
    settings_.rewarded = RewardedOutcome::Fail;
    auto& n = Install();
    n.Init("app-key");
    Run(0.6);
    n.ShowRewardedVideo("Shop");
    // Long enough for the failure to arrive but shorter than the 0.5 s latency, so the replacement
    // can't be ready yet. The 0.6 s run further down gives it time to load.
    Run(0.2);
    EXPECT_EQ(Count("r-show-failed the video failed to play"), 1);
    EXPECT_FALSE(n.IsRewardedVideoAvailable());
    EXPECT_TRUE(impressions_.empty());
    Run(0.6);
    EXPECT_TRUE(n.IsRewardedVideoAvailable());
}

TEST_F(AppKeyNetworkTest, WithoutFillAvailabilityIsReportedOnceAndLoadingGoesOn) {
    settings_.fillRate = 0;
    auto& n = Install();
    n.Init("app-key");
    Run(20);
    // The event reports changes and not attempts, so repeated failed loads in these 20 s still
    // give a single "r-unavailable".
    EXPECT_EQ(Count("r-unavailable"), 1);
    EXPECT_EQ(Count("r-available"), 0);
    // Changes the rate on the running network. Nothing requests a load afterwards, so the video
    // can only come from the network's own retries.
    n.SetFillRate(1);
    Run(20);
    EXPECT_EQ(Count("r-available"), 1) << "the network kept retrying";
}

}  // namespace
