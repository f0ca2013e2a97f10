/*
 * Gives each test a fresh engine, its own temporary folder and ads providers that record what they
 * are asked to do. A test first adjusts the local values or the simulator settings, then calls
 * Configure to write and install them, then creates its SDK objects and runs frames. The provider
 * raises display events by itself, while the end of an ad waits for the test to call the matching
 * method. Results are read back from the provider's lists or from the events file.
 */
#pragma once
// A small world for the SDK layer: a content folder with a local configuration of the test's
// choosing, the simulated native plugins writing to a temporary events file, memory
// preferences, and ads providers whose ads the test finishes by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Content.h"
#include "sdk/ads/AdsProviderEvents.h"
#include "services/sdk/SimulatedSdk.h"

namespace sdk_test {

namespace fs = std::filesystem;

// An ads provider whose ads the test drives: it is ready when told, opens an ad at once when
// shown, and the test then ends it (watched, skipped, closed, failed).
class ScriptedProvider : public engine::Component, public sdk::AdsProviderEvents {
    MANSION_COMPONENT(ScriptedProvider, engine::Component)
public:
    // The events, for the test to raise.
    using sdk::AdsProviderEvents::bannerShow;
    using sdk::AdsProviderEvents::videoCachedSuccessful;

    // Only records its arguments, for a test to inspect.
    void Initialize(const std::vector<std::string>& i, bool autoCaching) override {
        ids = i;
        autoInterstitialCaching = autoCaching;
        initialized = true;
    }
    void SetConsent(bool c) override { consent = c; }
    void StartCachingInterstitial() override {}
    bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
    // The ad is used up by showing it, so the next one needs interstitialReady set again. The
    // display event is raised within the call; the closing event waits for CloseInterstitial or
    // FailInterstitial.
    void ShowAdWithLocation(const std::string& placement) override {
        shown.push_back("interstitial:" + placement);
        interstitialReady = false;
        interstitialDisplay.Invoke(placement);
    }
    bool IsVideoAvailable(const std::string&) override { return videoReady; }
    bool IsVideoShowed() override { return videoOnScreen; }
    void ShowVideo(const std::string& placement) override {
        shown.push_back("rewarded:" + placement);
        // Both flags change before the event, so a handler that queries the provider already sees
        // the video on screen and no other one ready.
        videoReady = false;
        videoOnScreen = true;
        videoDisplay.Invoke(placement);
    }
    void ShowBanner() override { bannerCalls.push_back("show"); }
    void HideBanner() override { bannerCalls.push_back("hide"); }

    void CloseInterstitial() { endOfAd.Invoke(); }
    void FailInterstitial() { adFail.Invoke(); }
    // The flag is cleared before the event because a handler may open the next video at once;
    // clearing it afterwards would wipe that video's state. Nothing checks that a video is open,
    // so a test can also raise a stray outcome.
    void Watched() {
        videoOnScreen = false;
        videoSuccess.Invoke();
    }
    void Skipped() {
        videoOnScreen = false;
        videoCanceled.Invoke();
    }
    // Unlike the other two outcomes, a failure carries its placement.
    void VideoFailed(const std::string& placement) {
        videoOnScreen = false;
        videoFail.Invoke(placement);
    }

    std::vector<std::string> ids;
    bool autoInterstitialCaching = false;
    bool initialized = false;
    bool consent = false;
    bool interstitialReady = false;
    bool videoReady = false;
    bool videoOnScreen = false;
    // Interstitials and rewarded videos share this list in the order shown, told apart by prefix,
    // as in "rewarded:free_level".
    std::vector<std::string> shown;
    std::vector<std::string> bannerCalls;
};

// Registered under the provider names the facade chooses between.
class MoPubProvider : public ScriptedProvider {
    MANSION_COMPONENT(MoPubProvider, ScriptedProvider)
};
class IronSourceProvider : public ScriptedProvider {
    MANSION_COMPONENT(IronSourceProvider, ScriptedProvider)
};

// Writes a flat dictionary of strings in key order. Keys and values go in unescaped, so they must
// not contain XML special characters such as an ampersand.
inline std::string Plist(const std::map<std::string, std::string>& values) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : values) out += "  <key>" + k + "</key>\n  <string>" + v + "</string>\n";
    return out + "</dict>\n</plist>\n";
}

