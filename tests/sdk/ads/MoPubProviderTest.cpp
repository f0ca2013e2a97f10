/*
 * Tests the MoPub provider against a simulated ad-unit network, with time advanced frame by frame.
 * The provider does nothing until the SDK reports that it has started, so most cases begin with
 * Ready, which runs past start-up and the first answers and then clears the recorded events. Many
 * cases concern retries: a failed load is asked for again after a wait that grows by two seconds
 * each time, and a successful one starts the waits from zero. Some cases invoke the network's
 * events by hand to produce orders of events that the simulation would not give by itself.
 */
#include "ProviderFixture.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/ads/MoPubProvider.h"

namespace {

using engine::AdNet;
using sdk::MoPubProvider;
using testing_support::ProviderFixture;

// One frame at sixty frames a second. Measured times are compared within two of these, since
// requests and events happen on frame boundaries.
constexpr double kFrame = 1.0 / 60;

// Gives access to the provider's own flags and counters as well as to the network's, so a test can
// check that both sides agree.
class MoPubProviderTest : public ProviderFixture {
protected:
    // The ids go in as rewarded, interstitial, banner. Consent is set before Initialize, and Watch
    // follows it, so events raised inside Initialize are not recorded.
    MoPubProvider& Make(bool consent = true, bool autoCaching = true) {
        InstallNetworks();
        provider_ = engine::GameObject::Create("MoPubProvider")->AddComponent<MoPubProvider>();
        provider_->SetConsent(consent);
        provider_->Initialize({"rv-unit", "int-unit", "ban-unit"}, autoCaching);
        Watch(*provider_);
        return *provider_;
    }
    // Started and past the SDK's start-up, with the first loads answered.
    MoPubProvider& Ready(bool autoCaching = true) {
        Make(true, autoCaching);
        // The two delays add up because the first loads go out only when start-up is over.
        Run(settings_.initDelay + settings_.latency + 0.2);
        raised_.clear();
        return *provider_;
    }
    engine::SimulatedAdUnitNetwork& Sdk() { return AdNet::adUnitNetwork(); }
    static int Pref(const char* key) { return engine::PlayerPrefs::GetInt(key, 0); }

