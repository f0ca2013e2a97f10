/*
 * Checks how the ads wrapper paces interstitials, answers rewarded-video requests, shows the
 * banner, keeps a single instance and reports exceptions. The tests configure the simulated SDK
 * first, then create the wrapper on a scene object and run a few frames so that the facade has an
 * ads provider. From there a test calls the wrapper, raises the outcome on the scripted provider,
 * and compares callbacks and recorded calls. Game time advances through the frames a test runs, so
 * intervals of a minute need no real waiting. Tests that loop over cases reset the engine and the
 * SDK class state for each one, so nothing carries over.
 */
#include "SdkTestSupport.h"

#include "engine/native/SimulatedCrashReporting.h"
#include "services/sdk/BannerMechanism.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/SDKWrapper.h"

namespace {

using namespace sdk_test;
using sdk::GKSDK;
using sdk::SDKWrapper;

class SDKWrapperTest : public SdkTest {
protected:
    // The wrapper on its scene object, the facade it starts, and the provider once ads are up.
    ScriptedProvider& Start(const std::string& remoteJson) {
        // The configuration has to be in place before the wrapper is created, because start-up
        // runs in the frames that follow.
        Configure(remoteJson);
        wrapper_ = engine::GameObject::Create("SDKWrapper")->AddComponent<SDKWrapper>();
        // SetUp puts the simulated latencies at 0, so ten frames are enough for the facade to
        // start and add its provider.
        Frames(10);
        GKSDK* g = GKSDK::instance.get();
        EXPECT_NE(g, nullptr);
        // The cast goes to the shared base class, so it works for whichever registered provider
        // the facade picked.
        auto* p = g != nullptr ? dynamic_cast<ScriptedProvider*>(g->adsProvider.get()) : nullptr;
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // One interstitial request: true when an interstitial was shown (the test closes it at
    // once), false when the pacing refused it (its close callback then ran at once).
    bool Request(ScriptedProvider& p) {
        // Showing an ad clears this flag, so it is set for each request; a refusal then comes from
        // the wrapper's rules and not from a missing ad.
        p.interstitialReady = true;
        std::size_t before = p.shown.size();
        int closed = 0;
        wrapper_->ShowInterstitial("free_level_interstitial", [&closed] { ++closed; });
        // The provider appends to its list inside the call, so a longer list means the ad opened
        // before ShowInterstitial returned.
        bool shown = p.shown.size() > before;
        EXPECT_EQ(closed, shown ? 0 : 1);
        if (shown) {
            p.CloseInterstitial();
            EXPECT_EQ(closed, 1) << "the close callback runs when the shown ad closes";
        }
        return shown;
    }
    // Set by Start. A test that resets the engine in its body calls Start again before using it.
    SDKWrapper* wrapper_ = nullptr;
};

// An empty string makes Configure write no remote file. The requests are 61 seconds apart, so the
// refusals cannot be put down to a short interval.
TEST_F(SDKWrapperTest, WithNothingFetchedNoInterstitialAndNoBannerIsShown) {
    ScriptedProvider& p = Start("");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Request(p));
        Seconds(61);
    }
    EXPECT_TRUE(p.bannerCalls.empty());
}

// Each case is one remote configuration and a timeline of requests. A shown ad is closed within
// Request, without running a frame, so its close time equals its request time.
TEST_F(SDKWrapperTest, ThePacingRulesDecideWhichRequestsShowAnInterstitial) {
    struct Step {
        double at;  // [seconds of game time after the first request]
        bool shown;
    };
    struct Case {
        const char* what;
        int popupCounter;
        std::vector<Step> steps;
    };
    // Remote values are all strings, numbers included. With firstAt left at 1, the rule for the
    // first placement holds nothing back.
    auto remote = [](int interval, int frequency, const char* dependency, int firstAt = 1) {
        return nlohmann::json{{"INTERSTITIALS_ACTIVE", "true"},
                              {"INTERSTITIAL_AD_TIME_INTERVAL", std::to_string(interval)},
                              {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", std::to_string(frequency)},
                              {"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", dependency},
                              {"SHOW_FIRST_INT_AT_PLACEMENT", std::to_string(firstAt)}}
            .dump();
    };
    // In the first OR case, the request at 0 passes on the time gate. The one at 20 is only 20
    // seconds after that close but is the third request, so the count is due; this needs the count
    // to run on through the ad shown at 0. The one at 81 is the fifth request, not due by count,
    // but comes 61 seconds after the close at 20.
    const std::vector<std::pair<Case, std::string>> cases{
        {{"the time gate counts from the close of the last one", 1,
          {{0, true}, {30, false}, {61, true}, {62, false}}},
         remote(60, 1, "AND")},
        {{"every third request with the gate open", 1,
          {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}, {5, true}}},
         remote(0, 3, "AND")},
        {{"OR: an elapsed gate or a due count", 1,
          {{0, true}, {10, false}, {20, true}, {30, false}, {81, true}}},
         remote(60, 3, "OR")},
        {{"the dependency is trimmed and upper-cased", 1, {{0, true}, {1, true}}}, remote(0, 1, "  and ")},
        {{"a mixed-case OR works", 1, {{0, true}, {10, false}, {20, true}}}, remote(60, 3, " Or")},
        {{"any other dependency disables interstitials", 1, {{0, false}, {61, false}, {200, false}}},
         remote(60, 1, "XOR")},
        {{"a frequency of 0 is always due", 1, {{0, true}, {1, true}, {2, true}}}, remote(0, 0, "AND")},
        {{"a negative frequency is always due", 1, {{0, true}, {1, true}}}, remote(0, -2, "AND")},
        {{"a new player gets the first one at the third request", 0,
          {{0, false}, {1, false}, {2, true}, {3, true}}},
         remote(0, 1, "AND", 3)},
        {{"a player who has seen an offer is not held back", 1, {{0, true}, {1, true}}},
         remote(0, 1, "AND", 3)},
        {{"review mode turns interstitials off", 1, {{0, false}, {100, false}}},
         nlohmann::json{{"INTERSTITIALS_ACTIVE", "true"}, {"REVIEW_MODE_ANDROID", " 1.1 "}}.dump()},
    };
    for (const auto& [c, json] : cases) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        prefs_.DeleteAll();
        // Stored after the preferences are wiped and before Start, so the wrapper finds it from
        // its first frame on.
        engine::PlayerPrefs::SetInt("PopupCounter", c.popupCounter);
        ScriptedProvider& p = Start(json);
        double start = engine::Time::time();
        for (const Step& s : c.steps) {
            // Steps hold offsets from the start, so only the remaining time is run: for steps at
            // 30 and 61 that is 30 seconds, then 31.
            Seconds(start + s.at - engine::Time::time());
            EXPECT_EQ(Request(p), s.shown) << c.what << ", request at " << s.at << " s";
        }
    }
}

