// Many threads log while the main thread keeps changing the configurations. Every message
// must reach the permanent configuration's output once, and exactly one of the built-in
// output and the toggled built-in-disabling configuration: a half-changed entry list would
// lose messages or deliver them twice.
#include <gtest/gtest.h>

#include <thread>

#include "LoggingTestSupport.h"

namespace Stress {
namespace {
struct Worker {
    static void Run(Talvik::FilteredLogger::Logger& logger, int messages) {
        using namespace Talvik::FilteredLogger;
        for (int i = 0; i < messages; ++i) {
            switch (i % 3) {
                case 0: logger.Log(LogArg("stress plain"), 0, Severity::Info, std::source_location::current()); break;
                case 1:
                    logger.Log([] { return std::string("stress built"); }, 0, Severity::Info,
                               std::source_location::current());
                    break;
                default: {
                    MessageArgs args{"stress {0}", LogArg(i), nullptr, nullptr, 1, {}};
                    logger.LogFormat(args, 0, Severity::Info, std::source_location::current());
                }
            }
        }
    }
};
}  // namespace
}  // namespace Stress

namespace logging_test {
namespace {

TEST(LoggerStress, ThreadsLoggingWhileConfigurationsChangeSeeWholeEntryLists) {
    constexpr int kThreads = 4;
    constexpr int kMessages = 20000;

    std::atomic<std::uint64_t> engineLines{0};
    engine::Log::SetStderrEnabled(false);
    auto listener = engine::Log::AddListener([&](const engine::LogMessage& m) {
        if (m.text.starts_with("stress")) ++engineLines;
    });

    Logger logger{std::vector<std::shared_ptr<ILoggerOutputConfigLoader>>{}};
    // Category rules that let the worker's infos through, so the call-site path runs too.
    auto permanent = MakeConfig({{"Stress", Severity::Error}, {"Stress.Worker.Run", Severity::Info}},
                                kDefaultSeverityFilter, false, CountingTypeA());
    // The toggled configuration's output class hands out one instance, so its count survives
    // the removals.
    auto toggledOutput = std::make_shared<CountingOutput>();
    const OutputType toggledType{"Tests.StressToggledOutput", [toggledOutput] { return toggledOutput; }};
    auto toggled = MakeConfig({{"Stress.Worker", Severity::All}}, kDefaultSeverityFilter, true, toggledType);
    auto extra = MakeConfig({{"Stress", Severity::None}}, kDefaultSeverityFilter, false, SpyTypeA());
    logger.AddConfig(permanent);
    auto permanentOutput = OutputOf<CountingOutput>(logger, permanent);

    std::atomic<int> running{kThreads};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            Stress::Worker::Run(logger, kMessages);
            --running;
        });

    int changes = 0;
    while (running.load() > 0) {
        logger.AddConfig(toggled);
        logger.AddConfig(extra);
        logger.ReplaceConfig(toggled, toggled);
        logger.RemoveConfig(extra);
        logger.RemoveConfig(toggled);
        changes += 5;
    }
    for (auto& w : workers) w.join();
    engine::Log::RemoveListener(listener);
    engine::Log::SetStderrEnabled(true);

    const std::uint64_t total = std::uint64_t{kThreads} * kMessages;
    EXPECT_GT(changes, 0);
    EXPECT_EQ(permanentOutput->count.load(), total);
    EXPECT_EQ(engineLines.load() + toggledOutput->count.load(), total);
    auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(entries->at(0)->config, permanent);
    EXPECT_EQ(entries->at(1), logger.BuiltInOutputConfiguration());
}

}  // namespace
}  // namespace logging_test
