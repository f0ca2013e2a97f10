/*
 * Drives a ConfigStore against real JSON files: opening one, turning its logger key into a typed
 * LoggerOutputConfig, refusing bad values and picking up rewrites by polling. The fixture writes
 * the file, the test opens it and asks for the node, and the store hands out the same object from
 * then on, updating it in place. Loader and Logger are then placed on top, so that the settings
 * are followed down to the messages an output receives. What the store complains about is read
 * from the captured engine log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LoggingTestSupport.h"
#include "logging/BuildKind.h"
#include "logging/ConfigStore.h"
#include "logging/LoggerConfiguratorOutputLoader.h"

namespace logging_test {
namespace {

namespace fs = std::filesystem;
using Talvik::BuildKind;
using Talvik::ConfigStore;
using Talvik::FilteredLoggerConfigurator::LoggerConfiguratorOutputLoader;
using Talvik::FilteredLoggerConfigurator::LoggerOutputConfig;

// Several tests depend on details here: typeFilter comes once as a list of names and once as the
// mask 7, the editor settings leave it out, two outputs carry the legacy class name, and the
// second group has no name.
const char* kNode = R"({
  "logger": {
    "releaseBuildFilterSettings": {"outputType": "Tests.SpyOutputA", "typeFilter": ["Warning", "Error"],
                                   "autogenerateCategories": true},
    "devBuildFilterSettings": {"outputType": "FilteredLogger.Output.OstraOutput", "typeFilter": 7,
                               "autogenerateCategories": false},
    "editorFilterSettings": {"outputType": "FilteredLogger.Output.OstraOutput"},
    "predefinedCategories": {"disableNameChanges": true, "categories": [{"category": "Talvik", "readOnlyCategory": true}]},
    "customCategories": [{"category": "Talvik.Web", "logTypeFilter": ["Error"], "minimumPriority": 2}],
    "groupedCategories": [{"name": "Assets", "categories": [{"category": "Talvik.Assets", "logTypeFilter": 1}]},
                          {"categories": [{"category": "Talvik.Web.Queue"}]}]
  },
  "someOtherService": {"anything": 1}
})";

// A configuration file in a fresh temporary folder, with the build kind restored afterwards.
class ConfigStoreTest : public testing::Test {
protected:
    ConfigStoreTest() : file_(fs::temp_directory_path() / FileName()) {
        (void)SpyTypeA();  // named by the node
        Talvik::SetCurrentBuildKind(BuildKind::Release);
    }
    ~ConfigStoreTest() override {
        Talvik::SetCurrentBuildKind(kind_);
        std::error_code ec;
        fs::remove(file_, ec);
    }
    // Writes the file and moves its modification time on, so that polling sees a change
    // even within the file system's timestamp granularity.
    void Write(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so its write cannot
        // touch the time set below. The stamp is shared by the tests of the process and moves 2
        // seconds per call.
        std::ofstream(file_, std::ios::trunc) << text;
        static auto stamp = fs::file_time_type::clock::now();
        stamp += std::chrono::seconds(2);
        fs::last_write_time(file_, stamp);
    }
    const fs::path& File() const { return file_; }
    static std::string FileName() {
        // The process id and test name keep tests that run at once in separate processes from
        // writing the same file.
        std::string name = std::string("logging_store_") + std::to_string(::getpid()) + "_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised test names hold slashes
        return name;
    }

    EngineLogCapture engineLog;
    ConfigStore store;

private:
    // Read while the members are initialised, so before the constructor body switches to Release;
    // the destructor puts this value back for the tests that follow.
    BuildKind kind_ = Talvik::CurrentBuildKind();
    fs::path file_;
};

TEST_F(ConfigStoreTest, TheLoggerNodeStandsForAConfigurationThatReplacesTheBuiltInOutput) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    auto node = store.Get<LoggerOutputConfig>("logger");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(store.Get<LoggerOutputConfig>("logger"), node);  // one node per key

    EXPECT_TRUE(node->DisableBuiltInOutput());
    EXPECT_EQ(node->TypeFilter(), Severity::Warning | Severity::Error);
    EXPECT_EQ(&node->OutputProviderType(), &SpyTypeA());
    EXPECT_EQ(node->predefinedCategories.name, "Predefined Categories");
    EXPECT_EQ(node->groupedCategories[1].name, "New Group");
    std::vector<std::string> order;
    // Categories come out flattened: predefined first, then custom, then those of each group in
    // turn.
    for (const auto& c : *node->Categories()) order.push_back(c.category);
    EXPECT_EQ(order, (std::vector<std::string>{"Talvik", "Talvik.Web", "Talvik.Assets", "Talvik.Web.Queue"}));
    EXPECT_EQ(node->Categories()->at(1), (CategoryConfig{"Talvik.Web", Severity::Error, 2, false}));
    EXPECT_TRUE(engineLog.Lines().empty());
}

TEST_F(ConfigStoreTest, TheRunningKindOfBuildPicksTheFilterSettings) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    auto node = store.Get<LoggerOutputConfig>("logger");
    ASSERT_NE(node, nullptr);
    // The node is not fetched again: its getters follow the build kind in force at the call. The
    // mask 7 reads as All, and the editor settings, which give no filter, fall back to the
    // default.
    Talvik::SetCurrentBuildKind(BuildKind::Development);
    EXPECT_EQ(node->TypeFilter(), Severity::All);
    EXPECT_EQ(&node->OutputProviderType(), &OstraOutputType());
    Talvik::SetCurrentBuildKind(BuildKind::Editor);
    EXPECT_EQ(node->TypeFilter(), kDefaultSeverityFilter);
}

TEST_F(ConfigStoreTest, ValidationRenamesTheLegacyEngineLogOutput) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    auto node = store.Get<LoggerOutputConfig>("logger");
    ASSERT_NE(node, nullptr);
    // The old name gains the Talvik prefix in the development and editor settings alike, although
    // Release is the running kind; the name of another class stays as written.
    EXPECT_EQ(node->devBuildFilterSettings.outputType, "Talvik.FilteredLogger.Output.OstraOutput");
    EXPECT_EQ(node->editorFilterSettings.outputType, "Talvik.FilteredLogger.Output.OstraOutput");
    EXPECT_EQ(node->releaseBuildFilterSettings.outputType, "Tests.SpyOutputA");
}

TEST_F(ConfigStoreTest, AnUnknownOutputClassIsReportedAndTheEngineLogIsUsed) {
    Write(R"({"logger": {"releaseBuildFilterSettings": {"outputType": "Talvik.FilteredLogger.Output.Nowhere"}}})");
    ASSERT_TRUE(store.Open(File()));
    auto node = store.Get<LoggerOutputConfig>("logger");
    ASSERT_NE(node, nullptr);
    // A wrong class name does not refuse the node, unlike the bad values further down: the output
    // falls back and one warning names the setting.
    EXPECT_EQ(&node->OutputProviderType(), &OstraOutputType());
    auto warnings = engineLog.Texts(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("logger: releaseBuildFilterSettings.outputType: unknown output class "
                               "'Talvik.FilteredLogger.Output.Nowhere'"),
              std::string::npos)
        << warnings[0];
}

struct BadNodeCase {
    const char* node;
    const char* reported;
};

class BadNodeTest : public ConfigStoreTest, public testing::WithParamInterface<BadNodeCase> {};

TEST_P(BadNodeTest, IsRefusedWithTheFileAndTheOffendingKey) {
    Write(std::string(R"({"logger": )") + GetParam().node + "}");
    // The file itself is valid JSON, so it opens; the refusal comes when the node is asked for,
    // and one bad value costs the whole node.
    ASSERT_TRUE(store.Open(File()));
    EXPECT_EQ(store.Get<LoggerOutputConfig>("logger"), nullptr);
    auto errors = engineLog.Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reported), std::string::npos) << errors[0];
}

// The reported path gives list positions counted from zero: the second custom category is
// customCategories[1]. Setting names are matched by case, so typefilter is unknown.
INSTANTIATE_TEST_SUITE_P(
    Values, BadNodeTest,
    testing::Values(BadNodeCase{R"([])", "logger: expected an object"},
                    BadNodeCase{R"({"typefilter": 3})", "logger.typefilter: unknown setting"},
                    BadNodeCase{R"({"releaseBuildFilterSettings": {"typeFilter": "Error"}})",
                                "logger.releaseBuildFilterSettings.typeFilter: expected a severity mask"},
                    BadNodeCase{R"({"customCategories": [{"category": "A"}, {"minimumPriority": -1}]})",
                                "logger.customCategories[1].minimumPriority: expected a whole number"},
                    BadNodeCase{R"({"groupedCategories": [{"categories": [{"logTypeFilter": ["Loud"]}]}]})",
                                "logger.groupedCategories[0].categories[0].logTypeFilter"}));

TEST_F(ConfigStoreTest, AFileThatIsNotAJsonObjectIsNotOpened) {
    Write("{ not json");
    EXPECT_FALSE(store.Open(File()));
    EXPECT_FALSE(store.IsOpen());
    auto errors = engineLog.Texts(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().string()), std::string::npos);
    EXPECT_FALSE(store.Open(File().string() + ".missing"));
}

TEST_F(ConfigStoreTest, TheLoaderYieldsTheNodeAndNothingInTheEditor) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    LoggerConfiguratorOutputLoader loader(store);
    // False until Load has run, since the answer comes from the loaded node.
    EXPECT_FALSE(loader.AutogenerateCategories());
    ConfigPtr loaded = loader.Load();
    EXPECT_EQ(loaded, store.Get<LoggerOutputConfig>("logger"));
    EXPECT_TRUE(loader.AutogenerateCategories());  // the release settings ask for it

    Talvik::SetCurrentBuildKind(BuildKind::Editor);
    LoggerConfiguratorOutputLoader editorLoader(store);
    EXPECT_EQ(editorLoader.Load(), nullptr);
}

TEST_F(ConfigStoreTest, ALoaderWithoutANodeYieldsNothing) {
    Write(R"({"someOtherService": {}})");
    ASSERT_TRUE(store.Open(File()));
    LoggerConfiguratorOutputLoader loader(store);
    EXPECT_EQ(loader.Load(), nullptr);
    // A store that was never opened gives the same result as one without the key.
    ConfigStore closed;
    LoggerConfiguratorOutputLoader closedLoader(closed);
    EXPECT_EQ(closedLoader.Load(), nullptr);
}

TEST_F(ConfigStoreTest, ALoggerStartedOverTheStoreUsesTheNodeAsItsDefault) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    Logger logger({std::make_shared<LoggerConfiguratorOutputLoader>(store)});
    auto node = store.Get<LoggerOutputConfig>("logger");

    EXPECT_TRUE(logger.AutogenerateCategories());
    ASSERT_EQ(logger.OutputConfigurations()->size(), 1u);
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, node);
    auto spy = OutputOf(logger, node);
    // The default filter lets through Warning and Error, so "w" arrives and "i" does not.
    // Talvik.Web asks for priority 2, which stops the web error at 1. Talvik.Web.Queue has its own
    // category with no minimum given, so its error passes at the same priority.
    logger.Log(LogArg("w"), 0, Severity::Warning, CallSite::Named("Game.Boot.Start"));
    logger.Log(LogArg("i"), 0, Severity::Info, CallSite::Named("Game.Boot.Start"));
    logger.Log(LogArg("web error, priority 1"), 1, Severity::Error, CallSite::Named("Talvik.Web.Request.Send"));
    logger.Log(LogArg("queue error"), 1, Severity::Error, CallSite::Named("Talvik.Web.Queue.Push"));
    EXPECT_EQ(spy->Texts(), (std::vector<std::string>{"w", "queue error"}));
}

TEST_F(ConfigStoreTest, AChangedFileUpdatesTheNodeInPlaceAndTheLoggerReadsItAgain) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    Logger logger({std::make_shared<LoggerConfiguratorOutputLoader>(store)});
    auto node = store.Get<LoggerOutputConfig>("logger");
    EXPECT_FALSE(store.CheckForUpdates());  // nothing changed yet

    std::string changed = kNode;
    // 20 and 30 are the lengths of the texts searched for and have to change with them. find takes
    // the first match, which lies in the release settings, the ones in use.
    changed.replace(changed.find(R"(["Warning", "Error"])"), 20, R"(["Info"])");
    changed.replace(changed.find(R"("autogenerateCategories": true)"), 30, R"("autogenerateCategories": false)");
    Write(changed);
    EXPECT_TRUE(store.CheckForUpdates());

    // The logger's configuration is this very object, so a reload must not swap it for another.
    // The logger's entry has a filter field of its own, which has to follow as well.
    EXPECT_EQ(store.Get<LoggerOutputConfig>("logger"), node);
    EXPECT_EQ(node->TypeFilter(), Severity::Info);
    auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->at(0)->config, node);
    EXPECT_EQ(entries->at(0)->typeFilter, Severity::Info);
    EXPECT_FALSE(logger.AutogenerateCategories());
    EXPECT_FALSE(store.CheckForUpdates());
}

TEST_F(ConfigStoreTest, ABrokenRewriteIsReportedOnceAndTheNodeKeepsItsValues) {
    Write(kNode);
    ASSERT_TRUE(store.Open(File()));
    auto node = store.Get<LoggerOutputConfig>("logger");
    int updates = 0;
    auto connection = node->ExternallyUpdated().Subscribe([&] { ++updates; });

    Write(R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": "loud"}}})");
    EXPECT_FALSE(store.CheckForUpdates());
    // Polling the same broken file again adds no further error: two bad contents give two errors
    // in all.
    EXPECT_FALSE(store.CheckForUpdates());
    Write("{ broken");
    EXPECT_FALSE(store.CheckForUpdates());
    EXPECT_FALSE(store.CheckForUpdates());

    EXPECT_EQ(updates, 0);
    EXPECT_EQ(node->TypeFilter(), Severity::Warning | Severity::Error);
    EXPECT_EQ(engineLog.Texts(engine::LogType::Error).size(), 2u);
    // The subscriber writes to a local of this test while the node lives on in the store, so it
    // leaves before that local does.
    connection.Disconnect();
}

TEST(ShippedConfiguration, ReadsWithoutAnyComplaint) {
    // The capture starts before the store, so complaints from opening the file and from reading
    // the node both land in it.
    EngineLogCapture engineLog;
    ConfigStore store;
    ASSERT_TRUE(store.Open(fs::path(MANSION_TEST_CONTENT_DIR) / "config" / "framework.json"));
    auto node = store.Get<LoggerOutputConfig>(LoggerOutputConfig::ConfigKey);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->Categories()->empty());
    EXPECT_TRUE(engineLog.Lines().empty());
}

}  // namespace
}  // namespace logging_test
