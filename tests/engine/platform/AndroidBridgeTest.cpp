/*
 * Checks how calls to Android classes travel through the bridge, using a simulated registry in
 * place of a real Java side. A test registers a NativeClass built from lambdas, calls it by class
 * and method name through the bridge interface, and reads the result as a NativeValue. Lookups
 * that fail give an empty value and a warning, while a method that throws gives a failed value and
 * an error. Answers sent from another thread reach a component as messages when a frame runs.
 */
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace {

using engine::NativeArg;
using engine::NativeArgs;
using engine::NativeBundle;
using engine::NativeCall;
using engine::NativeClass;
using engine::NativeObject;
using engine::NativeType;
using engine::NativeValue;
using platform_test::LogCapture;

constexpr const char* kAnalytics = "com.example.analytics.Bridge";

class AndroidBridgeTest : public platform_test::PlatformTest {
protected:
    // Classes are registered through this concrete type but called through the interface below, so
    // the tests use the same calls as game code.
    static engine::SimulatedAndroidBridge& registry() { return engine::Platform::simulatedBridge(); }
    static engine::IAndroidBridge& bridge() { return engine::Platform::bridge(); }
};

TEST_F(AndroidBridgeTest, EachArgumentTypeReachesTheMethodRegisteredForIt) {
    struct Case {
        const char* name;
        NativeType type;
        NativeArg argument;
    };
    NativeBundle bundle;
    bundle.PutString("ad_type", "rewarded");
    bundle.PutDouble("value", 0.5);
    // The long is 2 to the power of 40, which a 32-bit int could not hold, so narrowing on the way
    // would show. The float and double values are exact in binary, which makes comparing them for
    // equality sound.
    const std::vector<Case> cases{
        {"withString", NativeType::String, std::string("level_start")},
        {"withBool", NativeType::Bool, true},
        {"withInt", NativeType::Int, std::int32_t{3600}},
        {"withLong", NativeType::Long, std::int64_t{1} << 40},
        {"withFloat", NativeType::Float, 0.25f},
        {"withDouble", NativeType::Double, 0.125},
        {"withBundle", NativeType::Bundle, bundle},
    };
    auto cls = std::make_shared<NativeClass>(kAnalytics);
    std::vector<std::pair<std::string, NativeArg>> received;
    // Each method records its own copy of the name, which shows which one really ran. The list is
    // captured by reference and has to outlive the calls.
    for (const Case& c : cases)
        cls->Static(c.name, {c.type}, [&received, name = std::string(c.name)](const NativeCall& call) {
            received.emplace_back(name, call.args.at(0));
            return NativeValue{};
        });
    registry().Register(cls);

    for (const Case& c : cases) {
        LogCapture warnings;
        NativeValue result = bridge().CallStatic(kAnalytics, c.name, {c.argument});
        EXPECT_TRUE(result.IsEmpty()) << c.name;
        EXPECT_FALSE(result.Failed()) << c.name;
        ASSERT_FALSE(received.empty()) << c.name;
        EXPECT_EQ(received.back().first, c.name);
        EXPECT_EQ(received.back().second, c.argument) << c.name;
        EXPECT_TRUE(warnings.lines.empty()) << c.name;
    }
    // Together with the check of the last entry in each round, the total shows that one call ran
    // exactly one method.
    EXPECT_EQ(received.size(), cases.size());
}

TEST_F(AndroidBridgeTest, OverloadsAreChosenByTheExactArgumentTypes) {
    std::vector<std::string> calls;
    auto cls = std::make_shared<NativeClass>(kAnalytics);
    cls->Static("logEvent", {NativeType::String}, [&](const NativeCall& c) {
        calls.push_back("plain " + c.String(0));
        return NativeValue{};
    });
    cls->Static("logEvent", {NativeType::String, NativeType::Bundle}, [&](const NativeCall& c) {
        calls.push_back("with " + std::to_string(c.Bundle(1).size()));
        return NativeValue{};
    });
    registry().Register(cls);

    NativeBundle params;
    params.PutInt("level", 2);
    bridge().CallStatic(kAnalytics, "logEvent", {"level_start"});
    bridge().CallStatic(kAnalytics, "logEvent", {"level_end", params});
    // Created after the two good calls, so the single line expected below belongs to the call with
    // an int, which is not converted to fit the String overload.
    LogCapture warnings;
    bridge().CallStatic(kAnalytics, "logEvent", {std::int32_t{5}});  // logEvent(int) does not exist
    EXPECT_EQ(calls, (std::vector<std::string>{"plain level_start", "with 1"}));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("has no static method logEvent(int)"), std::string::npos)
        << warnings.lines[0];
}