class SdkTest : public testing::Test {
protected:
    static constexpr const char* kDevKey = "attribution-dev-key-7f3a9";

    // The ads providers the facade finds by name: by default the scripted ones above.
    virtual void RegisterProviders() {
        // SetUp calls this after construction, so a derived fixture's override takes effect.
        engine::TypeRegistry::RegisterAll<MoPubProvider, IronSourceProvider>();
    }

    void SetUp() override {
        RegisterProviders();
        // The scene is emptied before the class state is cleared, so old objects are not left
        // running against reset statics.
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        engine::PlayerPrefs::SetStore(&prefs_);
        engine::Time::SetTimeScale(1);
        // The process id and test name keep tests that run in parallel out of each other's files;
        // the removal below clears what an interrupted run left behind.
        dir_ = fs::temp_directory_path() / ("mansion-sdk-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "content" / "Android");
        engine::Content::SetRoot(dir_ / "content");
        // These values stay in memory until Configure writes them, so a test can change or add
        // entries first.
        local_ = {{"appId", "com.example.mansion"}, {"AppsFlyer_appId", "com.example.mansion"},
                  {"AppsFlyer_devKey", kDevKey},    {"ads_mediation", "MP"},
                  {"MoPub_rewarded", "unit-rv"},    {"MoPub_interstitial", "unit-int"},
                  {"MoPub_banner", "unit-banner"},  {"IronSource_id", "is-app-key"},
                  {"Facebook_appId", "social-1"}};
        settings_.eventsFile = (dir_ / "events.jsonl").string();
        settings_.crashReportFile = (dir_ / "crash.jsonl").string();
        settings_.remoteConfigLatency = 0;
        settings_.attributionDelay = 0;
        settings_.pushTokenDelay = 0;
        settings_.consent = "granted";
    }
    void TearDown() override {
        // The engine is reset while the preference store is still attached. The store is detached
        // afterwards because prefs_ dies with the fixture and the global pointer would dangle.
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        engine::InstallPlatform();
        engine::PlayerPrefs::SetStore(nullptr);
        engine::Time::SetTimeScale(1);
        fs::remove_all(dir_);
    }

    // Writes the local configuration and the remote one (when given), then configures the SDK.
    void Configure(const std::string& remoteJson = {}) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the SDK is configured.
        std::ofstream(dir_ / "content" / "Android" / "AndroidConfiguration.plist", std::ios::trunc)
            << Plist(local_);
        // An empty argument writes no remote file and leaves the remote path in the settings as it
        // was.
        if (!remoteJson.empty()) {
            std::ofstream(dir_ / "remote.json", std::ios::trunc) << remoteJson;
            settings_.remoteConfig = (dir_ / "remote.json").string();
        }
        sdk::ConfigureSimulatedSdk(settings_);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Tick(1.0 / 60);
    }
    // Rounds to the nearest frame, so 61 seconds is 3660 frames and a difference of 29.9999
    // seconds still gives 1800. Zero or a negative time runs none.
    static void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

    // Reads the whole file again on each call, so it sees the events written so far. A missing
    // file gives an empty list, and a line that is not valid JSON throws.
    std::vector<nlohmann::json> EventLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(settings_.eventsFile);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // The names of the logEvent lines, in order.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (const auto& l : EventLines())
            if (l["method"] == "logEvent") out.push_back(l["event"]);
        return out;
    }
    // Each line needs a "method" key, because a lookup on a constant JSON object does not add a
    // missing one.
    int Count(const std::string& method) const {
        int n = 0;
        for (const auto& l : EventLines()) n += l["method"] == method ? 1 : 0;
        return n;
    }
    static engine::GameObject* Find(const char* name) { return engine::Engine::Get().Find(name); }

    // PlayerPrefs holds a pointer to this store from SetUp to TearDown.
    engine::MemoryPreferenceStore prefs_;
    fs::path dir_;
    std::map<std::string, std::string> local_;
    sdk::SimSdkSettings settings_;
};

}  // namespace sdk_test