    // Refers to the component made by the latest Make and is null before that.
    MoPubProvider* provider_ = nullptr;
};

TEST_F(MoPubProviderTest, EverythingIsInertUntilTheSdkReportsItself) {
    MoPubProvider& p = Make();
    EXPECT_FALSE(p.IsInterstitialReady("Main"));
    EXPECT_FALSE(p.IsVideoAvailable("Main"));
    p.ShowAdWithLocation("Main");
    p.ShowVideo("Main");
    p.ShowBanner();
    p.HideBanner();
    p.StartCachingInterstitial();
    Run(0.5);
    EXPECT_TRUE(raised_.empty()) << "a show before start-up raises nothing";
    // The counters only go up, so a sum of zero means that none of the three formats was
    // requested.
    EXPECT_EQ(Sdk().interstitialRequests() + Sdk().rewardedRequests() + Sdk().bannerRequests(), 0);
    // A flag left set here would claim a show or a load that never began, and later calls would
    // act on it.
    EXPECT_FALSE(p.isAdShow || p.isVideoShowed || p.bannerShowed || p.isBannerCaching ||
                 p.whileCachingInterstitial || p.whileVideoCaching);
    EXPECT_EQ(p.lastRewardedPlacement, "");
}

TEST_F(MoPubProviderTest, StartsUpInTheOrderTheNetworkExpects) {
    Make();
    // No frame has run yet, so both lines are written inside Initialize, before the SDK reports
    // that it has started.
    EXPECT_EQ(LogLinesWith("Init MoPub"), (std::vector<std::string>{"START Init MoPub", "END Init MoPub"}));
    ASSERT_NE(provider_->impressionTracker.get(), nullptr);
    EXPECT_EQ(provider_->impressionTracker->gameObject().name(), "AdImpressionTracker");
    EXPECT_EQ(provider_->impressionTracker->transform().parent(), &provider_->transform());
    EXPECT_EQ(startAdRevenue_, std::vector<std::string>{"MoPub"});
    // The plug-ins receive the units as banner, interstitial, rewarded, the reverse of the order
    // in which Initialize takes them.
    EXPECT_EQ(Sdk().pluginUnits(), (std::vector<std::string>{"ban-unit", "int-unit", "rv-unit"}));
    EXPECT_EQ(Sdk().configuration().adUnitId, "rv-unit");

    Run(settings_.initDelay + kFrame);
    // The rewarded video is asked for in the initialised callback, the interstitial at the end
    // of that frame.
    EXPECT_EQ(Sdk().rewardedRequests(), 1);
    EXPECT_EQ(Sdk().interstitialRequests(), 1);
    ASSERT_EQ(Count("InterstitialRequest"), 1);
}

TEST_F(MoPubProviderTest, WithoutAutomaticCachingTheFirstInterstitialWaitsForTheFacade) {
    // Turning automatic caching off holds back the interstitial alone; the rewarded video is still
    // requested at start-up.
    MoPubProvider& p = Ready(false);
    EXPECT_EQ(Sdk().interstitialRequests(), 0);
    EXPECT_EQ(Sdk().rewardedRequests(), 1);
    // The readiness check answers false and starts the first load as a side effect.
    EXPECT_FALSE(p.IsInterstitialReady("Main"));
    EXPECT_EQ(Sdk().interstitialRequests(), 1);
}

TEST_F(MoPubProviderTest, ConsentDecidesTheDeclarationAndThePartnerConsent) {
    for (bool consent : {true, false}) {
        Make(consent);
        EXPECT_EQ(AdNet::socialAdSettings().declarations().size(), consent ? 1u : 0u);
        Run(settings_.initDelay + kFrame);
        EXPECT_EQ(Sdk().canCollectPersonalInfo(), consent);
        // Withdrawing consent adds no declaration, while granting it adds one each time. Starting
        // with consent the count goes 1, 1, 2; starting without it, 0, 0, 1.
        provider_->ChangeConsent(false);
        EXPECT_EQ(AdNet::socialAdSettings().declarations().size(), consent ? 1u : 0u);
        provider_->ChangeConsent(true);
        // Has to be an ASSERT, since back() on an empty list is undefined.
        ASSERT_EQ(AdNet::socialAdSettings().declarations().size(), consent ? 2u : 1u);
        const auto& d = AdNet::socialAdSettings().declarations().back();
        EXPECT_TRUE(d.options.empty());
        EXPECT_EQ(d.country, 0);
        EXPECT_EQ(d.state, 0);
    }
}

TEST_F(MoPubProviderTest, AFailingDeclarationIsLoggedAndStartUpGoesOn) {
    InstallNetworks();
    // Makes a single call fail, so the first declaration returns false and leaves a log line, and
    // the second one succeeds.
    AdNet::socialAdSettings().FailNextCall();
    EXPECT_FALSE(sdk::SetFacebookCCPA());
    EXPECT_EQ(LogLinesWith("SetFacebookCCPA :: the data-processing declaration failed").size(), 1u);
    EXPECT_TRUE(sdk::SetFacebookCCPA());
}

// The interstitial's retries are part of the shared contract; rewarded requests raise no event,
// so theirs are counted at the network.
TEST_F(MoPubProviderTest, FailedRewardedLoadsAreRetriedAfterZeroTwoAndFourSecondsOfRealTime) {
    settings_.fillRate = 0;
    Make(true, false);
    std::vector<double> requests;
    int seen = 0;
    // Fourteen seconds of frames. Polling the counter once a frame gives each request's time to
    // within a frame.
    for (int i = 0; i < 60 * 14; ++i) {
        Frame();
        if (Sdk().rewardedRequests() != seen) {
            seen = Sdk().rewardedRequests();
            requests.push_back(engine::Time::unscaledTime());
        }
    }
    ASSERT_GE(requests.size(), 4u);
    // Each request answers after the latency; the retry waits 2 × failures before the next.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(requests[i] - requests[i - 1], settings_.latency + 2.0 * static_cast<double>(i - 1),
                    2 * kFrame)
            << "retry " << i;
    // The counter matches the retries sent, not the failures answered: after four requests it
    // reads 3, even when the fourth has failed too and its wait is running.
    EXPECT_EQ(provider_->videoFailCount, static_cast<int>(requests.size()) - 1);
}

