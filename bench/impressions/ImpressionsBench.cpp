// The impression sender against a local revenue server over loopback HTTP. The last argument
// picks the preference store: 0 the in-memory store (the sender's own cost), 1 the game's SQLite
// database (TMPDIR chooses its disk).
//
// BM_DeliverBacklog          10,000 stored records delivered, each frame starting as soon as
//                            the previous request's answer is in: records per second, limited
//                            by one request in flight and one answer per frame
// BM_FrameCostWhileSending   frames in which an answer is waiting (any frame rate whose frame is
//                            longer than a loopback round trip, 60 fps included) against frames
//                            with an idle sender: what the loop adds to a frame
// BM_TrackWithBacklog/N      TrackImpression with N records pending (rewrite of the stored list
//                            and a durable save)
// BM_StartWithBacklog/N      Initialize reading N stored records
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FaultPlan.h"
#include "RecordStore.h"
#include "RevenueServer.h"
#include "engine/adnet/AdImpression.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using sdk::AdImpressionTracker;

constexpr double kFrame = 1.0 / 60;

// A record as the tracker stores it: the network's impression plus the tracker's fields.
std::string Record(int i) {
    engine::AdImpression imp;
    imp.appVersion = "0.1.0";
    imp.adUnitId = "b195f8dd8ded45fe847ad89ed1d016da";
    imp.adUnitName = "AdUnitNetwork Rewarded";
    imp.adUnitFormat = "Rewarded";
    imp.id = "1f0e0d0c0b0a0908-" + std::to_string(i);
    imp.publisherRevenue = 0.012345;
    imp.adGroupId = "group-2";
    imp.adGroupName = "SimulatedHouseNetwork Rewarded";
    imp.adGroupType = "network";
    imp.adGroupPriority = 2;
    imp.country = "US";
    imp.precision = "estimated";
    imp.networkName = "SimulatedHouseNetwork";
    imp.networkPlacementId = "SimulatedHouseNetwork-Rewarded";
    nlohmann::json j = nlohmann::json::parse(imp.ToJson());
    j["ad_mediation"] = "MoPub";
    j["app_id"] = "com.mansion.game";
    j["appsflyer_id"] = "1700000000000-1234567890123456789";
    j["server_version"] = "v1";
    j["event_timestamp"] = "1700000000";
    return j.dump();
}

std::string StoredList(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += Record(i);
    }
    return text + "]";
}