TEST_F(AndroidBridgeTest, UnknownClassesMethodsAndFieldsAreWarningsWithEmptyResults) {
    // The class is registered without members, so the method and field lookups fail at the member
    // and not already at the class.
    registry().Register(std::make_shared<NativeClass>(kAnalytics));
    LogCapture warnings;
    EXPECT_TRUE(bridge().CallStatic("com.example.Missing", "getInstance").IsEmpty());
    EXPECT_TRUE(bridge().CallStatic(kAnalytics, "setConsent", {false}).IsEmpty());
    EXPECT_TRUE(bridge().GetStatic(kAnalytics, "VERSION").IsEmpty());
    // A default handle is null, and calling through it is a warning with an empty result instead
    // of a crash.
    EXPECT_TRUE(NativeObject().Call("size").IsEmpty());
    ASSERT_EQ(warnings.lines.size(), 4u);
    EXPECT_TRUE(warnings.Contains("no native class 'com.example.Missing'"));
    EXPECT_TRUE(warnings.Contains("has no static method setConsent(boolean)"));
    EXPECT_TRUE(warnings.Contains("has no static field 'VERSION'"));
    EXPECT_TRUE(warnings.Contains("null native object"));
    EXPECT_FALSE(bridge().HasClass("com.example.Missing"));
}

// A remote-configuration component: a singleton with a list of key/value items.
std::shared_ptr<NativeClass> RemoteConfigClass(int& fetches) {
    // Makes a handle to an object with two string fields.
    auto item = [](std::string key, std::string value) {
        auto o = std::make_shared<engine::SimulatedNativeObject>("com.example.config.Item");
        o->SetField("key", std::move(key)).SetField("value", std::move(value));
        return NativeObject(o);
    };
    auto list = std::make_shared<engine::SimulatedNativeObject>("java.util.List");
    std::vector<NativeObject> items{item("BANNER_ACTIVE", "true"), item("LEVEL_CAP", "12")};
    list->Method("size", {},
                 [items](const NativeCall&) { return NativeValue(static_cast<std::int32_t>(items.size())); });
    // The index is cast to an unsigned type, so a negative one becomes huge and at() throws
    // std::out_of_range for it as for any index past the end.
    list->Method("get", {NativeType::Int}, [items](const NativeCall& c) {
        return NativeValue(items.at(static_cast<std::size_t>(c.Int(0))));
    });
    auto instance = std::make_shared<engine::SimulatedNativeObject>("com.example.config.Native");
    // The thread is joined, so the message has been sent by the time fetch returns. The counter
    // belongs to the caller and must outlive the class.
    instance->Method("fetch", {}, [&fetches](const NativeCall&) {
        ++fetches;
        // The native side answers later, from its own thread.
        std::thread([] { engine::MainThread::SendMessage("RemoteConfig", "OnFetchSucceeded", ""); }).join();
        return NativeValue{};
    });
    instance->Method("getRemoteConfigs", {},
                     [list](const NativeCall&) { return NativeValue(NativeObject(list)); });
    // The lambdas hold shared pointers, so the class keeps the instance alive, the instance the
    // list, and the list its items after this function returns.
    auto cls = std::make_shared<NativeClass>("com.example.config.Native");
    cls->Static("getInstance", {},
                [instance](const NativeCall&) { return NativeValue(NativeObject(instance)); });
    return cls;
}