// The game checks readiness every frame while an offer is open; those checks must not start
// requests of their own during a retry wait, nor stack up retries.
TEST_F(MoPubProviderTest, ReadinessChecksDuringARetryWaitKeepTheWaitAndOneRetry) {
    for (bool rewarded : {false, true}) {
        settings_.fillRate = 0;
        MoPubProvider& p = Make(true, true);
        std::vector<double> requests;
        int seen = 0;
        for (int i = 0; i < 60 * 14; ++i) {
            Frame();
            if (rewarded)
                p.IsVideoAvailable("Main");
            else
                p.IsInterstitialReady("Main");
            // Read after both the frame and the readiness check, so a request started by the check
            // itself is noticed as well.
            int now = rewarded ? Sdk().rewardedRequests() : Sdk().interstitialRequests();
            // Adds one entry per request, even if several fall in one frame. Two stacked retries
            // would then give a gap of zero and fail the comparison below.
            for (; seen < now; ++seen) requests.push_back(engine::Time::unscaledTime());
        }
        ASSERT_GE(requests.size(), 4u);
        EXPECT_LE(requests.size(), 5u) << "0, 2, 4 and 6 s of waiting fit in 14 s, not more";
        for (std::size_t i = 1; i < requests.size(); ++i)
            EXPECT_NEAR(requests[i] - requests[i - 1], settings_.latency + 2.0 * static_cast<double>(i - 1),
                        2 * kFrame)
                << (rewarded ? "rewarded" : "interstitial") << " retry " << i;
        EXPECT_EQ(rewarded ? p.videoFailCount : p.interstitialFailCoint,
                  static_cast<int>(requests.size()) - 1);
        // The watches on this pass's provider go before the engine is reset, and the platform is
        // installed again for the provider of the next pass.
        watching_.clear();
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
    }
}

TEST_F(MoPubProviderTest, ASuccessfulLoadStartsTheRetryWaitsAgainFromZero) {
    settings_.fillRate = 0;
    MoPubProvider& p = Make();
    // Stops as soon as two retries have been counted; the twenty seconds only keep a broken
    // provider from looping for ever.
    for (int i = 0; i < 60 * 20 && p.interstitialFailCoint < 2; ++i) Frame();
    ASSERT_EQ(p.interstitialFailCoint, 2);
    Sdk().SetFillRate(1);
    for (int i = 0; i < 60 * 20 && !Sdk().IsInterstitialReady("int-unit"); ++i) Frame();
    ASSERT_TRUE(p.IsInterstitialReady("Main"));
    EXPECT_EQ(p.interstitialFailCoint, 0);
    // Loads must fail again from here, so that the request after the close leads to a retry.
    Sdk().SetFillRate(0);
    p.ShowAdWithLocation("Main");
    raised_.clear();
    // Long enough for the ad, the request after its close, the failure and an immediate retry. Had
    // the count stayed at 2, the retry would wait four seconds and miss this window.
    Run(settings_.interstitialSeconds + 0.2 + settings_.latency + 0.1);
    auto requests = Named("InterstitialRequest");
    ASSERT_EQ(requests.size(), 2u) << "the request after the close, and its retry";
    EXPECT_NEAR(requests[1].time - requests[0].time, settings_.latency, 2 * kFrame);
}

TEST_F(MoPubProviderTest, ReadinessChecksDuringARequestStartNoSecondOne) {
    // Without automatic caching no interstitial is loaded or in flight, so the first check in the
    // loop starts the load and the other four find it running.
    MoPubProvider& p = Ready(false);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(p.IsInterstitialReady("Main"));
        Frame();
    }
    EXPECT_EQ(Count("InterstitialRequest"), 1);
    EXPECT_EQ(Sdk().interstitialRequests(), 1);
}

TEST_F(MoPubProviderTest, ADismissalWithNothingOnScreenCountsAsALoadFailureWithoutRetry) {
    MoPubProvider& p = Ready();
    // Sent by hand while no ad is showing, which a normal show and close does not produce.
    Sdk().InterstitialDismissed.Invoke("int-unit");
    EXPECT_EQ(Count("InterstitialCacheFail"), 1);
    // The first retry after an ordinary failed load has no wait, so five seconds would be ample
    // for one to appear.
    Run(5);
    EXPECT_EQ(Count("InterstitialRequest"), 0);
    EXPECT_FALSE(p.whileCachingInterstitial);
}

