/*
 * Runs a game and a revenue server in one process, so that tests can follow a record from the
 * tracker over loopback HTTP into the server's record store. The server starts before the game,
 * which needs its address, and is freed after the game has stopped. Tests step the engine
 * themselves: Frame gives it game time, and Settle lets answers in with ticks of no time. The
 * preference store is lent to the game as a plain pointer, so StopGame has to run before a store
 * is freed.
 */
#include "TrackerFixture.h"

#include <unistd.h>
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/http/HttpClient.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"

namespace testing_support {

std::string RecordingHost::GetLocalParameter(const std::string& key) {
    auto it = parameters.find(key);
    return it == parameters.end() ? std::string() : it->second;
}

// Both lookups read the same map, and a key that is not in it gives an empty string.
std::string RecordingHost::GetParameter(const std::string& key) {
    return GetLocalParameter(key);
}

void RecordingHost::LogEvent(const std::string& name, const sdk::AnalyticsParameters& p) {
    events.emplace_back(name, p);
}

void TrackerFixture::SetUp() {
    std::string error;
    ASSERT_TRUE(records_.Open(":memory:", error)) << error;
    server_ = std::make_unique<revenue::RevenueServer>(records_, faults_);
    server_->SetKeepAliveSeconds(0);  // a pooled client connection would hold Stop() up
    // Port 0 lets the system pick a free port, so BaseUrl is asked for only after Start.
    ASSERT_TRUE(server_->Start("127.0.0.1", 0, error)) << error;
    sdk::AdImpressionTracker::SetServerBaseUrl(server_->BaseUrl());
    memoryStore_ = std::make_unique<engine::MemoryPreferenceStore>();
    engine::Log::SetStderrEnabled(false);
    // Added before StartGame so that the lines of the start are kept too. The listener holds this,
    // so TearDown has to remove it.
    listener_ = engine::Log::AddListener([this](const engine::LogMessage& m) {
        log_.push_back({m.type, m.text, engine::Time::time()});
    });
    StartGame(memoryStore_.get());
}

void TrackerFixture::TearDown() {
    StopGame();
    engine::Log::RemoveListener(listener_);
    engine::Log::SetStderrEnabled(true);
    sdk::AdImpressionTracker::SetServerBaseUrl(sdk::AdImpressionTracker::kDefaultServer);
    server_.reset();
}

void TrackerFixture::StartGame(engine::IPreferenceStore* store) {
    engine::Engine::Get().Reset();
    engine::InstallPlatform();
    auto attribution = std::make_shared<engine::NativeClass>(engine::native::kAttributionClass);
    attribution->Static("getAppsFlyerId", {}, [](const engine::NativeCall&) {
        return engine::NativeValue{std::string("af-device-1")};
    });
    engine::Platform::simulatedBridge().Register(attribution);
    sdk::SdkHost::Set(&host_);
    engine::PlayerPrefs::SetStore(store);
    // Ends the preferences' frame in the engine's last phase, after the game's own work of that
    // frame; CopyAsKilled relies on the file holding whole frames.
    engine::Engine::Get().AddSystem(engine::Phase::FrameEnd, "preferences",
                                    [] { engine::PlayerPrefs::EndFrame(); });
}

// May run twice in a row: the restart fixture calls it before closing its store, and the base
// TearDown calls it again.
void TrackerFixture::StopGame() {
    engine::Engine::Get().Reset();
    engine::HttpClient::Shared().CancelAll();
    engine::PlayerPrefs::SetStore(nullptr);
    sdk::SdkHost::Set(nullptr);
}

sdk::AdImpressionTracker* TrackerFixture::MakeTracker() {
    auto* tracker =
        engine::GameObject::Create("AdImpressionTracker")->AddComponent<sdk::AdImpressionTracker>();
    tracker->Initialize();
    return tracker;
}

void TrackerFixture::Frame(double dt) {
    engine::Engine::Get().Tick(dt);
    Settle();
}

// Answers reach the game inside a tick, so waiting alone would not finish a request. After ten
// seconds it returns without an error, even with a request still in flight.
void TrackerFixture::Settle() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine::HttpClient::Shared().InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        engine::Engine::Get().Tick(0);
    }
}