class ConfigReceiver : public engine::Component {
    MANSION_COMPONENT(ConfigReceiver, engine::Component)
public:
    static void Describe(engine::ComponentType& t) {
        // Messages find their method by this string, so it must match the one the native side
        // sends. The handler takes no parameter although the message carries an empty text.
        t.Method("OnFetchSucceeded", &ConfigReceiver::OnFetchSucceeded);
    }
    void OnFetchSucceeded() { ++answers; }
    int answers = 0;
};

TEST_F(AndroidBridgeTest, ObjectHandlesReachInstanceMethodsAndFieldsAndAnswersComeBackAsMessages) {
    int fetches = 0;
    registry().Register(RemoteConfigClass(fetches));
    // The object's name is the address of the message and must equal the one used in fetch.
    auto* receiver = engine::GameObject::Create("RemoteConfig")->AddComponent<ConfigReceiver>();

    NativeObject config = bridge().CallStatic("com.example.config.Native", "getInstance").Object();
    ASSERT_TRUE(config);
    EXPECT_EQ(config.className(), "com.example.config.Native");
    config.Call("fetch");
    EXPECT_EQ(fetches, 1);
    // The message has already been sent from the other thread, yet nothing arrives before the
    // frame runs, which keeps component code on the main thread.
    EXPECT_EQ(receiver->answers, 0);
    Frame();
    EXPECT_EQ(receiver->answers, 1);

    NativeObject list = config.Call("getRemoteConfigs").Object();
    std::int32_t size = list.Call("size").Int();
    ASSERT_EQ(size, 2);
    std::vector<std::string> pairs;
    for (std::int32_t i = 0; i < size; ++i) {
        NativeObject item = list.Call("get", {i}).Object();
        pairs.push_back(item.Get("key").String() + "=" + item.Get("value").String());
        // Releasing clears this handle; the list holds its own, so later reads are not affected.
        item.Release();
        EXPECT_TRUE(item.IsNull());
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{"BANNER_ACTIVE=true", "LEVEL_CAP=12"}));
    // Typed reads do not convert: an int is not a long or a string.
    EXPECT_EQ(list.Call("size").Long(), 0);
    // A read of the wrong type gives that type's zero value, which looks the same as a real 0 or
    // empty string.
    EXPECT_EQ(list.Call("size").String(), "");
}

TEST_F(AndroidBridgeTest, ANativeMethodThatThrowsAnswersAFailureAndAnError) {
    auto cls = std::make_shared<NativeClass>(kAnalytics);
    // The lambda names its return type because a body that only throws would otherwise be deduced
    // as void.
    cls->Static("getAppInstanceId", {},
                [](const NativeCall&) -> NativeValue { throw std::runtime_error("services unavailable"); });
    registry().Register(cls);
    LogCapture errors(engine::LogType::Error);
    NativeValue result = bridge().CallStatic(kAnalytics, "getAppInstanceId");
    EXPECT_TRUE(result.Failed());
    // The failure text is the exception's what(), without the class and method name that the log
    // line adds.
    EXPECT_EQ(result.failure(), "services unavailable");
    EXPECT_TRUE(
        errors.Contains("com.example.analytics.Bridge.getAppInstanceId() threw: services unavailable"));
}

TEST_F(AndroidBridgeTest, RegisteringAgainReplacesAClassAndUnregisteringRemovesIt) {
    auto first = std::make_shared<NativeClass>(kAnalytics);
    first->StaticField("VERSION", std::string("1"));
    auto second = std::make_shared<NativeClass>(kAnalytics);
    second->StaticField("VERSION", std::string("2"));
    registry().Register(first);
    // Classes are kept by name, so this takes the place of the first one instead of adding fields
    // to it.
    registry().Register(second);
    EXPECT_EQ(bridge().GetStatic(kAnalytics, "VERSION").String(), "2");
    EXPECT_TRUE(registry().Unregister(kAnalytics));
    EXPECT_FALSE(bridge().HasClass(kAnalytics));
}

}  // namespace
