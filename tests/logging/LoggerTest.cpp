/*
 * Exercises the logger directly, without the process-wide facade, from start-up through filtering,
 * delivery and configuration changes. Each test builds its own logger, with no loaders or with
 * fake ones, and adds configurations whose outputs are spies. A message passes a configuration's
 * type filter and then its categories before it reaches that configuration's output, while a
 * capture on the engine log shows what the built-in output wrote. Callers are mostly given by
 * name, and real source locations are used where working out the name is itself under test.
 * Configurations are read when they are added, so later edits need a replace.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <source_location>

#include "LoggingTestSupport.h"
#include "engine/core/Object.h"
#include "logging/DefaultOutputConfig.h"

// Callers with real call sites; at file scope so their full names start where categories do.
namespace Talvik::Localization {
namespace {
struct LocalizationService {
    static void Initialize(Talvik::FilteredLogger::Logger& logger) {
        using namespace Talvik::FilteredLogger;
        // The location is taken here, inside the member function, so the caller works out as
        // Talvik.Localization.LocalizationService.Initialize.
        logger.Log(LogArg("initialised"), 0, Severity::Info, std::source_location::current());
    }
};
}  // namespace
}  // namespace Talvik::Localization

namespace Tests::Setup {
namespace {
// Passes its own location along, so that a warning raised by AddConfig counts as coming from this
// function.
void AddAgain(Talvik::FilteredLogger::Logger& logger, const Talvik::FilteredLogger::ConfigPtr& config) {
    logger.AddConfig(config, std::source_location::current());
}
}  // namespace
}  // namespace Tests::Setup

namespace logging_test {
namespace {

using Loaders = std::vector<std::shared_ptr<ILoggerOutputConfigLoader>>;

// Starts each test with a logger that has no loaders: the built-in entry is its only one and
// category autogeneration is on.
class LoggerTest : public testing::Test {
protected:
    // Logs under a made-up caller name, so a test can pick the category without needing a real
    // function of that name.
    void Info(std::string_view text, std::string_view caller, std::uint32_t priority = 0) {
        logger.Log(LogArg(text), priority, Severity::Info, CallSite::Named(caller));
    }

    EngineLogCapture engineLog;  // before the logger, so it sees the logger's start-up lines
    Logger logger{Loaders{}};
};

TEST_F(LoggerTest, WithoutConfigurationWritesEverythingToTheEngineLog) {
    logger.Log(LogArg("x"), 0, Severity::Warning, CallSite::Named("Game.Player.Update"));

    auto lines = engineLog.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, engine::LogType::Warning);
    EXPECT_EQ(lines[0].text, "x");
    EXPECT_TRUE(logger.CanDisplayLog(0, Severity::Info, CallSite::Unknown()));
    // No default exists until a configuration has been added, even though the built-in entry is
    // already in the list.
    EXPECT_EQ(logger.DefaultOutputConfiguration(), nullptr);
    EXPECT_TRUE(logger.AutogenerateCategories());  // no loaders at all
    ASSERT_EQ(logger.OutputConfigurations()->size(), 1u);
    EXPECT_EQ(logger.OutputConfigurations()->front(), logger.BuiltInOutputConfiguration());
}

// The type filter and the categories must both let a message through. Game allows everything here,
// yet of the three messages only the error passes the type filter.
TEST_F(LoggerTest, ATypeFilterOfErrorSuppressesInfosAndWarningsWhateverTheirCategories) {
    auto config = MakeConfig({{"Game", Severity::All}}, Severity::Error);
    logger.AddConfig(config);
    for (Severity s : {Severity::Info, Severity::Warning, Severity::Error})
        logger.Log(LogArg("m"), 0, s, CallSite::Named("Game.Player.Update"));

    auto lines = OutputOf(logger, config)->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, Severity::Error);
    EXPECT_TRUE(engineLog.Lines().empty());  // the built-in output stepped aside
}

// One row of the table below: a set of categories, one message described by caller, severity and
// priority, and whether that message should be shown.
struct CategoryCase {
    const char* description;
    std::vector<CategoryConfig> categories;
    const char* caller;
    Severity severity;
    std::uint32_t priority;
    bool shown;
};

// GoogleTest uses this to print the parameter, so a failing row shows its description instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const CategoryCase& c) { return os << c.description; }

class CategoryFilterTest : public LoggerTest, public testing::WithParamInterface<CategoryCase> {};

// Asks the same question twice, once through CanDisplayLog and once by logging for real, because
// callers rely on the two giving the same answer.
TEST_P(CategoryFilterTest, TheDeepestConfiguredPrefixOfTheCallerDecides) {
    const CategoryCase& c = GetParam();
    auto config = MakeConfig(c.categories);
    logger.AddConfig(config);
    CallSite site = CallSite::Named(c.caller);

    EXPECT_EQ(logger.CanDisplayLog(config.get(), c.priority, c.severity, site), c.shown);
    logger.Log(LogArg("m"), c.priority, c.severity, site);
    EXPECT_EQ(OutputOf(logger, config)->Lines().size(), c.shown ? 1u : 0u);
}

// The same two rules are listed in both orders, so a filter that took the first match in
// configured order would fail one of the rows that use them.
const std::vector<CategoryConfig> kTalvikErrorsAssetsAll{{"Talvik", Severity::Error}, {"Talvik.Assets", Severity::All}};
const std::vector<CategoryConfig> kAssetsAllTalvikErrors{{"Talvik.Assets", Severity::All}, {"Talvik", Severity::Error}};

// The longest configured prefix decides alone. With Talvik at Error and Talvik.Assets at All, an
// info from Talvik.Assets.Cache is shown, while one from Talvik.Localization falls back to Talvik
// and is hidden. TalvikTools shares the letters but has no dot after them, so no rule applies and
// it passes. A minimum priority is inclusive: with 5 set, priority 5 passes and 4 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, CategoryFilterTest,
    testing::Values(
        CategoryCase{"a deeper category allows what a shallower one blocks", kTalvikErrorsAssetsAll,
                     "Talvik.Assets.Cache.IsCachedVersionUpToDate", Severity::Info, 0, true},
        CategoryCase{"the shallower category rules where no deeper one is set", kTalvikErrorsAssetsAll,
                     "Talvik.Localization.LocalizationService.Initialize", Severity::Info, 0, false},
        CategoryCase{"the shallower category lets its own severities through", kTalvikErrorsAssetsAll,
                     "Talvik.Localization.LocalizationService.Initialize", Severity::Error, 0, true},
        CategoryCase{"the configured order does not matter", kAssetsAllTalvikErrors,
                     "Talvik.Assets.Cache.IsCachedVersionUpToDate", Severity::Info, 0, true},
        CategoryCase{"a caller outside every category passes", kTalvikErrorsAssetsAll, "Game.Player.Update",
                     Severity::Info, 0, true},
        CategoryCase{"a prefix must end at a dot", kTalvikErrorsAssetsAll, "TalvikTools.Build.Run", Severity::Info, 0,
                     true},
        CategoryCase{"a deeper block beats a shallower allow",
                     {{"Talvik.Assets", Severity::All}, {"Talvik.Assets.Cache", Severity::Warning}},
                     "Talvik.Assets.Cache.Get", Severity::Info, 0, false},
        CategoryCase{"the deeper category lets its own severities through",
                     {{"Talvik.Assets", Severity::All}, {"Talvik.Assets.Cache", Severity::Warning}},
                     "Talvik.Assets.Cache.Get", Severity::Warning, 0, true},
        CategoryCase{"the full method name is a category too",
                     {{"Talvik.Assets.Cache.IsCachedVersionUpToDate", Severity::None}},
                     "Talvik.Assets.Cache.IsCachedVersionUpToDate", Severity::Error, 0, false},
        CategoryCase{"the minimum priority lets its own priority through",
                     {{"Talvik.Assets", Severity::All, 5}}, "Talvik.Assets.Cache.Get", Severity::Info, 5, true},
        CategoryCase{"the minimum priority blocks lower priorities", {{"Talvik.Assets", Severity::All, 5}},
                     "Talvik.Assets.Cache.Get", Severity::Info, 4, false},
        CategoryCase{"the priority of the deciding category counts, not the shallower one",
                     {{"Talvik", Severity::All, 10}, {"Talvik.Web", Severity::All, 0}}, "Talvik.Web.Request.Send",
                     Severity::Info, 0, true},
        CategoryCase{"the shallower priority applies outside the deeper category",
                     {{"Talvik", Severity::All, 10}, {"Talvik.Web", Severity::All, 0}}, "Talvik.Assets.Cache.Get",
                     Severity::Info, 9, false},
        CategoryCase{"an empty category name matches nothing", {{"", Severity::None}}, "Talvik.Assets.Cache.Get",
                     Severity::Info, 0, true},
        CategoryCase{"an unknown caller passes the categories", kTalvikErrorsAssetsAll, "", Severity::Info, 0,
                     true}));

// With autogeneration on, the location leads to the Talvik rule, which allows errors only, so the
// info is hidden. With it off, the same call is not matched to a category and passes.
TEST_F(LoggerTest, WorksOutCategoriesFromTheCallSiteOnlyWhileAutogenerationIsOn) {
    auto config = MakeConfig(kTalvikErrorsAssetsAll);
    logger.AddConfig(config);
    auto spy = OutputOf(logger, config);

    Talvik::Localization::LocalizationService::Initialize(logger);
    EXPECT_TRUE(spy->Lines().empty());

    logger.SetAutogenerateCategories(false);
    Talvik::Localization::LocalizationService::Initialize(logger);
    EXPECT_EQ(spy->Texts(), std::vector<std::string>{"initialised"});
}

// Talvik.Assets is listed first at Error and again at All, and the first one wins. The
// configuration keeps the built-in output, which is how the warning reaches the engine log.
TEST_F(LoggerTest, DuplicateCategoriesAreReportedOnceAndTheFirstIsKept) {
    auto config = MakeConfig(
        {{"Talvik.Assets", Severity::Error}, {"Talvik", Severity::All}, {"Talvik.Assets", Severity::All}},
        kDefaultSeverityFilter, false);
    logger.AddConfig(config);

    EXPECT_EQ(engineLog.Texts(engine::LogType::Warning),
              std::vector<std::string>{
                  "Output config 'logging_test.TestConfig' contains duplicate categories:\nTalvik.Assets\n"
                  "First found category will be used and duplicates will be removed. Remove duplicates from "
                  "config to get rid of this warning."});
    const auto* entry = EntryOf(logger, config);
    ASSERT_NE(entry, nullptr);
    // Three categories went in and two remain, with Talvik.Assets ahead of the shallower Talvik
    // although both start with the same name.
    ASSERT_EQ(entry->sortedCategories.size(), 2u);
    EXPECT_EQ(entry->sortedCategories[0], (CategoryConfig{"Talvik.Assets", Severity::Error}));
    EXPECT_EQ(entry->sortedCategories[1].category, "Talvik");
    // Had the dropped duplicate at All been used instead, this info would be shown.
    EXPECT_FALSE(logger.CanDisplayLog(entry, 0, Severity::Info, CallSite::Named("Talvik.Assets.Cache.Get")));
}

// The second call leaves the list alone and only logs a warning. That warning goes through the
// logger like other messages, so both the engine log and the configuration's own output receive
// it.
TEST_F(LoggerTest, AddingTheSameConfigurationTwiceWarnsAndKeepsOneEntry) {
    auto config = MakeConfig({}, kDefaultSeverityFilter, false);
    logger.AddConfig(config);
    logger.AddConfig(config);

    auto entries = logger.OutputConfigurations();
    EXPECT_EQ(std::count_if(entries->begin(), entries->end(), [&](const auto& e) { return e->config == config; }), 1);
    EXPECT_EQ(entries->size(), 2u);  // with the built-in entry
    const std::string warning = "You are trying to load already loaded config.";
    EXPECT_EQ(engineLog.Texts(engine::LogType::Warning), std::vector<std::string>{warning});
    EXPECT_EQ(OutputOf(logger, config)->Texts(), std::vector<std::string>{warning});
}

// Removal must also forget that the configuration was loaded. The built-in output is back by the
// time of the second add, so a mistaken duplicate warning would turn up in the engine log.
TEST_F(LoggerTest, AConfigurationCanBeAddedAgainAfterItWasRemoved) {
    auto config = MakeConfig();
    logger.AddConfig(config);
    logger.RemoveConfig(config);
    logger.AddConfig(config);

    EXPECT_NE(EntryOf(logger, config), nullptr);
    EXPECT_TRUE(engineLog.Lines().empty());
}

// One disabling configuration is enough to keep the built-in entry out, even next to one that
// would accept it. Once it is removed, the built-in entry returns at the end of the list and
// becomes the default again.
TEST_F(LoggerTest, RemovingTheOnlyBuiltInDisablingConfigurationBringsTheEngineLogBack) {
    auto disabling = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeA());
    auto alongside = MakeConfig({}, kDefaultSeverityFilter, false, SpyTypeB());
    logger.AddConfig(disabling);
    logger.AddConfig(alongside);
    ASSERT_EQ(logger.OutputConfigurations()->size(), 2u);
    EXPECT_EQ(logger.OutputConfigurations()->at(0)->config, disabling);
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, disabling);
    EXPECT_EQ(EntryOf(logger, logger.BuiltInOutputConfiguration()->config), nullptr);

    logger.RemoveConfig(disabling);

    auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(entries->at(0)->config, alongside);
    EXPECT_EQ(entries->at(1), logger.BuiltInOutputConfiguration());
    EXPECT_EQ(logger.DefaultOutputConfiguration(), logger.BuiltInOutputConfiguration());
    Info("back", "Game.Player.Update");
    EXPECT_EQ(engineLog.Texts(engine::LogType::Info), std::vector<std::string>{"back"});
}

// The built-in entry depends on all active configurations, not just the one being removed: the
// second still disables it, so the list holds that one entry and the default moves on to it.
TEST_F(LoggerTest, TheBuiltInOutputStaysAwayWhileAnotherDisablingConfigurationIsActive) {
    auto first = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeA());
    auto second = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeB());
    logger.AddConfig(first);
    logger.AddConfig(second);
    logger.RemoveConfig(first);

    auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->at(0)->config, second);
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, second);
}

// While the built-in entry is present alongside a configuration, it is the default, although the
// added configuration comes first in the list.
TEST_F(LoggerTest, AConfigurationThatKeepsTheBuiltInOutputMakesTheBuiltInEntryTheDefault) {
    auto alongside = MakeConfig({}, kDefaultSeverityFilter, false);
    logger.AddConfig(alongside);
    EXPECT_EQ(logger.DefaultOutputConfiguration(), logger.BuiltInOutputConfiguration());
    EXPECT_EQ(logger.OutputConfigurations()->size(), 2u);
}

TEST_F(LoggerTest, RemovingOrCheckingAnInactiveConfigurationChangesNothing) {
    auto inactive = MakeConfig({}, Severity::None);
    logger.RemoveConfig(inactive);
    EXPECT_EQ(logger.OutputConfigurations()->size(), 1u);
    EXPECT_EQ(logger.DefaultOutputConfiguration(), nullptr);
    // A configuration that is not active blocks nothing: its filter is None, yet the answer is
    // true because the logger has no entry for it.
    EXPECT_TRUE(logger.CanDisplayLog(inactive.get(), 0, Severity::Info, CallSite::Unknown()));
}

// Outputs are shared by output class, but delivery goes entry by entry. a1 and a2 both show the
// message, so their one spy records it twice.
TEST_F(LoggerTest, ConfigurationsNamingTheSameOutputClassShareOneOutput) {
    auto a1 = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeA());
    auto a2 = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeA());
    auto b = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeB());
    logger.AddConfig(a1);
    logger.AddConfig(a2);
    logger.AddConfig(b);
    EXPECT_EQ(OutputOf(logger, a1), OutputOf(logger, a2));
    EXPECT_NE(OutputOf(logger, a1), OutputOf(logger, b));

    Info("once per entry", "Game.Player.Update");
    EXPECT_EQ(OutputOf(logger, a1)->Lines().size(), 2u);
}

// The filter is copied when the configuration is added, so changing the field alone has no effect.
// Replacing the configuration with itself makes the logger read the new value.
TEST_F(LoggerTest, ReplacingAConfigurationWithItselfReadsItAgain) {
    auto config = MakeConfig({}, Severity::Error);
    logger.AddConfig(config);
    Info("hidden", "Game.Player.Update");
    config->typeFilter = Severity::All;
    Info("still hidden: the logger keeps what it read", "Game.Player.Update");

    logger.ReplaceConfig(config, config);
    Info("shown", "Game.Player.Update");
    EXPECT_EQ(OutputOf(logger, config)->Texts(), std::vector<std::string>{"shown"});
}

// The builder runs once per output that shows the message, and its result is not kept for the next
// one. The info reaches only b, giving 1 call; the error reaches both, giving 3; the last info
// reaches none, so the count stays at 3.
TEST_F(LoggerTest, BuildersRunOnlyForOutputsThatDisplayTheMessage) {
    auto a = MakeConfig({{"Game", Severity::Error}}, kDefaultSeverityFilter, true, SpyTypeA());
    auto b = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeB());
    logger.AddConfig(a);
    logger.AddConfig(b);
    int calls = 0;
    auto builder = [&] {
        ++calls;
        return std::string("built");
    };

    logger.Log(builder, 0, Severity::Info, CallSite::Named("Game.Player.Update"));  // only b shows it
    EXPECT_EQ(calls, 1);
    logger.Log(builder, 0, Severity::Error, CallSite::Named("Game.Player.Update"));  // both show it
    EXPECT_EQ(calls, 3);

    // Names the same output class as the removed a, but the old spy is gone by then. The error
    // that a received is therefore not among the lines counted at the end.
    auto none = MakeConfig({}, Severity::Error, true, SpyTypeA());
    logger.RemoveConfig(a);
    logger.RemoveConfig(b);
    logger.AddConfig(none);
    logger.Log(builder, 0, Severity::Info, CallSite::Named("Game.Player.Update"));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(OutputOf(logger, none)->Lines().size(), 0u);
}

// Counts through a pointer, so the count reaches the test even if the value is copied on its way
// to being rendered.
struct Counted {
    int* renders;
};
std::ostream& operator<<(std::ostream& os, const Counted& c) {
    ++*c.renders;
    return os << "counted";
}

// The argument is wrapped up before the logger decides anything, but it is turned into text only
// on delivery: the suppressed info leaves the count at 0 and the error raises it to 1.
TEST_F(LoggerTest, FormatArgumentsAreRenderedOnlyForOutputsThatDisplayTheMessage) {
    auto config = MakeConfig({}, Severity::Error);
    logger.AddConfig(config);
    int renders = 0;
    Counted value{&renders};
    MessageArgs args{"value {0}", LogArg(value), nullptr, nullptr, 1, {}};

    logger.LogFormat(args, 0, Severity::Info, CallSite::Unknown());
    EXPECT_EQ(renders, 0);
    logger.LogFormat(args, 0, Severity::Error, CallSite::Unknown());
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(OutputOf(logger, config)->Texts(), std::vector<std::string>{"value counted"});
}

// Having no context is not the same as having a null one: the call without an object must reach
// the output through the overload that takes none.
TEST_F(LoggerTest, PassesTheContextOnlyForCallsThatGiveOne) {
    auto config = MakeConfig();
    logger.AddConfig(config);
    engine::Object object;
    logger.Log(LogArg("with"), 3, Severity::Warning, &object, CallSite::Unknown());
    logger.Log(LogArg("without"), 0, Severity::Warning, CallSite::Unknown());

    auto lines = OutputOf(logger, config)->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].withContext);
    EXPECT_EQ(lines[0].context, &object);
    EXPECT_EQ(lines[0].priority, 3u);
    EXPECT_FALSE(lines[1].withContext);
}

// A null text must not be read as a string. It is written as the word Null, and the message itself
// is still delivered.
TEST_F(LoggerTest, AnAbsentMessageIsWrittenAsNull) {
    const char* none = nullptr;
    logger.Log(LogArg(none), 0, Severity::Info, CallSite::Unknown());
    EXPECT_EQ(engineLog.Texts(engine::LogType::Info), std::vector<std::string>{"Null"});
}

TEST_F(LoggerTest, TheLoggersOwnWarningsAreFiledUnderItsCaller) {
    // The spy shows only errors from "Tests"; the duplicate warning comes from Tests.Setup.AddAgain.
    auto config = MakeConfig({{"Tests", Severity::Error}}, kDefaultSeverityFilter, false);
    logger.AddConfig(config);
    // Tests is the deepest match for this caller and allows errors only, so the warning skips the
    // spy. The built-in output has no such rule and still writes it.
    Tests::Setup::AddAgain(logger, config);
    EXPECT_TRUE(OutputOf(logger, config)->Lines().empty());
    EXPECT_EQ(engineLog.Texts(engine::LogType::Warning).size(), 1u);

    // No category covers Game, so this second duplicate warning does reach the spy, as its first
    // line.
    logger.AddConfig(config, CallSite::Named("Game.Boot.Start"));
    EXPECT_EQ(OutputOf(logger, config)->Lines().size(), 1u);
}

// Logs through the same logger and changes its configuration from inside a delivery.
class ReentrantOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t, Severity, const engine::Object*) override { Deliver(message); }
    void Log(std::string_view message, std::uint32_t, Severity) override { Deliver(message); }
    // Not owned. It must be set before a delivery that has a configuration to add.
    Logger* logger = nullptr;
    ConfigPtr addDuringDelivery;
    std::vector<std::string> seen;

private:
    void Deliver(std::string_view message) {
        // Keeps a copy, because the view is only lent for the length of the call.
        seen.emplace_back(message);
        if (addDuringDelivery == nullptr) return;
        // Taken out of the member before anything else happens. The nested message below comes
        // back to this same output, and finding nothing left to add is what ends the recursion.
        ConfigPtr add = std::move(addDuringDelivery);
        addDuringDelivery = nullptr;
        logger->AddConfig(add, CallSite::Named("Game.Boot.Start"));
        // Logged after the add, so the newly added configuration is expected to receive it too.
        logger->Log(LogArg("nested"), 0, Severity::Info, CallSite::Named("Game.Boot.Start"));
    }
};

TEST_F(LoggerTest, AnOutputThatChangesTheConfigurationMidDeliveryLeavesThatDeliveryWhole) {
    auto reentrant = std::make_shared<ReentrantOutput>();
    // The factory hands out the instance the test already holds, so the test can set it up and
    // look into it afterwards.
    const OutputType reentrantType{"Tests.ReentrantOutput", [reentrant] { return reentrant; }};
    auto first = MakeConfig({}, kDefaultSeverityFilter, true, reentrantType);
    auto after = MakeConfig({}, kDefaultSeverityFilter, false, SpyTypeA());  // walked after the change
    auto second = MakeConfig({}, kDefaultSeverityFilter, false, SpyTypeB());
    logger.AddConfig(first);
    logger.AddConfig(after);
    reentrant->logger = &logger;
    reentrant->addDuringDelivery = second;

    logger.Log(LogArg("outer"), 0, Severity::Info, CallSite::Named("Game.Boot.Start"));

    // The outer message went on through the list from before the change; the nested one
    // used the list after it.
    EXPECT_EQ(reentrant->seen, (std::vector<std::string>{"outer", "nested"}));
    // The nested message is delivered in full while the outer one is still at the first output, so
    // it arrives here before the outer one.
    EXPECT_EQ(OutputOf(logger, after)->Texts(), (std::vector<std::string>{"nested", "outer"}));
    // This configuration was not in the list when the outer message started, so it sees only the
    // nested one.
    EXPECT_EQ(OutputOf(logger, second)->Texts(), std::vector<std::string>{"nested"});
}

// A loader with fixed answers. Its fields are open so that a test can change the autogeneration
// answer later, raise the change event itself and count the loads.
class FakeLoader final : public ILoggerOutputConfigLoader {
public:
    FakeLoader(ConfigPtr config, bool autogenerate) : config(std::move(config)), autogenerate(autogenerate) {}
    ConfigChangedFrom& LoggerOutputConfigChangedFrom() override { return changed; }
    bool AutogenerateCategories() const override { return autogenerate; }
    ConfigPtr Load() override {
        ++loads;
        return config;
    }
    ConfigPtr config;
    bool autogenerate;
    int loads = 0;
    ConfigChangedFrom changed;
};

// The loader asks for autogeneration but yields no configuration, so its wish does not count. This
// differs from a logger with no loaders, where autogeneration is on.
TEST(LoggerStartUp, LoadersThatYieldNothingLeaveOnlyTheBuiltInOutputAndNoAutogeneration) {
    auto loader = std::make_shared<FakeLoader>(nullptr, true);
    Logger logger(Loaders{loader});
    EXPECT_EQ(loader->loads, 1);
    EXPECT_FALSE(logger.AutogenerateCategories());
    EXPECT_EQ(*logger.OutputConfigurations(), Logger::Entries{logger.BuiltInOutputConfiguration()});
    EXPECT_EQ(logger.DefaultOutputConfiguration(), nullptr);
}

// One yes among the loaders that gave a configuration is enough: a says no, b says yes, and the
// empty one between them adds no entry. The default is the first configuration found.
TEST(LoggerStartUp, AutogenerationIsOnWhenAnyLoaderThatYieldedAConfigurationAsksForIt) {
    auto quiet = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeA());
    auto categorised = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeB());
    auto a = std::make_shared<FakeLoader>(quiet, false);
    auto b = std::make_shared<FakeLoader>(categorised, true);
    auto empty = std::make_shared<FakeLoader>(nullptr, false);
    Logger logger(Loaders{a, empty, b});

    EXPECT_TRUE(logger.AutogenerateCategories());
    auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ(entries->at(0)->config, quiet);  // discovery order
    EXPECT_EQ(entries->at(1)->config, categorised);
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, quiet);
}

TEST(LoggerStartUp, AChangedConfigurationReplacesTheOldOneAndRecomputesAutogeneration) {
    auto before = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeA());
    auto after = MakeConfig({}, kDefaultSeverityFilter, true, SpyTypeB());
    auto loader = std::make_shared<FakeLoader>(before, true);
    Logger logger(Loaders{loader});
    ASSERT_TRUE(logger.AutogenerateCategories());

    // Changed before the event is raised, because the logger asks the loader again while it
    // handles the change.
    loader->autogenerate = false;
    // The new configuration comes first and the one it replaces second.
    loader->changed.Invoke(after, before);

    auto entries = logger.OutputConfigurations();
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->at(0)->config, after);
    EXPECT_FALSE(logger.AutogenerateCategories());
}

// The loader is shared and outlives the logger here. A subscription left behind would call into a
// destroyed logger at the next change, so the logger has to drop it when it goes.
TEST(LoggerStartUp, ALoggerGoneStopsListeningToItsLoaders) {
    auto loader = std::make_shared<FakeLoader>(nullptr, false);
    { Logger logger(Loaders{loader}); }
    EXPECT_TRUE(loader->changed.Empty());
}

}  // namespace
}  // namespace logging_test
