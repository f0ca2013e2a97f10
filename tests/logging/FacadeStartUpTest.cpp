// The facade's start-up happens once per process, so these tests run in a fresh child
// process each ("threadsafe" death tests re-run the binary for just the one test).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LoggingTestSupport.h"
#include "logging/BuildKind.h"
#include "logging/ConfigStore.h"
#include "logging/LoaderRegistry.h"
#include "logging/Log.h"

namespace logging_test {
namespace {

namespace fs = std::filesystem;

// Lets a test run its own code in the middle of the logger's start-up: Load forwards to the
// function it was given, and a null result means there is no configuration to offer.
class CallbackLoader final : public ILoggerOutputConfigLoader {
public:
    explicit CallbackLoader(std::function<ConfigPtr()> load) : load_(std::move(load)) {}
    ConfigChangedFrom& LoggerOutputConfigChangedFrom() override { return changed_; }
    bool AutogenerateCategories() const override { return false; }
    ConfigPtr Load() override { return load_(); }

private:
    std::function<ConfigPtr()> load_;
    ConfigChangedFrom changed_;
};

// Exits the child with 0 when every check held, else names the first that failed.
#define CHILD_CHECK(condition)                                      \
    do {                                                            \
        if (!(condition)) {                                         \
            std::fprintf(stderr, "check failed: %s\n", #condition); \
            std::exit(1);                                           \
        }                                                           \
    } while (false)

// The type filter is pasted into the JSON as it stands, so it must already be a JSON array such as
// ["Error"]. Talvik.Web stays at None whatever that filter allows.
void WriteNode(const fs::path& file, const char* typeFilter, int secondsLater) {
    // The stream is a temporary that closes at the end of this statement. It must be closed before
    // the time is set below, since a later flush would change that time again.
    std::ofstream(file, std::ios::trunc)
        << R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": )" << typeFilter
        << R"(, "autogenerateCategories": true},
              "customCategories": [{"category": "Talvik.Web", "logTypeFilter": ["None"]}]}})";
    // Two quick writes could end up with the same time. The callers pass 2 and then 4, so the
    // second version is plainly newer.
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(secondsLater));
}

}  // namespace
}  // namespace logging_test

namespace Talvik::Web {
namespace {
// Sits in its own namespace at file scope so that the call is filed under Talvik.Web.
void Send() { Talvik::Log::Error("web error"); }
}  // namespace
}  // namespace Talvik::Web

namespace logging_test {
namespace {

TEST(LogFacadeStartUp, AUseNestedInTheLoggersConstructionStillReachesTheEngineLog) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EngineLogCapture engineLog;
            bool createdDuringLoad = true;
            RegisterLoader({"Tests.NestedLoader", [&] {
                                return std::make_shared<CallbackLoader>([&]() -> ConfigPtr {
                                    // Read while the logger is still being built, so false is
                                    // expected. The flag starts out true, so the later check also
                                    // fails if this loader never runs.
                                    createdDuringLoad = Talvik::Log::IsCreated();
                                    // Asks for the very logger whose construction is under way.
                                    // The checks expect the text once in the engine log, still as
                                    // a warning.
                                    Talvik::Log::Warning("from inside the start-up");
                                    return nullptr;
                                });
                            }});
            Talvik::Log::Info("first use");
            CHILD_CHECK(!createdDuringLoad);
            CHILD_CHECK(Talvik::Log::IsCreated());
            CHILD_CHECK(engineLog.Texts(engine::LogType::Warning) ==
                        std::vector<std::string>{"from inside the start-up"});
            CHILD_CHECK(engineLog.Texts(engine::LogType::Info) == std::vector<std::string>{"first use"});
            CHILD_CHECK(!Talvik::Log::AutogenerateCategories());  // loaders there, none yielded
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The first log call starts the logger, so the build kind and the store are set up before it. With
// ["Error"] only "shown" arrives: the info fails the type filter and the web error fails its None
// category. After the rewrite, CheckForUpdates makes the running logger let infos through.
TEST(LogFacadeStartUp, TakesItsConfigurationFromTheFrameworkStoreAndFollowsTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const fs::path file = fs::temp_directory_path() / ("logging_facade_" + std::to_string(::getpid()) + ".json");
            WriteNode(file, R"(["Error"])", 2);
            Talvik::SetCurrentBuildKind(Talvik::BuildKind::Release);
            CHILD_CHECK(Talvik::ConfigStore::Main().Open(file));
            EngineLogCapture engineLog;

            Talvik::Log::Info("hidden by the type filter");
            Talvik::Log::Error("shown");
            Talvik::Web::Send();  // its category shows nothing
            CHILD_CHECK(engineLog.Texts(engine::LogType::Info).empty());
            CHILD_CHECK(engineLog.Texts(engine::LogType::Error) == std::vector<std::string>{"shown"});
            CHILD_CHECK(Talvik::Log::AutogenerateCategories());

            WriteNode(file, R"(["Info", "Error"])", 4);
            CHILD_CHECK(Talvik::ConfigStore::Main().CheckForUpdates());
            Talvik::Log::Info("shown after the file changed");
            CHILD_CHECK(engineLog.Texts(engine::LogType::Info) ==
                        std::vector<std::string>{"shown after the file changed"});
            fs::remove(file);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace logging_test