TEST_F(SDKWrapperTest, AReadyRewardedVideoRestartsTheInterstitialPacingWhenConfigured) {
    struct Case {
        const char* what;
        bool reset;
        bool videoReady;
        bool shownAfterVideo;
    };
    // In the first case the last interstitial closed 62 seconds before the final request, but the
    // video ended only 1 second before it, so the 60-second gate is shut again.
    const std::vector<Case> cases{
        {"the reset pushes the next interstitial back a full interval", true, true, false},
        {"a video that is not ready changes nothing", true, false, true},
        {"without the switch nothing changes", false, true, true},
    };
    for (const Case& c : cases) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        engine::PlayerPrefs::SetInt("PopupCounter", 1);
        ScriptedProvider& p = Start(nlohmann::json{{"INTERSTITIALS_ACTIVE", "true"},
                                                   {"INTERSTITIAL_AD_TIME_INTERVAL", "60"},
                                                   {"RV_RESET_INT_QUE", c.reset ? "true" : "false"}}
                                        .dump());
        ASSERT_TRUE(Request(p)) << c.what;
        Seconds(61);
        p.videoReady = c.videoReady;
        wrapper_->ShowRewarded("free_level", {}, {}, {});
        // A video that was not ready never opened, so there is no outcome to raise for it.
        if (c.videoReady) p.Watched();
        Seconds(1);
        EXPECT_EQ(Request(p), c.shownAfterVideo) << c.what;
    }
    // The count restarts too: with a due count every second request, the video makes the next
    // request the first of a new pair.
    engine::Engine::Get().Reset();
    sdk::ResetSdkClassState();
    engine::InstallPlatform();
    engine::PlayerPrefs::SetInt("PopupCounter", 1);
    ScriptedProvider& p = Start(nlohmann::json{{"INTERSTITIALS_ACTIVE", "true"},
                                               {"INTERSTITIAL_AD_TIME_INTERVAL", "0"},
                                               {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "2"},
                                               {"RV_RESET_INT_QUE", "true"}}
                                    .dump());
    EXPECT_FALSE(Request(p));
    EXPECT_TRUE(Request(p));
    EXPECT_FALSE(Request(p));
    // Without the restart, the request after this video would be the second of its pair and would
    // show. The video makes it the first, so it is refused and the one after it shows.
    p.videoReady = true;
    wrapper_->ShowRewarded("free_level", {}, {}, {});
    p.Watched();
    EXPECT_FALSE(Request(p));
    EXPECT_TRUE(Request(p));
}

