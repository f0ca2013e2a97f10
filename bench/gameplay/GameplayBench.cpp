// The first level's costs: a scene start that replays every object fully paid (load to the
// first playable frame), and one frame of play while the autoplayer pays.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Autoplayer.h"
#include "HostSetup.h"
#include "OfferPolicy.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Templates.h"
#include "establishment/LevelProgress.h"
#include "establishment/Upgradable.h"
#include "game/GameManager.h"
#include "services/sdk/SimulatedSdk.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A fresh engine on `store`, ready to load the level.
void StartEngine(engine::IPreferenceStore& store) {
    engine::Engine::Get().Reset();
    sdk::ResetSdkClassState();
    engine::PlayerPrefs::SetStore(&store);
    host::InstallEngine(engine::PlatformSettings{});
    sdk::ConfigureSimulatedSdk(sdk::SimSdkSettings{});
}

bool LoadLevel() {
    std::string error;
    return engine::Engine::Get().LoadSceneNow("level", error);
}

bool Playable() {
    game::GameManager* m = game::GameManager::Instance.get();
    return m != nullptr && m->gameState;
}

bool Setup() {
    static bool done = false;
    if (done) return true;
    engine::Log::SetStderrEnabled(false);
    std::string error;
    if (!host::SetUpContent(MANSION_BENCH_CONTENT_DIR, error)) return false;
    host::RegisterAllTypes();
    done = true;
    return true;
}

// What of the level in play is still to buy (-1 before its layout is there).
int Incomplete() {
    for (auto* layout : engine::Engine::Get().FindObjectsOfType<game::LevelProgress>())
        return layout->CountIncomplete();
    return -1;
}

// The store after the autoplayer has bought out the first level.
engine::MemoryPreferenceStore& FullyPaid() {
    static engine::MemoryPreferenceStore store;
    static bool made = false;
    if (made) return store;
    made = true;
    store.SetInt("Money", 1'000'000);
    StartEngine(store);
    LoadLevel();
    sim::Autoplayer bot;
    sim::OfferPolicy offers(sim::OfferPolicy::Mode::Decline);  // as the runner's bot answers them
    // Until the level is bought out, before the bot presses "Next level" (or half an hour of
    // game time; the benchmark then reports what is left).
    for (int i = 0; i < 60 * 1800 && Incomplete() != 0; ++i) {
        const double now = engine::Time::unscaledTime() + kFrame;
        offers.BeforeFrame(now);
        bot.BeforeFrame(now, &offers);
        engine::Engine::Get().Tick(kFrame);
    }
    return store;
}

// Load to the first playable frame, with the level's templates and assets already read (a
// level reload) or read from disk first (the game's first start).
void SceneStartFullyPaid(benchmark::State& state, bool cold) {
    if (!Setup()) {
        state.SkipWithError("no content");
        return;
    }
    engine::MemoryPreferenceStore& store = FullyPaid();
    for (auto _ : state) {
        state.PauseTiming();
        StartEngine(store);
        if (cold) {
            engine::Templates::Clear();
            engine::AssetDatabase::Clear();
        }
        state.ResumeTiming();
        LoadLevel();
        engine::Engine::Get().Tick(kFrame);
        benchmark::DoNotOptimize(Playable());
    }
    if (!Playable()) state.SkipWithError("the level did not become playable");
    // The tiles restore over the next frames (timed by the establishment suite); they must all
    // come back bought.
    for (int i = 0; i < 600 && Incomplete() != 0; ++i) engine::Engine::Get().Tick(kFrame);
    if (Incomplete() != 0) state.SkipWithError("the restored level is not bought out");
    state.counters["upgradables"] =
        static_cast<double>(engine::Engine::Get().FindObjectsOfType<game::Upgradable>().size());
}

void BM_SceneStartFullyPaid(benchmark::State& state) {
    SceneStartFullyPaid(state, false);
}
void BM_SceneStartFullyPaidCold(benchmark::State& state) {
    SceneStartFullyPaid(state, true);
}

// A folder of the bench's own under TMPDIR (the disk the store's figures depend on), removed
// when the bench ends.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/gameplay-bench-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Frames of the bot's play on a fresh level with cash enough for everything; `payingOnly`
// times only the frames in which the avatar stands paying an object. `onDisk` plays on the
// game's SQLite store in a file, as a player does, instead of one in memory.
void PlayFrames(benchmark::State& state, bool payingOnly, bool onDisk = false) {
    if (!Setup()) {
        state.SkipWithError("no content");
        return;
    }
    ScratchFolder folder;
    if (onDisk && folder.path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::unique_ptr<engine::IPreferenceStore> store;
    engine::SqlitePreferenceStore* disk = nullptr;
    std::unique_ptr<sim::Autoplayer> bot;
    int framesLeft = 0;
    int games = 0;
    std::uint64_t commits = 0, logBytes = 0;
    auto restart = [&] {
        if (disk != nullptr) {
            commits += disk->Written().commits;
            logBytes += disk->Written().logBytes;
        }
        store.reset();
        disk = nullptr;
        if (onDisk) {
            auto file = std::make_unique<engine::SqlitePreferenceStore>();
            file->Open(folder.path() + "/prefs-" + std::to_string(games) + ".db");
            disk = file.get();
            store = std::move(file);
        } else {
            store = std::make_unique<engine::MemoryPreferenceStore>();
        }
        ++games;
        store->SetInt("Money", 1'000'000);
        store->EndFrame();
        StartEngine(*store);
        LoadLevel();
        bot = std::make_unique<sim::Autoplayer>();
        framesLeft = 60 * 30;  // the bot buys the level out in about 35 s
    };
    restart();
    std::int64_t paying = 0, frames = 0;
    for (auto _ : state) {
        for (;;) {
            if (framesLeft-- <= 0) restart();
            bool wasPaying = bot->IsPaying();
            auto begin = std::chrono::steady_clock::now();
            bot->BeforeFrame(engine::Time::unscaledTime() + kFrame);
            engine::Engine::Get().Tick(kFrame);
            auto end = std::chrono::steady_clock::now();
            ++frames;
            if (wasPaying) ++paying;
            if (!payingOnly || wasPaying) {
                state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
                break;
            }
        }
    }
    state.counters["paying_share"] =
        frames > 0 ? static_cast<double>(paying) / static_cast<double>(frames) : 0;
    if (disk != nullptr) {
        commits += disk->Written().commits;
        logBytes += disk->Written().logBytes;
        // Per game second of play (the level's setup frames included).
        double seconds = static_cast<double>(frames) * kFrame;
        state.counters["commits_per_s"] = static_cast<double>(commits) / seconds;
        state.counters["log_bytes_per_s"] = static_cast<double>(logBytes) / seconds;
    }
    engine::PlayerPrefs::SetStore(nullptr);
    bot.reset();
    engine::Engine::Get().Reset();
}

void BM_FramePaying(benchmark::State& state) {
    PlayFrames(state, true);
}
void BM_FrameOfBotPlay(benchmark::State& state) {
    PlayFrames(state, false);
}
void BM_FrameOfBotPlayOnDisk(benchmark::State& state) {
    PlayFrames(state, false, true);
}

}  // namespace

BENCHMARK(BM_SceneStartFullyPaid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStartFullyPaidCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePaying)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfBotPlay)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfBotPlayOnDisk)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