TEST_F(MoPubProviderTest, AFailureWhileShowingIsAnAdFailFollowedByAnImmediateRequest) {
    MoPubProvider& p = Ready();
    p.ShowAdWithLocation("Main");
    ASSERT_TRUE(p.isAdShow);
    // No frame runs between this call and the check, so both events must be raised inside it. The
    // exact sequence also rules out InterstitialCacheFail: with an ad on screen the failure
    // belongs to the show, not to a load.
    Sdk().InterstitialFailed.Invoke("int-unit", "broken");
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"AdFail", "InterstitialRequest"}));
    EXPECT_FALSE(p.isAdShow);
}

TEST_F(MoPubProviderTest, ARewardArrivingHalfASecondAfterTheCloseStillCounts) {
    // Keeps the simulated viewer from acting, so the test alone decides when the video closes and
    // when the reward comes.
    settings_.autoViewer = false;
    MoPubProvider& p = Ready();
    p.ShowVideo("Shop");
    Run(2);
    ASSERT_TRUE(AdNet::screen().Close()) << "the player closes the video early";
    // The outcome is settled one second after the close, so a reward at half a second is still in
    // time. The run after it passes that point.
    Run(0.5);
    Sdk().RewardedVideoReceivedReward.Invoke("rv-unit", "reward", 1.0f);
    Run(1.5);
    EXPECT_EQ(Count("VideoSuccess"), 1);
    EXPECT_EQ(Count("VideoCanceled"), 0);
}

TEST_F(MoPubProviderTest, TheNextVideoIsRequestedRightAfterACloseBeforeTheOutcome) {
    MoPubProvider& p = Ready();
    p.ShowVideo("Shop");
    // A negative value means that no request has been seen yet; the loop keeps the time of the
    // first one.
    double requestedAt = -1;
    int before = Sdk().rewardedRequests();
    for (int i = 0; i < 60 * 13 && Count("VideoSuccess") == 0; ++i) {
        Frame();
        if (requestedAt < 0 && Sdk().rewardedRequests() > before) requestedAt = engine::Time::unscaledTime();
    }
    ASSERT_GT(requestedAt, 0);
    ASSERT_EQ(Count("VideoSuccess"), 1);
    // Success comes about one second after the close. A request at least 0.9 s earlier must
    // therefore have gone out near the close, not with the outcome.
    EXPECT_LT(requestedAt, Named("VideoSuccess")[0].time - 0.9);
}

TEST_F(MoPubProviderTest, ShowingWithNothingLoadedFailsAtTheEndOfTheFrameWithThatPlacement) {
    settings_.rewarded = engine::RewardedOutcome::Unavailable;
    MoPubProvider& p = Ready();
    p.ShowVideo("Shop");
    EXPECT_EQ(Count("VideoFail:Shop"), 0) << "not inside the call";
    Frame();
    ASSERT_EQ(Count("VideoFail:Shop"), 1);
    // Frame() advanced exactly one frame, so equal numbers place the event in the frame that has
    // just ended.
    EXPECT_EQ(Named("VideoFail:Shop")[0].frame, engine::Time::frameCount());
    EXPECT_EQ(Pref(MoPubProvider::kShowedVideoKey), 0);
    EXPECT_FALSE(p.IsVideoShowed());
}

TEST_F(MoPubProviderTest, AFailedBannerIsReportedAndAskedForAgainOnlyByTheNextShow) {
    settings_.fillRate = 0;
    MoPubProvider& p = Ready(false);
    p.ShowBanner();
    Run(settings_.latency + 0.1);
    EXPECT_EQ(Count("BannerNotShown"), 1);
    // Both flags must be clear: one left set would stand for a load or a banner that does not
    // exist.
    EXPECT_FALSE(p.isBannerCaching || p.isBannerCached);
    // Unlike the other two formats, a failed banner is not retried on a timer, so the count has to
    // stay at one until the game asks again.
    Run(5);
    EXPECT_EQ(Sdk().bannerRequests(), 1);
    p.ShowBanner();
    EXPECT_EQ(Sdk().bannerRequests(), 2);
}

}  // namespace