TEST_F(SDKWrapperTest, EachRewardedOutcomeRunsItsOwnCallbacksOnce) {
    struct Case {
        const char* outcome;
        std::function<void(ScriptedProvider&)> end;
        std::vector<std::string> expected;
    };
    // Each entry raises a different provider event, and only the matching callback of the three
    // may run.
    const std::vector<Case> cases{
        {"watched", [](ScriptedProvider& s) { s.Watched(); }, {"finished"}},
        {"skipped", [](ScriptedProvider& s) { s.Skipped(); }, {"skipped"}},
        {"failed", [](ScriptedProvider& s) { s.VideoFailed("free_level"); }, {"failed"}},
    };
    for (const Case& c : cases) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        ScriptedProvider& p = Start(R"({"K": "v"})");
        std::vector<std::string> ran;
        // Builds a callback that appends its label to ran, so the test sees both which callbacks
        // ran and how often.
        auto note = [&ran](const char* what) { return [&ran, what] { ran.emplace_back(what); }; };
        p.videoReady = true;
        wrapper_->ShowRewarded("free_level", note("finished"), note("skipped"), note("failed"));
        EXPECT_TRUE(ran.empty()) << c.outcome;
        c.end(p);
        EXPECT_EQ(ran, c.expected) << c.outcome;
        // The lists were emptied: the next outcome of any kind runs nothing of this request.
        p.Watched();
        p.Skipped();
        p.VideoFailed("free_level");
        EXPECT_EQ(ran, c.expected) << c.outcome;
    }
}

// The provider starts with no video ready, so the failure callback runs inside ShowRewarded,
// before any outcome is raised.
TEST_F(SDKWrapperTest, AVideoThatIsNotReadyFailsAtOnceAndLeavesTheListsAlone) {
    ScriptedProvider& p = Start(R"({"K": "v"})");
    std::vector<std::string> ran;
    wrapper_->ShowRewarded("free_level", [&] { ran.push_back("finished"); }, {}, [&] { ran.push_back("failed"); });
    EXPECT_EQ(ran, std::vector<std::string>{"failed"});
    EXPECT_TRUE(p.shown.empty());
    // A callback left in either list would run on the outcome of some later, unrelated video.
    EXPECT_TRUE(wrapper_->RewardedFinishedAction.Empty());
    EXPECT_TRUE(wrapper_->RewardedFailedAction.Empty());
}

TEST_F(SDKWrapperTest, RequestsThatOverlapAreAllAnsweredByTheNextOutcome) {
    ScriptedProvider& p = Start(R"({"K": "v"})");
    int first = 0, second = 0;
    p.videoReady = true;
    wrapper_->ShowRewarded("free_level", [&] { ++first; }, {}, {});
    // Opening the first video cleared the flag; without setting it again the second request would
    // fail at once instead of joining the first.
    p.videoReady = true;
    wrapper_->ShowRewarded("gold_bar_rewarded", [&] { ++second; }, {}, {});
    p.Watched();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// The inner request adds its callback while the outer outcome is still being delivered. That
// callback must neither run in the current round nor be lost when the lists are emptied, so it
// waits for the second Watched.
TEST_F(SDKWrapperTest, ACallbackThatAsksForTheNextVideoKeepsItsOwnCallbacks) {
    ScriptedProvider& p = Start(R"({"K": "v"})");
    int nextWatched = 0;
    p.videoReady = true;
    wrapper_->ShowRewarded("free_level", [&] {
        p.videoReady = true;
        wrapper_->ShowRewarded("gold_bar_rewarded", [&] { ++nextWatched; }, {}, {});
    }, {}, {});
    p.Watched();
    EXPECT_EQ(nextWatched, 0);
    EXPECT_EQ(p.shown.back(), "rewarded:gold_bar_rewarded");
    p.Watched();
    EXPECT_EQ(nextWatched, 1);
}

TEST_F(SDKWrapperTest, TheBannerIsShownOnceTheAdsAreUpWhenSwitchedOn) {
    for (bool active : {true, false}) {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        // Changed before Start, because Configure writes this map to the file the facade reads.
        local_["initialize_after_remote_config"] = "TRUE";
        ScriptedProvider& p = Start(nlohmann::json{{"BANNERS_ACTIVE", active ? "true" : "false"}}.dump());
        EXPECT_EQ(sdk::BannerMechanism::instance->bannerOnScreen, active) << active;
        // Only the last call counts, so with banners off a hide call is still accepted.
        EXPECT_EQ(!p.bannerCalls.empty() && p.bannerCalls.back() == "show", active) << active;
    }
}

TEST_F(SDKWrapperTest, ASecondWrapperRemovesItselfAndExceptionsReachCrashReportsOnce) {
    Start(R"({"K": "v"})");
    auto* second = engine::GameObject::Create("SDKWrapper2")->AddComponent<SDKWrapper>();
    // One frame gives the second wrapper the chance to notice the first and remove itself.
    Frames(1);
    EXPECT_EQ(SDKWrapper::Instance.get(), wrapper_);
    EXPECT_EQ(engine::Engine::Get().FindObjectsOfType<SDKWrapper>().size(), 1u);
    (void)second;
    engine::Log::Exception("NullReferenceException: boom", "at Foo.Bar()");
    std::ifstream in(settings_.crashReportFile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Two wrappers were created, yet one exception must give one report line; a second line would
    // mean it was forwarded twice.
    ASSERT_EQ(lines.size(), 1u);
    auto line = nlohmann::json::parse(lines[0]);
    // The report joins the message and the stack trace with a line break.
    EXPECT_EQ(line["message"], "NullReferenceException: boom\nat Foo.Bar()");
}

}  // namespace