// A record that was set aside no longer counts as pending, so true can also mean refused: the list
// test gets true with two records undelivered. The limit is checked between frames, and a frame
// may settle for ten seconds more, so a limit of 30 can take about 40.
bool TrackerFixture::DeliverAll(sdk::AdImpressionTracker& tracker, double wallSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (tracker.PendingCount() > 0 || tracker.impressionSending) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frame(0.05);
    }
    return true;
}

bool TrackerFixture::DeliverFrameByFrame(sdk::AdImpressionTracker& tracker, double dt, double wallSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (tracker.PendingCount() > 0 || tracker.impressionSending) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Engine::Get().Tick(dt);
        // Waits until an answer is queued for the main thread but does not run it; the next
        // Tick(dt) does, as in a game where answers arrive between frames.
        while (engine::HttpClient::Shared().InFlight() > 0 && engine::MainThread::PendingCount() == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void TrackerFixture::RunGame(double gameSeconds, double dt) {
    // The small margin absorbs rounding: 20 frames of 0.05 may add up to slightly less than 1, and
    // a 21st frame would then run.
    double end = engine::Time::time() + gameSeconds - 1e-9;
    while (engine::Time::time() < end) Frame(dt);
}

nlohmann::json TrackerFixture::Impression(const std::string& id, std::optional<double> revenue) {
    nlohmann::json j = {
        {"id", id}, {"adunit_format", "Rewarded"}, {"currency", "USD"}, {"network_name", "Test"}};
    // Without a revenue the key stays in the record with a JSON null.
    j["publisher_revenue"] = revenue ? nlohmann::json(*revenue) : nlohmann::json();
    return j;
}

void TrackerFixture::Track(sdk::AdImpressionTracker& tracker, const std::string& id,
                           const std::string& mediation, std::optional<double> revenue) {
    tracker.TrackImpression(Impression(id, revenue), mediation, revenue);
}

std::vector<nlohmann::json> TrackerFixture::Received() const {
    std::vector<nlohmann::json> out;
    for (const auto& r : records_.All()) {
        nlohmann::json j = nlohmann::json::parse(r.json);
        // Added here for the tests to check; it comes from the stored row's path, not from the
        // record's own text.
        j["_path"] = r.path;
        out.push_back(j);
    }
    return out;
}

std::vector<std::string> TrackerFixture::ReceivedIds() const {
    std::vector<std::string> ids;
    for (const auto& j : Received()) ids.push_back(j["id"].get<std::string>());
    return ids;
}

std::vector<LogLine> TrackerFixture::LinesContaining(const std::string& text) const {
    std::vector<LogLine> out;
    for (const auto& l : log_)
        if (l.text.find(text) != std::string::npos) out.push_back(l);
    return out;
}

void TrackerRestartFixture::SetUp() {
    TrackerFixture::SetUp();
    // The process id keeps test processes that run side by side out of each other's folder;
    // remove_all clears what an earlier process with the same id left behind.
    dir_ = std::filesystem::temp_directory_path() / ("mansion-tracker-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

void TrackerRestartFixture::TearDown() {
    StopGame();
    store_.reset();
    std::filesystem::remove_all(dir_);
    TrackerFixture::TearDown();
}

void TrackerRestartFixture::OpenStore(const std::filesystem::path& path) {
    // PlayerPrefs still points at the old store, so the game stops before that store is freed.
    StopGame();
    store_.reset();
    store_ = std::make_unique<engine::SqlitePreferenceStore>();
    ASSERT_TRUE(store_->Open(path.string()));
    StartGame(store_.get());
}

std::filesystem::path TrackerRestartFixture::CopyAsKilled() {
    namespace fs = std::filesystem;
    fs::path copy = dir_ / "killed.db";
    fs::copy_file(dir_ / "prefs.db", copy, fs::copy_options::overwrite_existing);
    // SQLite keeps committed pages in the -wal file until a checkpoint and finds that file by the
    // database's name, so it is copied under the new name; the database alone could lack the
    // latest frames.
    for (const char* suffix : {"-wal", "-redo"}) {
        const fs::path log = dir_ / (std::string("prefs.db") + suffix);
        if (fs::exists(log))
            fs::copy_file(log, dir_ / (std::string("killed.db") + suffix),
                          fs::copy_options::overwrite_existing);
    }
    return copy;
}

}  // namespace testing_support
