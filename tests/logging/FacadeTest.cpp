// The process-wide facade. These tests share its one logger, so each leaves it with no
// configuration of its own. Nothing here opens the framework configuration store, so the
// logger started with the built-in engine-log output only.
#include <gtest/gtest.h>

#include <source_location>

#include "LoggingTestSupport.h"
#include "logging/Log.h"

namespace Talvik::Assets {
namespace {
struct Cache {
    static void IsCachedVersionUpToDate() { Talvik::Log::Info("cache checked"); }
};
}  // namespace
}  // namespace Talvik::Assets

namespace Talvik::Localization {
namespace {
struct LocalizationService {
    static void Initialize() { Talvik::Log::Info("localization ready"); }
};
}  // namespace
}  // namespace Talvik::Localization

namespace logging_test {
namespace {

using TLog = Talvik::Log;

// Adds a configuration to the facade's logger for one test and turns category
// autogeneration on, restoring both afterwards.
class FacadeConfig {
public:
    explicit FacadeConfig(std::shared_ptr<TestConfig> c) : config(std::move(c)), autogenerate_(TLog::AutogenerateCategories()) {
        TLog::SetAutogenerateCategories(true);
        TLog::AddConfig(config);
    }
    ~FacadeConfig() {
        TLog::RemoveConfig(config);
        TLog::SetAutogenerateCategories(autogenerate_);
    }
    std::shared_ptr<SpyOutput> Spy() const { return OutputOf(*TLog::GetLogger(), config); }
    std::shared_ptr<TestConfig> config;

private:
    bool autogenerate_;
};

TEST(LogFacade, WithNoConfigurationWritesAWarningToTheEngineLogAndDisplaysEverything) {
    EngineLogCapture engineLog;
    TLog::Warning("x");
    auto lines = engineLog.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Warning);
    EXPECT_EQ(lines[0].text, "x");
    EXPECT_TRUE(TLog::CanDisplayLog(TLog::Severity::Info));
    EXPECT_TRUE(TLog::IsCreated());
}

TEST(LogFacade, FormatsNumberedPlaceholders) {
    EngineLogCapture engineLog;
    TLog::InfoFormat("{0}+{1}", 1, 2);
    TLog::ErrorFormat(2, "{0}{1}{2}{3}", "a", 'b', 3, 4.5);  // more than three: the parameter list
    EXPECT_EQ(engineLog.Texts(engine::LogType::Info), std::vector<std::string>{"1+2"});
    EXPECT_EQ(engineLog.Texts(engine::LogType::Error), std::vector<std::string>{"ab34.5"});
}

TEST(LogFacade, NeverCallsTheBuilderOfASuppressedMessage) {
    FacadeConfig scoped(MakeConfig({}, TLog::Severity::Error));
    int calls = 0;
    auto builder = [&] {
        ++calls;
        return std::string("expensive");
    };
    TLog::Info(builder);
    TLog::Warning(builder, 7);
    EXPECT_EQ(calls, 0);
    TLog::Error(builder);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scoped.Spy()->Texts(), std::vector<std::string>{"expensive"});
}

TEST(LogFacade, FilesEachMessageUnderTheFunctionThatLoggedIt) {
    FacadeConfig scoped(MakeConfig({{"Talvik", TLog::Severity::Error}, {"Talvik.Assets", TLog::Severity::All}}));
    Talvik::Assets::Cache::IsCachedVersionUpToDate();
    Talvik::Localization::LocalizationService::Initialize();
    EXPECT_EQ(scoped.Spy()->Texts(), std::vector<std::string>{"cache checked"});
}

TEST(LogFacade, ItsOwnFramesAreNeverTheCaller) {
    // Were the facade's frame counted, this call would be filed under "Talvik.Log".
    FacadeConfig scoped(MakeConfig({{"Talvik", TLog::Severity::None}}));
    TLog::Info("from a test");
    TLog::InfoFormat("from a {0}", "format");
    EXPECT_EQ(scoped.Spy()->Texts(), (std::vector<std::string>{"from a test", "from a format"}));
    EXPECT_TRUE(TLog::CanDisplayLog(scoped.config, TLog::Severity::Info));
}

TEST(LogFacade, ReadsALiteralZeroAfterTheMessageAsAPriorityAndAnObjectAsAContext) {
    FacadeConfig scoped(MakeConfig());
    engine::Object object;
    TLog::Info("p", 0);
    TLog::Warning("c", &object);
    TLog::ErrorFormat(4, &object, "{0}", 1);
    TLog::Info(42, 2u);
    TLog::InfoFormat("{{no arguments}}");  // none: an empty parameter list, so braces still unescape
    auto lines = scoped.Spy()->Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].text, "42");
    EXPECT_EQ(lines[3].priority, 2u);
    EXPECT_EQ(lines[4].text, "{no arguments}");
    EXPECT_FALSE(lines[0].withContext);
    EXPECT_TRUE(lines[1].withContext);
    EXPECT_EQ(lines[1].context, &object);
    EXPECT_EQ(lines[2].priority, 4u);
    EXPECT_EQ(lines[2].context, &object);
}

TEST(LogFacade, ChecksTheDefaultConfigurationWithPriorities) {
    FacadeConfig scoped(MakeConfig({{"logging_test", TLog::Severity::All, 5}}));
    EXPECT_TRUE(TLog::CanDisplayLog(5, TLog::Severity::Info));
    EXPECT_FALSE(TLog::CanDisplayLog(4, TLog::Severity::Info));
    EXPECT_FALSE(TLog::CanDisplayLog(scoped.config, TLog::Severity::Warning));
}

TEST(LogFacade, StartsOneLoggerForAllThreads) {
    std::vector<Talvik::FilteredLogger::Logger*> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = TLog::GetLogger(); });
    for (auto& t : threads) t.join();
    for (auto* s : seen) EXPECT_EQ(s, TLog::GetLogger());
}

}  // namespace
}  // namespace logging_test
