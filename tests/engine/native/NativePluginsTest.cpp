/*
 * Drives the simulated native plugins through the same bridge calls a game would make and checks
 * what comes back. Calls go in by class and method name; answers come out as files of JSON lines,
 * as returned native objects, or as messages sent to a named game object during later frames. A
 * recording component stands under the expected object name and keeps those messages in order.
 * Installing the plugins again within a test plays the part of a later run, with the user data
 * folder carrying over what should last. The engine, the HTTP client and the secret mask are
 * shared, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/native/NativeClassNames.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/SecretMask.h"
#include "engine/native/SimulatedAttribution.h"
#include "engine/native/SimulatedCrashReporting.h"
#include "engine/native/SimulatedRemoteConfig.h"
#include "engine/platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using engine::NativeArgs;
using engine::NativeBundle;
using engine::NativeObject;
using engine::NativeValue;
namespace native = engine::native;

// Stands in for the game objects the plugins answer to; records each message as "name:argument".
class Receiver : public engine::Component {
    MANSION_COMPONENT(Receiver, engine::Component)
public:
    // Messages find their method by the text registered here, so the names have to match what the
    // plugins send, letter for letter.
    static void Describe(engine::ComponentType& t) {
        t.Method("OnInitializeSucceeded", &Receiver::OnInitializeSucceeded);
        t.Method("OnInitializeFailed", &Receiver::OnInitializeFailed);
        t.Method("OnFetchSucceeded", &Receiver::OnFetchSucceeded);
        t.Method("OnFetchFailed", &Receiver::OnFetchFailed);
        t.Method("ConfigInitialized", &Receiver::ConfigInitialized);
        t.Method("ConfigJsonReceiver", &Receiver::ConfigJsonReceiver);
        t.Method("ConfigLoadFailed", &Receiver::ConfigLoadFailed);
        t.Method("AppInstanceIdReceived", &Receiver::AppInstanceIdReceived);
        t.Method("onConversionDataSuccess", &Receiver::onConversionDataSuccess);
        t.Method("onConversionDataFail", &Receiver::onConversionDataFail);
    }
    // Messages without an argument are stored with the colon too, so every entry has the same form
    // and can be compared or matched by prefix.
    void OnInitializeSucceeded() { got.push_back("OnInitializeSucceeded:"); }
    void OnInitializeFailed() { got.push_back("OnInitializeFailed:"); }
    void OnFetchSucceeded() { got.push_back("OnFetchSucceeded:"); }
    void OnFetchFailed() { got.push_back("OnFetchFailed:"); }
    void ConfigInitialized(const std::string& s) { got.push_back("ConfigInitialized:" + s); }
    void ConfigJsonReceiver(const std::string& s) { got.push_back("ConfigJsonReceiver:" + s); }
    void ConfigLoadFailed(const std::string& s) { got.push_back("ConfigLoadFailed:" + s); }
    void AppInstanceIdReceived(const std::string& s) { got.push_back("AppInstanceIdReceived:" + s); }
    void onConversionDataSuccess(const std::string& s) { got.push_back("onConversionDataSuccess:" + s); }
    void onConversionDataFail(const std::string& s) { got.push_back("onConversionDataFail:" + s); }
    std::vector<std::string> got;
};

// Parses each line on its own. A file that does not exist gives an empty list, while a malformed
// or blank line throws and fails the test.
std::vector<nlohmann::json> ReadLines(const fs::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

void WriteText(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text can be read back at once.
    std::ofstream(path, std::ios::trunc) << text;
}

class NativePluginsTest : public testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        // The mask outlives a single test, so it is cleared here and again in TearDown; a text
        // left in it would alter the files of later tests.
        engine::SecretMask::Clear();
        // The process id and the test name keep tests that run side by side from sharing a folder.
        dir_ = fs::temp_directory_path() /
               ("mansion-native-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        settings_.userDataFolder = (dir_ / "user").string();
        settings_.eventsFile = (dir_ / "events.jsonl").string();
        // With no delay an answer is still not given inside the call; it comes with a following
        // frame, so tests step a few frames before they look.
        settings_.remoteConfigLatency = 0;
        settings_.appInstanceIdLatency = 0;
        settings_.attributionDelay = 0;
    }
    void TearDown() override {
        // Cancelled before the engine is reset, so that no transfer begun by a plugin is delivered
        // into the next test's scene.
        engine::HttpClient::Shared().CancelAll();
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        engine::SecretMask::Clear();
        fs::remove_all(dir_);
    }
    // Creates an object under the name a plugin sends to. It has to exist before the answer is
    // due, or there is nobody to record the message.
    Receiver& MakeReceiver(const char* name) {
        return *engine::GameObject::Create(name)->AddComponent<Receiver>();
    }
    static engine::IAndroidBridge& bridge() { return engine::Platform::bridge(); }

    fs::path dir_;
    engine::NativePluginSettings settings_;
};

TEST_F(NativePluginsTest, EveryAnalyticsCallBecomesOneTypedJsonLine) {
    engine::InstallNativePlugins(settings_);
    NativeBundle bundle;
    bundle.PutString("level", "3");
    bundle.PutBool("first", true);
    bundle.PutInt("count", 7);
    // This value is 1099511627776, which does not fit in 32 bits, so it also shows that a long is
    // not cut down to an int.
    bundle.PutLong("big", std::int64_t{1} << 40);
    bundle.PutFloat("ratio", 0.1f);
    bundle.PutDouble("value", 0.5);
    bridge().CallStatic(native::kAnalyticsClass, "logEvent", {std::string("plain")});
    bridge().CallStatic(native::kAnalyticsClass, "logEvent", {std::string("typed"), bundle});
    bridge().CallStatic(native::kAnalyticsClass, "setUserProperty", {std::string("ad_network"), std::string("organic")});
    bridge().CallStatic(native::kAnalyticsClass, "setConsent", {false});

    auto lines = ReadLines(settings_.eventsFile);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["method"], "logEvent");
    EXPECT_EQ(lines[0]["event"], "plain");
    // An event logged without a bundle has no parameters member at all, rather than an empty one.
    EXPECT_FALSE(lines[0].contains("parameters"));
    const auto& p = lines[1]["parameters"];
    EXPECT_EQ(p["level"], (nlohmann::json{{"type", "String"}, {"value", "3"}}));
    EXPECT_EQ(p["first"], (nlohmann::json{{"type", "boolean"}, {"value", true}}));
    EXPECT_EQ(p["count"], (nlohmann::json{{"type", "int"}, {"value", 7}}));
    EXPECT_EQ(p["big"], (nlohmann::json{{"type", "long"}, {"value", std::int64_t{1} << 40}}));
    EXPECT_EQ(p["ratio"]["type"], "float");
    // Widened to a double first, 0.1f would be written as 0.10000000149011612.
    EXPECT_EQ(p["ratio"]["value"].dump(), "0.1") << "a float is written as its own shortest decimal";
    EXPECT_EQ(p["value"], (nlohmann::json{{"type", "double"}, {"value", 0.5}}));
    // The time is exactly zero because no frame has been ticked since the engine was reset.
    EXPECT_EQ(lines[2], (nlohmann::json{{"time", 0.0}, {"method", "setUserProperty"}, {"name", "ad_network"},
                                        {"value", "organic"}}));
    EXPECT_EQ(lines[3]["consent"], false);

    // Parameters keep the bundle's order in the line.
    std::ifstream in(settings_.eventsFile);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_LT(second.find("\"level\""), second.find("\"value\""));
}

TEST_F(NativePluginsTest, TheEventsFileStartsEmptyUnlessAppending) {
    WriteText(settings_.eventsFile, "{\"old\":1}\n");
    engine::InstallNativePlugins(settings_);
    bridge().CallStatic(native::kAnalyticsClass, "logEvent", {std::string("a")});
    // Only the new event is left, so installing has emptied the file that already held a line.
    EXPECT_EQ(ReadLines(settings_.eventsFile).size(), 1u);

    settings_.appendEvents = true;
    engine::InstallNativePlugins(settings_);
    bridge().CallStatic(native::kAnalyticsClass, "logEvent", {std::string("b")});
    auto lines = ReadLines(settings_.eventsFile);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "b");
}

TEST_F(NativePluginsTest, RegisteredSecretsNeverReachTheEventsOrCrashFiles) {
    engine::SecretMask::Add("dev-key-1234567");
    settings_.crashReportFile = (dir_ / "crash.jsonl").string();
    auto plugins = engine::InstallNativePlugins(settings_);
    NativeBundle bundle;
    bundle.PutString("note", "key=dev-key-1234567;");
    bridge().CallStatic(native::kAnalyticsClass, "logEvent", {std::string("leak"), bundle});
    // Crash lines are held back until collection is decided, so without this call there would be
    // no crash file to search.
    bridge().CallStatic(native::kCrashReportingClass, "setCrashlyticsCollectionEnabled", {true});
    bridge().CallStatic(native::kCrashReportingClass, "log", {std::string("init with dev-key-1234567")});
    for (const fs::path& f : {fs::path(settings_.eventsFile), fs::path(settings_.crashReportFile)}) {
        std::ifstream in(f);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all.find("dev-key-1234567"), std::string::npos) << f;
        // The mask itself must be present, or an empty or missing file would pass the check above.
        EXPECT_NE(all.find("***"), std::string::npos) << f;
    }
}

TEST_F(NativePluginsTest, TheAppInstanceIdArrivesLaterByMessageAndStaysForTheInstall) {
    auto& receiver = MakeReceiver(native::kAppInstanceIdReceiver);
    engine::InstallNativePlugins(settings_);
    bridge().CallStatic(native::kAnalyticsClass, "getAppInstanceId");
    // The id is not given inside the call, even with the latency set to zero.
    EXPECT_TRUE(receiver.got.empty());
    Frames(3);
    ASSERT_EQ(receiver.got.size(), 1u);
    std::string first = receiver.got[0];
    // Longer than the bare prefix, so the message carries a non-empty id.
    EXPECT_GT(first.size(), std::string("AppInstanceIdReceived:").size());

    engine::InstallNativePlugins(settings_);  // a later run with the same user data
    bridge().CallStatic(native::kAnalyticsClass, "getAppInstanceId");
    Frames(3);
    ASSERT_EQ(receiver.got.size(), 2u);
    // The receiver lives on across the second install and holds both messages. Equal texts mean
    // the id was read back from the user data rather than made anew.
    EXPECT_EQ(receiver.got[1], first);
}

// What one initialise and fetch produced: the messages in the order they arrived, and the key and
// value pairs listed afterwards.
struct RemoteRun {
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, std::string>> listed;
};

class RemoteConfigTest : public NativePluginsTest {
protected:
    void SetUp() override {
        // The base creates the folder that the source file is written into, so it has to run
        // first.
        NativePluginsTest::SetUp();
        source_ = dir_ / "remote.json";
        // One member of each kind, to show how a boolean, a whole number, a text, a fraction and a
        // null come out when the values are listed as text.
        WriteText(source_, R"({"INTERSTITIALS_ACTIVE": true, "INTERSTITIAL_AD_TIME_INTERVAL": 45, "ads_mediation": "MP",
                              "ratio": 0.25, "nothing": null})");
        settings_.remoteConfigSource = source_.string();
    }
    // Asks for the instance anew each time, so after another install the caller talks to the
    // plugin that is installed now.
    NativeObject Component() { return bridge().CallStatic(native::kRemoteConfigClass, "getInstance").Object(); }
    // Initialises with `interval`, fetches once and reads the list the way the game does.
    RemoteRun InitializeAndFetch(std::int32_t interval = 3600) {
        Receiver& r = receiver();
        // Drops the messages of earlier runs, so what is returned below belongs to this run alone.
        r.got.clear();
        NativeObject c = Component();
        c.Call("initialize", {interval});
        // Lets the answer to initialize arrive before the fetch is asked for, which keeps the
        // order of the two messages fixed.
        Frames(3);
        c.Call("fetch");
        Frames(3);
        RemoteRun run;
        run.messages = r.got;
        NativeObject list = c.Call("getRemoteConfigs").Object();
        // The list is walked through the bridge by size and index, and each item gives its key and
        // value as fields, not through method calls.
        for (std::int32_t i = 0; i < list.Call("size").Int(); ++i) {
            NativeObject item = list.Call("get", {i}).Object();
            run.listed.emplace_back(item.Get("key").String(), item.Get("value").String());
        }
        return run;
    }
    Receiver& receiver() {
        // A test may run this more than once in the same scene. Reusing the object keeps a single
        // receiver under the name, so messages cannot go to one while the test reads another.
        if (engine::GameObject* o = engine::Engine::Get().Find(native::kRemoteConfigReceiver))
            return *o->GetComponent<Receiver>();
        return MakeReceiver(native::kRemoteConfigReceiver);
    }
    fs::path source_;
};

TEST_F(RemoteConfigTest, AFetchFromAFileListsEveryValueAsText) {
    engine::InstallNativePlugins(settings_);
    RemoteRun run = InitializeAndFetch();
    EXPECT_EQ(run.messages, (std::vector<std::string>{"OnInitializeSucceeded:", "OnFetchSucceeded:"}));
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(run.listed, (std::vector<P>{{"INTERSTITIALS_ACTIVE", "true"},
                                          {"INTERSTITIAL_AD_TIME_INTERVAL", "45"},
                                          {"ads_mediation", "MP"},
                                          {"ratio", "0.25"}}))
        << "in file order, null members left out";
}

TEST_F(RemoteConfigTest, JsonModeSendsTheObjectTextToTheJsonReceiver) {
    settings_.remoteConfigAsJson = true;
    engine::InstallNativePlugins(settings_);
    RemoteRun run = InitializeAndFetch();
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0], "ConfigInitialized:initialized");
    ASSERT_TRUE(run.messages[1].starts_with("ConfigJsonReceiver:"));
    // The prefix "ConfigJsonReceiver:" is 19 characters long, so the rest is the JSON text alone.
    auto json = nlohmann::json::parse(run.messages[1].substr(19));
    EXPECT_EQ(json["INTERSTITIAL_AD_TIME_INTERVAL"], 45);
}

TEST_F(RemoteConfigTest, FailuresAnswerThroughTheFailureReceivers) {
    struct Case {
        const char* what;
        // Changes a copy of the fixture's settings, and for some cases also rewrites the source
        // file that they name.
        std::function<void(engine::NativePluginSettings&)> set;
        std::vector<std::string> list;   // messages in list mode
        // List mode says only that something failed, while JSON mode sends a reason. After a
        // failed initialise, that reason is that the fetch came before initialize.
        const char* jsonFailure;         // what the JSON-mode reason mentions
    };
    const std::vector<Case> cases{
        {"told to fail the fetch", [](auto& s) { s.failRemoteFetch = true; },
         {"OnInitializeSucceeded:", "OnFetchFailed:"}, "told to fail"},
        {"told to fail initialising", [](auto& s) { s.failRemoteInitialize = true; },
         {"OnInitializeFailed:", "OnFetchFailed:"}, "before initialize"},
        {"no source", [](auto& s) { s.remoteConfigSource.clear(); }, {"OnInitializeSucceeded:", "OnFetchFailed:"},
         "no remote configuration source"},
        {"a missing file", [this](auto& s) { s.remoteConfigSource = (dir_ / "absent.json").string(); },
         {"OnInitializeSucceeded:", "OnFetchFailed:"}, "absent.json"},
        {"not an object", [this](auto& s) { WriteText(source_, "[1,2]"); s.remoteConfigSource = source_.string(); },
         {"OnInitializeSucceeded:", "OnFetchFailed:"}, "not an object"},
        {"not JSON", [this](auto& s) { WriteText(source_, "{oops"); s.remoteConfigSource = source_.string(); },
         {"OnInitializeSucceeded:", "OnFetchFailed:"}, "not JSON"},
    };
    for (const Case& c : cases) {
        for (bool asJson : {false, true}) {
            // Removes values cached by earlier cases, so that a fetch meant to fail cannot be
            // answered from them.
            fs::remove_all(settings_.userDataFolder);
            // Starts each case from the same settings, so one case's failure switch does not carry
            // over to the next.
            engine::NativePluginSettings s = settings_;
            c.set(s);
            s.remoteConfigAsJson = asJson;
            engine::InstallNativePlugins(s);
            RemoteRun run = InitializeAndFetch();
            if (!asJson) {
                EXPECT_EQ(run.messages, c.list) << c.what;
            } else {
                ASSERT_FALSE(run.messages.empty()) << c.what;
                // The last message is the answer to the fetch. What comes before it differs
                // between the cases, so it is not compared in this mode.
                EXPECT_TRUE(run.messages.back().starts_with("ConfigLoadFailed:")) << c.what;
                EXPECT_NE(run.messages.back().find(c.jsonFailure), std::string::npos) << c.what << ": " << run.messages.back();
            }
            EXPECT_TRUE(run.listed.empty()) << c.what;
        }
    }
}

TEST_F(RemoteConfigTest, TheMinimumFetchIntervalAnswersFromTheCacheAcrossRuns) {
    auto plugins = engine::InstallNativePlugins(settings_);
    // The first run reads the source and leaves the values in the user data folder, where the next
    // install finds them.
    InitializeAndFetch(3600);
    EXPECT_EQ(plugins.remoteConfig->sourceReads(), 1);

    WriteText(source_, R"({"ads_mediation": "IS"})");
    auto later = engine::InstallNativePlugins(settings_);  // the next run, an hour not yet passed
    RemoteRun cached = InitializeAndFetch(3600);
    // The interval of 3600 s has not passed, so the changed file is not opened and the four old
    // values are listed.
    EXPECT_EQ(later.remoteConfig->sourceReads(), 0);
    EXPECT_EQ(later.remoteConfig->cacheAnswers(), 1);
    EXPECT_EQ(cached.listed.size(), 4u);
    // The third entry in file order is ads_mediation, which still has its old value although the
    // file now says otherwise.
    EXPECT_EQ(cached.listed[2].second, "MP");

    auto eager = engine::InstallNativePlugins(settings_);
    // With an interval of zero even a cache written a moment ago is too old, so the source is read
    // and its single value replaces the four.
    RemoteRun fresh = InitializeAndFetch(0);
    EXPECT_EQ(eager.remoteConfig->sourceReads(), 1);
    ASSERT_EQ(fresh.listed.size(), 1u);
    EXPECT_EQ(fresh.listed[0].second, "IS");
}

TEST_F(RemoteConfigTest, AnotherSourceIsReadDespiteAFreshCache) {
    engine::InstallNativePlugins(settings_);
    InitializeAndFetch(3600);
    fs::path other = dir_ / "other.json";
    WriteText(other, R"({"k": "other"})");
    settings_.remoteConfigSource = other.string();
    // The interval is as long as before and has not passed, so it is the changed source alone that
    // makes the cached values unusable.
    auto plugins = engine::InstallNativePlugins(settings_);
    RemoteRun run = InitializeAndFetch(3600);
    EXPECT_EQ(plugins.remoteConfig->sourceReads(), 1);
    ASSERT_EQ(run.listed.size(), 1u);
    EXPECT_EQ(run.listed[0].second, "other");
}

TEST_F(RemoteConfigTest, AnHttpSourceIsFetchedWithTheHttpClient) {
    httplib::Server server;
    server.set_keep_alive_max_count(1);
    server.Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"BANNERS_ACTIVE": "true"})", "application/json");
    });
    server.Get("/down", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Waits in wall time until the receiver holds n messages in total, counted from its creation.
    // The fixed three frames used for files could go by before a real transfer has finished. On a
    // timeout it just returns, and the size check after it reports the failure.
    auto pump = [](Receiver& r, std::size_t n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (r.got.size() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frames(1);
        }
    };

    std::string base = "http://127.0.0.1:" + std::to_string(port);
    settings_.remoteConfigSource = base + "/config.json";
    auto plugins = engine::InstallNativePlugins(settings_);
    // The receiver is created before initialize is called, so that the first answer has somewhere
    // to go.
    Receiver& r = receiver();
    NativeObject c = Component();
    // A zero interval lets the second fetch below go out to the source instead of being answered
    // from the values just received.
    c.Call("initialize", {std::int32_t{0}});
    c.Call("fetch");
    // Two messages: one for initialize and one for the fetch.
    pump(r, 2);
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[1], "OnFetchSucceeded:");

    // Points the running plugin at a path that answers 503, without installing again, so the
    // values it holds stay in place.
    plugins.remoteConfig->SetSource(base + "/down");
    c.Call("fetch");
    pump(r, 3);
    ASSERT_EQ(r.got.size(), 3u);
    EXPECT_EQ(r.got[2], "OnFetchFailed:");
    NativeObject item = Component().Call("getRemoteConfigs").Object().Call("get", {std::int32_t{0}}).Object();
    EXPECT_EQ(item.Get("value").String(), "true") << "a failed fetch leaves the last values";
    // The thread refers to the local server, so it is stopped and joined before the server is
    // destroyed.
    server.stop();
    t.join();
}

TEST_F(RemoteConfigTest, AnItemThatCannotBeReadAnswersAFailure) {
    auto plugins = engine::InstallNativePlugins(settings_);
    InitializeAndFetch();
    // This affects reading an item only; the size below still reports the four values.
    plugins.remoteConfig->SetFailItemReads(true);
    NativeObject list = Component().Call("getRemoteConfigs").Object();
    EXPECT_EQ(list.Call("size").Int(), 4);
    NativeValue item = list.Call("get", {std::int32_t{0}});
    EXPECT_TRUE(item.Failed());
    EXPECT_TRUE(list.Call("get", {std::int32_t{9}}).Failed()) << "an index out of range throws natively too";
}

TEST_F(NativePluginsTest, CrashLinesWaitForTheDecisionThenAreWrittenOrDropped) {
    fs::path report = dir_ / "crash.jsonl";
    settings_.crashReportFile = report.string();
    // Goes through both decisions with the same calls before and after, so the outcome differs
    // only by the flag.
    for (bool enabled : {true, false}) {
        // Removes the report of the pass before; otherwise its lines would be there when the
        // refused pass expects none.
        fs::remove(report);
        auto plugins = engine::InstallNativePlugins(settings_);
        bridge().CallStatic(native::kCrashReportingClass, "log", {std::string("before the decision")});
        EXPECT_FALSE(fs::exists(report));
        // The line is held in memory, and the missing file above shows that nothing is written
        // before the decision.
        EXPECT_EQ(plugins.crashReporting->bufferedLines(), 1u);
        bridge().CallStatic(native::kCrashReportingClass, "setCrashlyticsCollectionEnabled", {enabled});
        bridge().CallStatic(native::kCrashReportingClass, "log", {std::string("after")});
        // A refused decision may leave no file at all, which counts here as no lines.
        auto lines = fs::exists(report) ? ReadLines(report) : std::vector<nlohmann::json>{};
        if (enabled) {
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0]["message"], "before the decision");
            EXPECT_EQ(lines[1]["message"], "after");
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // The decision empties the buffer either way: the held line is written out when enabled
        // and thrown away when not.
        EXPECT_EQ(plugins.crashReporting->bufferedLines(), 0u);
    }
}

TEST_F(NativePluginsTest, DeviceServicesAnswerThroughTheirInstance) {
    // The second pass installs over the first, so it also shows that new settings replace the old
    // ones.
    for (bool hms : {false, true}) {
        settings_.hmsOnly = hms;
        settings_.storefront = hms ? 1 : 0;
        settings_.installedApps = {"com.example.companion"};
        engine::InstallNativePlugins(settings_);
        // The services are reached through a static field holding the instance, whereas the remote
        // configuration is reached through a static method.
        NativeObject instance = bridge().GetStatic(native::kDeviceServicesClass, "instance").Object();
        ASSERT_TRUE(instance);
        EXPECT_EQ(instance.Call("IsHmsOnly").Bool(), hms);
        EXPECT_EQ(instance.Call("GetStorefront").Int(), hms ? 1 : 0);
        EXPECT_TRUE(instance.Call("IsAppInstalled", {std::string("com.example.companion")}).Bool());
        EXPECT_FALSE(instance.Call("IsAppInstalled", {std::string("com.example.other")}).Bool());
    }
}

TEST(AttributionAnswerTest, FlagTextsParse) {
    using K = engine::AttributionAnswer::Kind;
    struct Case {
        const char* text;
        bool ok;
        K kind;
        const char* source;
        const char* campaign;
    };
    // The source runs up to the next colon and whatever follows is the campaign, so
    // "non-organic:adnet_a:a:b" gives the campaign "a:b". An empty source is refused, and so is a
    // kind written with a capital.
    const std::vector<Case> cases{
        {"organic", true, K::Organic, "", ""},
        {"none", true, K::None, "", ""},
        {"fail", true, K::Fail, "", ""},
        {"non-organic:adnet_a:summer", true, K::NonOrganic, "adnet_a", "summer"},
        {"non-organic:adnet_a", true, K::NonOrganic, "adnet_a", ""},
        {"non-organic:adnet_a:a:b", true, K::NonOrganic, "adnet_a", "a:b"},
        {"non-organic::summer", false, K::Organic, "", ""},
        {"Organic", false, K::Organic, "", ""},
        {"", false, K::Organic, "", ""},
    };
    for (const Case& c : cases) {
        engine::AttributionAnswer a;
        std::string error;
        EXPECT_EQ(engine::AttributionAnswer::Parse(c.text, a, error), c.ok) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
        // After a refused text the kind, source and campaign in the table are just fillers and are
        // not compared.
        if (!c.ok) continue;
        EXPECT_EQ(a.kind, c.kind) << c.text;
        EXPECT_EQ(a.mediaSource, c.source) << c.text;
        EXPECT_EQ(a.campaign, c.campaign) << c.text;
    }
}

TEST_F(NativePluginsTest, TheAttributionSdkAnswersAfterItsDelayOrNotAtAll) {
    struct Case {
        const char* answer;
        // Compared as a prefix, so members that follow the listed ones in the JSON do not matter.
        std::string expected;  // empty: no message
    };
    const std::vector<Case> cases{
        {"organic", "onConversionDataSuccess:{\"af_status\":\"Organic\""},
        {"non-organic:adnet_a:summer",
         "onConversionDataSuccess:{\"af_status\":\"Non-organic\",\"media_source\":\"adnet_a\",\"campaign\":\"summer\""},
        {"fail", "onConversionDataFail:"},
        {"none", ""},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh scene and clock: an old receiver would still hold its messages,
        // and an old plugin could still have an answer due.
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        Receiver& r = MakeReceiver("AppsFlyerProvider");
        std::string error;
        ASSERT_TRUE(engine::AttributionAnswer::Parse(c.answer, settings_.attribution, error));
        settings_.attributionDelay = 2.0;
        auto plugins = engine::InstallNativePlugins(settings_);
        bridge().CallStatic(native::kAttributionClass, "initSDK",
                            {std::string("dev-key"), std::string("app"), std::string("AppsFlyerProvider")});
        bridge().CallStatic(native::kAttributionClass, "startSDK");
        // Started a second time on purpose; the count of one message below fails if each start
        // brings its own answer.
        bridge().CallStatic(native::kAttributionClass, "startSDK");
        Frames(110);  // 1.83 s
        EXPECT_TRUE(r.got.empty()) << c.answer;
        // Brings the total to 130 frames, or 2.17 s, just past the delay of 2 s.
        Frames(20);
        if (c.expected.empty()) {
            // For "none" the silence is checked again after the delay, since before it the other
            // answers are silent as well.
            EXPECT_TRUE(r.got.empty()) << c.answer;
        } else {
            ASSERT_EQ(r.got.size(), 1u) << c.answer << ": one answer however often it is started";
            EXPECT_TRUE(r.got[0].starts_with(c.expected)) << r.got[0];
        }
        EXPECT_TRUE(plugins.attribution->hadDevKey());
    }
}

}  // namespace
