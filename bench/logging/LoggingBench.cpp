// Cost per call of the framework logger through its facade: a message suppressed by a
// category rule (the common case in release builds, target under 100 ns with a builder) and
// one displayed to an output that discards it. The snapshot benchmarks compare the ways of
// reading the shared entry list that a log call could use.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "logging/CallSite.h"
#include "logging/Log.h"
#include "logging/OutputType.h"

namespace {

using namespace Talvik::FilteredLogger;

class NullOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t, Severity, const engine::Object*) override {
        benchmark::DoNotOptimize(message.data());
    }
    void Log(std::string_view message, std::uint32_t, Severity) override { benchmark::DoNotOptimize(message.data()); }
};

class BenchConfig final : public ILoggerOutputConfig {
public:
    std::vector<Config::CategoryConfig> categories{
        {"Bench", Severity::All},
        {"Bench.Hot", Severity::Error},    // infos from Bench.Hot are suppressed
        {"Bench.Shown", Severity::All},
        {"Talvik", Severity::Warning | Severity::Error},
    };
    const std::vector<Config::CategoryConfig>* Categories() const override { return &categories; }
    Severity TypeFilter() const override { return kDefaultSeverityFilter; }
    const OutputType& OutputProviderType() const override {
        static const OutputType type{"Bench.NullOutput", [] { return std::make_shared<NullOutput>(); }};
        return type;
    }
    bool DisableBuiltInOutput() const override { return true; }
};

// The facade's logger with the benchmark's configuration in place of the engine log.
void SetUpFacade() {
    static const bool done = [] {
        Talvik::Log::AddConfig(std::make_shared<BenchConfig>());
        Talvik::Log::SetAutogenerateCategories(true);
        return true;
    }();
    (void)done;
}

}  // namespace

namespace Bench::Hot {

void SuppressedByCategoryWithBuilder(benchmark::State& state) {
    SetUpFacade();
    int built = 0;
    for (auto _ : state)
        Talvik::Log::Info([&] {
            ++built;
            return std::string("never built");
        });
    if (built != 0) state.SkipWithError("a suppressed message was built");
}

void SuppressedByCategoryPlain(benchmark::State& state) {
    SetUpFacade();
    for (auto _ : state) Talvik::Log::Info("suppressed");
}

void SuppressedByCategoryFormat(benchmark::State& state) {
    SetUpFacade();
    int a = 1;
    double b = 2.5;
    for (auto _ : state) Talvik::Log::InfoFormat("{0} and {1}", a, b);
}

void CanDisplayLogCheck(benchmark::State& state) {
    SetUpFacade();
    for (auto _ : state) benchmark::DoNotOptimize(Talvik::Log::CanDisplayLog(Severity::Info));
}

}  // namespace Bench::Hot

namespace Bench::Shown {

void DisplayedPlainToNullOutput(benchmark::State& state) {
    SetUpFacade();
    for (auto _ : state) Talvik::Log::Info("displayed");
}

void DisplayedBuilderToNullOutput(benchmark::State& state) {
    SetUpFacade();
    for (auto _ : state) Talvik::Log::Info([] { return std::string("built and displayed"); });
}

void DisplayedFormatToNullOutput(benchmark::State& state) {
    SetUpFacade();
    int a = 1;
    double b = 2.5;
    for (auto _ : state) Talvik::Log::InfoFormat("{0} and {1}", a, b);
}

}  // namespace Bench::Shown

namespace {

// What the per-site cache saves: working out a caller's name from its signature.
void CallerNameFromSignature(benchmark::State& state) {
    const char* signature = "bool Talvik::Assets::Cache<T>::IsCachedVersionUpToDate(const std::string&) const [with T = int]";
    for (auto _ : state) benchmark::DoNotOptimize(QualifiedNameFromSignature(signature));
}

struct Snapshot {
    std::vector<int> entries{1, 2, 3};
};

void SnapshotAtomicSharedPtr(benchmark::State& state) {
    static std::atomic<std::shared_ptr<const Snapshot>> slot{std::make_shared<const Snapshot>()};
    for (auto _ : state) {
        auto s = slot.load(std::memory_order_acquire);
        benchmark::DoNotOptimize(s->entries.data());
    }
}

void SnapshotMutexGuardedCopy(benchmark::State& state) {
    static std::mutex mutex;
    static std::shared_ptr<const Snapshot> slot = std::make_shared<const Snapshot>();
    for (auto _ : state) {
        std::shared_ptr<const Snapshot> s;
        {
            std::lock_guard lock(mutex);
            s = slot;
        }
        benchmark::DoNotOptimize(s->entries.data());
    }
}

}  // namespace

BENCHMARK(Bench::Hot::SuppressedByCategoryWithBuilder)->ThreadRange(1, 4);
BENCHMARK(Bench::Hot::SuppressedByCategoryPlain);
BENCHMARK(Bench::Hot::SuppressedByCategoryFormat);
BENCHMARK(Bench::Hot::CanDisplayLogCheck);
BENCHMARK(Bench::Shown::DisplayedPlainToNullOutput)->ThreadRange(1, 4);
BENCHMARK(Bench::Shown::DisplayedBuilderToNullOutput);
BENCHMARK(Bench::Shown::DisplayedFormatToNullOutput);
BENCHMARK(CallerNameFromSignature);
BENCHMARK(SnapshotAtomicSharedPtr)->ThreadRange(1, 4);
BENCHMARK(SnapshotMutexGuardedCopy)->ThreadRange(1, 4);

BENCHMARK_MAIN();
