/*
 * Builds a fresh engine around each test, with a host, a preference store and log capture owned by
 * the fixture, and takes them out again afterwards. A test installs the simulated networks, passes
 * its provider to Watch and then steps frames by hand. The event handlers append to one list in
 * the order raised, and the query methods read that list without changing it.
 */
#include "ProviderFixture.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/http/HttpClient.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace testing_support {

// Uses find rather than operator[], so asking for an unknown key returns an empty string and adds
// no entry to the map.
std::string ProviderHost::GetLocalParameter(const std::string& key) {
    auto it = parameters.find(key);
    return it == parameters.end() ? std::string() : it->second;
}

void ProviderFixture::SetUp() {
    engine::Log::SetStderrEnabled(false);
    // Registered before the reset, so that lines logged from there on are kept. The lambda holds
    // this, which is why TearDown has to remove it by its id.
    listener_ =
        engine::Log::AddListener([this](const engine::LogMessage& m) { logLines_.push_back(m.text); });
    engine::Engine::Get().Reset();
    engine::InstallPlatform();
    engine::PlayerPrefs::SetStore(&store_);
    sdk::SdkHost::Set(&host_);
    // Nothing listens there: the trackers' posts fail at once and wait.
    sdk::AdImpressionTracker::SetServerBaseUrl("http://127.0.0.1:9");
    // Starting values only: a test that needs others changes settings_ before it calls
    // InstallNetworks, which hands them over.
    settings_.initDelay = 1.0;
    settings_.latency = 0.5;
    settings_.expirySeconds = 0;
    settings_.rewardedSeconds = 10;
    settings_.interstitialSeconds = 5;
}

void ProviderFixture::TearDown() {
    // Handlers go first, so nothing raised during the reset reaches raised_. The store, host and
    // listener must be detached here because they point into this fixture, which gtest destroys
    // after each test.
    watching_.clear();
    engine::Engine::Get().Reset();
    engine::HttpClient::Shared().CancelAll();
    engine::PlayerPrefs::SetStore(nullptr);
    sdk::SdkHost::Set(nullptr);
    sdk::AdImpressionTracker::SetServerBaseUrl(sdk::AdImpressionTracker::kDefaultServer);
    engine::Log::RemoveListener(listener_);
    engine::Log::SetStderrEnabled(true);
}

void ProviderFixture::InstallNetworks() {
    engine::AdNet::Install(settings_);
    auto attribution = std::make_shared<engine::NativeClass>(engine::native::kAttributionClass);
    attribution->Static("getAppsFlyerId", {},
                        [](const engine::NativeCall&) { return engine::NativeValue{std::string("af-1")}; });
    // Keeps the string argument of each call, in call order, for tests to compare.
    attribution->Static("startAdRevenue", {engine::NativeType::String}, [this](const engine::NativeCall& c) {
        startAdRevenue_.push_back(c.String(0));
        return engine::NativeValue{};
    });
    engine::Platform::simulatedBridge().Register(attribution);
}

void ProviderFixture::Watch(sdk::IAdsProvider& p) {
    // Captures only this, and the handlers below copy it, so they stay usable after Watch returns.
    // The two helpers capture by reference and are used only inside this call.
    auto note = [this](std::string what) {
        raised_.push_back({std::move(what), engine::Time::unscaledTime(), engine::Time::frameCount()});
    };
    auto plain = [&](engine::Event<>& e, const char* name) {
        watching_.emplace_back(e.Subscribe([note, name] { note(name); }));
    };
    auto text = [&](engine::Event<std::string>& e, const char* name) {
        watching_.emplace_back(
            e.Subscribe([note, name](const std::string& s) { note(std::string(name) + ":" + s); }));
    };
    plain(p.AdFailEvent(), "AdFail");
    plain(p.EndOfAdEvent(), "EndOfAd");
    plain(p.InterstitialCachedSuccessfulEvent(), "InterstitialCached");
    plain(p.InterstitialCachedFailEvent(), "InterstitialCacheFail");
    text(p.InterstitialDisplayEvent(), "InterstitialDisplay");
    plain(p.InterstitialClickedEvent(), "InterstitialClicked");
    plain(p.GetInterstitialRequestEvent(), "InterstitialRequest");
    plain(p.VideoCachedSuccessfulEvent(), "VideoCached");
    plain(p.VideoCachedFailEvent(), "VideoCacheFail");
    text(p.VideoDisplayEvent(), "VideoDisplay");
    plain(p.VideoSuccessEvent(), "VideoSuccess");
    text(p.VideoFailEvent(), "VideoFail");
    plain(p.VideoCaneceledEvent(), "VideoCanceled");
    plain(p.VideoClickEvent(), "VideoClick");
    plain(p.GetVideoRequestEvent(), "VideoRequest");
    plain(p.BannerShowEvent(), "BannerShow");
    plain(p.BannerHideEvent(), "BannerHide");
    plain(p.BannerIsNotShownEvent(), "BannerNotShown");
    text(p.ClickOnBannerEvent(), "BannerClick");
}

void ProviderFixture::Frame(double dt) {
    engine::Engine::Get().Tick(dt);
}

void ProviderFixture::Run(double seconds) {
    // Steps of 1/60 add up with rounding, so sixty of them may end a hair below one second. The
    // small margin keeps Run(1) from adding a 61st frame.
    double end = engine::Time::unscaledTime() + seconds - 1e-9;
    while (engine::Time::unscaledTime() < end) Frame();
}

std::vector<Raised> ProviderFixture::Named(const std::string& what) const {
    std::vector<Raised> out;
    for (const auto& r : raised_)
        if (r.what == what) out.push_back(r);
    return out;
}

std::vector<std::string> ProviderFixture::Sequence() const {
    std::vector<std::string> out;
    for (const auto& r : raised_) out.push_back(r.what);
    return out;
}

// Returns raised_.size() when nothing matches, so compare before indexing. To find the next match,
// pass the last index plus one.
std::size_t ProviderFixture::IndexOf(const std::string& what, std::size_t from) const {
    for (std::size_t i = from; i < raised_.size(); ++i)
        if (raised_[i].what == what) return i;
    return raised_.size();
}

std::vector<std::string> ProviderFixture::LogLinesWith(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& l : logLines_)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace testing_support
