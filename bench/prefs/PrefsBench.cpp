// Preference writes as the game makes them: a handful of keys rewritten every frame, committed
// once at the end of the frame. The database lives under TMPDIR (or /tmp): point TMPDIR at the
// disk you care about, since commits and saves cost what its fsync costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

constexpr int kWritesPerFrame = 100;

class BenchStore {
public:
    BenchStore() {
        dir_ = std::filesystem::temp_directory_path() / ("mansion-prefs-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        ok_ = store_.Open((dir_ / "prefs.db").string());
        for (int i = 0; i < kWritesPerFrame; ++i) keys_.push_back("Upgradable_" + std::to_string(i));
        // Rewriting existing keys is the common case (money, timers, paid totals).
        for (const std::string& key : keys_) store_.SetInt(key, 0);
        store_.Save();
    }
    ~BenchStore() {
        store_.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }
    engine::SqlitePreferenceStore& Store() { return store_; }
    const std::string& Key(int i) const { return keys_[static_cast<std::size_t>(i % kWritesPerFrame)]; }

private:
    std::filesystem::path dir_;
    engine::SqlitePreferenceStore store_;
    std::vector<std::string> keys_;
    bool ok_ = false;
};

// One write inside the frame's open transaction; the commit every 100 writes is not timed.
template <typename Write>
void WriteInsideFrame(benchmark::State& state, Write write) {
    BenchStore bench;
    if (!bench.Ok()) return state.SkipWithError("cannot open the store");
    int i = 0;
    for (auto _ : state) {
        write(bench.Store(), bench.Key(i), i);
        if (++i % kWritesPerFrame == 0) {
            state.PauseTiming();
            bench.Store().EndFrame();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SetIntInsideFrame(benchmark::State& state) {
    WriteInsideFrame(
        state, [](engine::IPreferenceStore& store, const std::string& key, int i) { store.SetInt(key, i); });
}
BENCHMARK(BM_SetIntInsideFrame);

void BM_SetStringInsideFrame(benchmark::State& state) {
    const std::string value(64, 'p');  // about an impression list entry
    WriteInsideFrame(state, [&value](engine::IPreferenceStore& store, const std::string& key, int) {
        store.SetString(key, value);
    });
}
BENCHMARK(BM_SetStringInsideFrame);

// The end-of-frame commit of 100 writes; the writes themselves are not timed.
template <typename Finish>
void CommitFrame(benchmark::State& state, Finish finish) {
    BenchStore bench;
    if (!bench.Ok()) return state.SkipWithError("cannot open the store");
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kWritesPerFrame; ++i) bench.Store().SetInt(bench.Key(i), ++value);
        state.ResumeTiming();
        if (!finish(bench.Store())) return state.SkipWithError("commit failed");
    }
}

void BM_EndFrameCommit100Writes(benchmark::State& state) {
    CommitFrame(state, [](engine::IPreferenceStore& store) { return store.EndFrame(); });
}
BENCHMARK(BM_EndFrameCommit100Writes)->Unit(benchmark::kMicrosecond);

// For comparison: the durable save (commit, then a checkpoint with its fsyncs).
void BM_SaveAfter100Writes(benchmark::State& state) {
    CommitFrame(state, [](engine::IPreferenceStore& store) { return store.Save(); });
}
BENCHMARK(BM_SaveAfter100Writes)->Unit(benchmark::kMicrosecond);

// A read between frames: it takes the log's read lock for itself.
void BM_GetIntCommitted(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Ok()) return state.SkipWithError("cannot open the store");
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bench.Store().GetInt(bench.Key(i++), -1));
}
BENCHMARK(BM_GetIntCommitted);

// After the frame's first write the reads run inside its transaction and skip the log's
// read lock.
void BM_GetIntInsideFrame(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Ok()) return state.SkipWithError("cannot open the store");
    bench.Store().SetInt("OpensTheFrame", 1);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bench.Store().GetInt(bench.Key(i++), -1));
}
BENCHMARK(BM_GetIntInsideFrame);

// The frames of a bot run as they reach the store: one frame in eight changes a customer's
// place and the cash and commits them, one in eight saves a place that did not change and
// reads a price, the others only end. Folds come when the log has grown long enough.
void BM_BotFrame(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Ok()) return state.SkipWithError("cannot open the store");
    engine::IPreferenceStore& store = bench.Store();
    std::vector<std::string> customers;
    for (int i = 0; i < 20; ++i) customers.push_back("AI_" + std::to_string(i));
    std::int64_t frame = 0;
    for (auto _ : state) {
        const std::string& customer = customers[static_cast<std::size_t>(frame / 8 % 20)];
        if (frame % 8 == 0) {
            store.SetString(customer, std::to_string(frame) + ".25|-" + std::to_string(frame % 97));
            store.SetInt("Money", static_cast<std::int32_t>(frame));
        } else if (frame % 8 == 4) {
            store.SetString(customer, std::to_string(frame - 4) + ".25|-" + std::to_string((frame - 4) % 97));
            benchmark::DoNotOptimize(store.GetInt(bench.Key(static_cast<int>(frame)), -1));
        }
        if (!store.EndFrame()) return state.SkipWithError("commit failed");
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BotFrame);

}  // namespace

BENCHMARK_MAIN();