// The game: engine, platform, a preference database, and a revenue server on loopback.
class Game {
public:
    explicit Game(bool sqlite) {
        engine::Log::SetStderrEnabled(false);
        dir_ = fs::temp_directory_path() / ("mansion-impressions-bench-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string error;
        records_.Open((dir_ / "records.db").string(), error);
        server_ = std::make_unique<revenue::RevenueServer>(records_, faults_);
        server_->Start("127.0.0.1", 0, error);
        AdImpressionTracker::SetServerBaseUrl(server_->BaseUrl());

        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        auto attribution = std::make_shared<engine::NativeClass>(engine::native::kAttributionClass);
        attribution->Static("getAppsFlyerId", {},
                            [](const engine::NativeCall&) { return engine::NativeValue{std::string("af")}; });
        engine::Platform::simulatedBridge().Register(attribution);
        if (sqlite) {
            sqlite_.Open((dir_ / "prefs.db").string());
            engine::PlayerPrefs::SetStore(&sqlite_);
        } else {
            engine::PlayerPrefs::SetStore(&memory_);
        }
        engine::Engine::Get().AddSystem(engine::Phase::FrameEnd, "preferences",
                                        [] { engine::PlayerPrefs::EndFrame(); });
    }
    ~Game() {
        engine::Engine::Get().Reset();
        engine::HttpClient::Shared().CancelAll();
        engine::PlayerPrefs::SetStore(nullptr);
        sqlite_.Close();
        server_.reset();
        records_.Close();
        fs::remove_all(dir_);
        AdImpressionTracker::SetServerBaseUrl(AdImpressionTracker::kDefaultServer);
        engine::Log::SetStderrEnabled(true);
    }

    void Store(int count) {
        engine::PlayerPrefs::SetString(AdImpressionTracker::kListKey, StoredList(count));
        engine::PlayerPrefs::Save();
    }
    AdImpressionTracker* Tracker() {
        auto* t = engine::GameObject::Create("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
        t->Initialize();
        return t;
    }
    // Waits (outside the frame) until the answer to the request in flight has been posted.
    static void AwaitAnswer() {
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (engine::HttpClient::Shared().InFlight() > 0 && engine::MainThread::PendingCount() == 0 &&
               Clock::now() < deadline)
            std::this_thread::yield();
    }
    std::int64_t Received() const { return records_.Count(); }

private:
    fs::path dir_;
    revenue::RecordStore records_;
    revenue::FaultPlan faults_;
    std::unique_ptr<revenue::RevenueServer> server_;
    engine::SqlitePreferenceStore sqlite_;
    engine::MemoryPreferenceStore memory_;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_DeliverBacklog(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double records = 0, seconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game(state.range(1) != 0);
        game.Store(count);
        state.ResumeTiming();
        auto start = Clock::now();
        AdImpressionTracker* tracker = game.Tracker();
        while (tracker->PendingCount() > 0) {
            engine::Engine::Get().Tick(kFrame);
            ++frames;
            Game::AwaitAnswer();
        }
        seconds += Seconds(Clock::now() - start);
        records += static_cast<double>(game.Received());
    }
    state.counters["records_per_s"] = records / seconds;
    state.counters["frames_per_record"] = static_cast<double>(frames) / records;
}
BENCHMARK(BM_DeliverBacklog)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// CPU time of the calling thread: what the frame itself costs, without the time the loaded
// machine keeps it off a core.
double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct FrameTimes {
    std::vector<double> us;     // wall
    std::vector<double> cpuUs;  // thread CPU
    double Mean() const {
        double s = 0;
        for (double v : us) s += v;
        return us.empty() ? 0 : s / static_cast<double>(us.size());
    }
    static double MeanOf(const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0 : s / static_cast<double>(v.size());
    }
    double Quantile(double q) const { return QuantileOf(us, q); }
    static double QuantileOf(const std::vector<double>& v, double q) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty()
                   ? 0
                   : sorted[std::min(sorted.size() - 1,
                                     static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
    }
};

FrameTimes TimeFrames(int frames, bool awaitAnswers) {
    FrameTimes t;
    for (int i = 0; i < frames; ++i) {
        if (awaitAnswers) Game::AwaitAnswer();
        auto start = Clock::now();
        double cpu = ThreadCpuMicros();
        engine::Engine::Get().Tick(kFrame);
        t.cpuUs.push_back(ThreadCpuMicros() - cpu);
        t.us.push_back(Seconds(Clock::now() - start) * 1e6);
    }
    return t;
}

void BM_FrameCostWhileSending(benchmark::State& state) {
    const int frames = 3000;
    FrameTimes idle, sending;
    for (auto _ : state) {
        Game game(state.range(0) != 0);
        AdImpressionTracker* tracker = game.Tracker();  // nothing stored: the sender is idle
        idle = TimeFrames(frames, false);
        game.Store(10000);
        tracker->gameObject().SetActive(false);
        engine::GameObject* o = engine::GameObject::Create("Sender");
        auto* sender = o->AddComponent<AdImpressionTracker>();
        sender->Initialize();
        TimeFrames(60, true);  // past the start-up frame
        sending = TimeFrames(frames, true);
        state.counters["sent"] = static_cast<double>(game.Received());
    }
    state.counters["idle_frame_us"] = idle.Mean();
    state.counters["added_us_mean"] = sending.Mean() - idle.Mean();
    state.counters["added_us_p50"] = sending.Quantile(0.5) - idle.Quantile(0.5);
    state.counters["added_cpu_us_mean"] = FrameTimes::MeanOf(sending.cpuUs) - FrameTimes::MeanOf(idle.cpuUs);
    state.counters["added_cpu_us_p50"] =
        FrameTimes::QuantileOf(sending.cpuUs, 0.5) - FrameTimes::QuantileOf(idle.cpuUs, 0.5);
    state.counters["sending_us_p99"] = sending.Quantile(0.99);
    state.counters["sending_us_max"] = sending.Quantile(1.0);
}
BENCHMARK(BM_FrameCostWhileSending)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TrackWithBacklog(benchmark::State& state) {
    Game game(state.range(1) != 0);
    game.Store(static_cast<int>(state.range(0)));
    AdImpressionTracker* tracker = game.Tracker();
    tracker->gameObject().SetActive(false);  // hold the queue: only the tracking is timed
    nlohmann::json impression = nlohmann::json::parse(Record(0));
    for (auto _ : state) tracker->TrackImpression(impression, "MoPub", 0.01);
}
BENCHMARK(BM_TrackWithBacklog)
    ->ArgsProduct({{0, 1000, 10000}, {0, 1}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_StartWithBacklog(benchmark::State& state) {
    Game game(state.range(1) != 0);
    game.Store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        AdImpressionTracker* tracker = game.Tracker();
        state.PauseTiming();
        engine::Engine::Get().Destroy(&tracker->gameObject());
        engine::Engine::Get().Tick(0);
        engine::HttpClient::Shared().CancelAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithBacklog)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
