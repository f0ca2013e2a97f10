/*
 * Drives the native remote-configuration component and keeps a string copy of its values. The
 * static entry points forward to the live object held in instance, which calls the native side;
 * answers come back as messages to the receivers. A successful fetch is either read item by item
 * or received as one JSON text, and both build a fresh map before replacing the old one.
 * FetchSucceeded and FetchFailed are where outcomes meet: they set the static flags and raise the
 * events. Flags and events are shared by the class, while the values belong to the object.
 */
#include "sdk/tracking/FirebaseRemoteConfig.h"

#include "engine/core/FieldJson.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "sdk/tracking/SdkHost.h"

namespace sdk {
namespace {

constexpr const char* kClass = "FirebaseRemoteConfig :: ";

}  // namespace

// The strings are the message names the native component uses; ones that differ from them would
// not reach a receiver.
void FirebaseRemoteConfig::Describe(engine::ComponentType& t) {
    t.Method("ConfigInitialized", &FirebaseRemoteConfig::ConfigInitialized);
    t.Method("OnInitializeSucceeded", &FirebaseRemoteConfig::OnInitializeSucceeded);
    t.Method("OnInitializeFailed", &FirebaseRemoteConfig::OnInitializeFailed);
    t.Method("ConfigLoadFailed", &FirebaseRemoteConfig::ConfigLoadFailed);
    t.Method("OnFetchFailed", &FirebaseRemoteConfig::OnFetchFailed);
    t.Method("OnFetchSucceeded", &FirebaseRemoteConfig::OnFetchSucceeded);
    t.Method("ConfigJsonReceiver", &FirebaseRemoteConfig::ConfigJsonReceiver);
}

void FirebaseRemoteConfig::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "firebaseConfigInitialized", firebaseConfigInitialized_);
    engine::State(v, "firebaseConfigReady", firebaseConfigReady);
    engine::State(v, "firebaseConfigFetched", firebaseConfigFetched);
    engine::State(v, "values", valueCount_);
}

void FirebaseRemoteConfig::Awake() {
    // The object that woke last becomes the one the static functions use.
    instance = this;
}

void FirebaseRemoteConfig::OnDestroy() {
    // The check keeps an older object, destroyed late, from unregistering the one that replaced
    // it.
    if (instance.get() == this) instance = nullptr;
}

void FirebaseRemoteConfig::Initialize() {
    // Records that initialisation was requested, not that it succeeded: it is set even when no
    // object exists or the native side fails later.
    firebaseConfigInitialized_ = true;
    if (FirebaseRemoteConfig* c = instance.get())
        c->InitializeNative(kMinimumFetchInterval);
    else
        engine::Log::Warning(std::string(kClass) + "Initialize :: no FirebaseRemoteConfig object exists");
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
    if (FirebaseRemoteConfig* c = instance.get()) c->FetchNative();
}

void FirebaseRemoteConfig::FetchRemoteConfig() {
    FetchNative();
}

std::string FirebaseRemoteConfig::GetValueForKey(std::string_view key) {
    FirebaseRemoteConfig* c = instance.get();
    if (c == nullptr) return {};
    // The map's transparent comparator lets the string_view be looked up without building a string
    // first.
    auto it = c->remoteConfigs_.find(key);
    return it != c->remoteConfigs_.end() ? it->second : std::string();
}

// On an HMS-only device no event is raised and remoteConfigJava stays empty.
void FirebaseRemoteConfig::InitializeNative(int minimumFetchInterval) {
    // Devices without the usual mobile services have no remote configuration: stay inert.
    if (SdkHost::Get().IsHmsOnly()) return;
    engine::IAndroidBridge& bridge = engine::Platform::bridge();
    engine::NativeValue got = bridge.CallStatic(engine::native::kRemoteConfigClass, "getInstance");
    remoteConfigJava = got.Object();
    if (!remoteConfigJava) {
        engine::Log::Error(std::string(kClass) + "Initialize :: the native component is not available");
        // A missing native component is reported as a failed fetch, so listeners waiting for a
        // fetch result are released although no fetch was started.
        FetchFailed();
        return;
    }
    remoteConfigJava.Call("initialize", {static_cast<std::int32_t>(minimumFetchInterval)});
}

void FirebaseRemoteConfig::FetchNative() {
    if (SdkHost::Get().IsHmsOnly()) return;
    // A fetch before a successful InitializeNative ends here with a warning and raises neither
    // fetched event.
    if (!remoteConfigJava) {
        engine::Log::Warning(std::string(kClass) + "FetchRemoteConfig :: not initialised");
        return;
    }
    remoteConfigJava.Call("fetch");
}

void FirebaseRemoteConfig::ConfigInitialized(const std::string& /*message*/) {
    FirebaseRemoteConfigInitializedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::OnInitializeSucceeded() {
    FirebaseRemoteConfigInitializedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::OnInitializeFailed() {
    FetchFailed();
}

void FirebaseRemoteConfig::ConfigLoadFailed(const std::string& /*message*/) {
    FetchFailed();
}

void FirebaseRemoteConfig::OnFetchFailed() {
    FetchFailed();
}

void FirebaseRemoteConfig::OnFetchSucceeded() {
    GetRemoteConfigData();
}

// The new values are collected apart and replace the old ones only when every item was read:
// a native failure half-way must neither lose the values already there nor leave the caller
// waiting for a fetch result that never comes.
void FirebaseRemoteConfig::GetRemoteConfigData() {
    engine::NativeObject list;
    // An empty failure text means all is well so far; each later step runs only while it stays
    // empty, and the first problem found is the one logged.
    std::string failure;
    std::map<std::string, std::string, std::less<>> values;
    if (remoteConfigJava) {
        engine::NativeValue got = remoteConfigJava.Call("getRemoteConfigs");
        list = got.Object();
        if (got.Failed()) failure = got.failure();
    }
    if (!list && failure.empty()) failure = "no list of values";
    if (failure.empty()) {
        engine::NativeValue size = list.Call("size");
        if (size.Failed()) failure = size.failure();
        // The loop stops at the first failing item. A size of 0 is not a failure: the result is an
        // empty map, which replaces the old values.
        for (std::int32_t i = 0; failure.empty() && i < size.Int(); ++i) {
            engine::NativeValue got = list.Call("get", {i});
            engine::NativeObject item = got.Object();
            if (got.Failed() || !item) {
                failure = got.Failed() ? got.failure() : "item " + std::to_string(i) + " is missing";
            } else {
                engine::NativeValue key = item.Get("key");
                engine::NativeValue value = item.Get("value");
                // One item without a text key and value fails the whole fetch. When two items
                // share a key, the later one wins.
                if (key.Get<std::string>() == nullptr || value.Get<std::string>() == nullptr)
                    failure = "item " + std::to_string(i) + " has no text key and value";
                else
                    values.insert_or_assign(key.String(), value.String());
            }
            // Released on every pass, the failing one included, so a long list does not pile up
            // native references.
            item.Release();
        }
    }
    // Released before the outcome is examined, so that the failure return below cannot skip it.
    list.Release();
    if (!failure.empty()) {
        engine::Log::Error(std::string(kClass) + "GetRemoteConfigData :: " + failure);
        FetchFailed();
        return;
    }
    remoteConfigs_ = std::move(values);
    FetchSucceeded();
}

void FirebaseRemoteConfig::ConfigJsonReceiver(const std::string& json) {
    // An empty text keeps the present values and still counts as a successful fetch.
    if (!json.empty()) {
        // Text that nests too deeply is turned into a discarded value without being parsed, so it
        // takes the same failure path as malformed JSON.
        nlohmann::ordered_json parsed = engine::JsonNestingExceeds(json)
                                            ? nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded)
                                            : nlohmann::ordered_json::parse(json, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            engine::Log::Error(std::string(kClass) + "ConfigJsonReceiver :: the configuration is not a JSON object");
            FetchFailed();
            return;
        }
        std::map<std::string, std::string, std::less<>> values;
        for (const auto& [key, value] : parsed.items()) {
            if (value.is_null()) continue;  // a null reads as not configured
            // Strings are stored bare and other kinds as JSON text:
            // {"a":"x","b":5,"c":null,"d":[1,2]} gives a = x, b = 5 and d = [1,2], with no entry
            // for c.
            values.insert_or_assign(key, value.is_string() ? value.get<std::string>() : value.dump());
        }
        remoteConfigs_ = std::move(values);
    }
    FetchSucceeded();
}

void FirebaseRemoteConfig::FetchSucceeded() {
    // The flags and the count are updated before the event, and callers replace the map before
    // calling, so listeners already read the new values.
    firebaseConfigReady = true;
    firebaseConfigFetched = true;
    valueCount_ = static_cast<int>(remoteConfigs_.size());
    FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::FetchFailed() {
    // Marks the fetch as ended but leaves firebaseConfigReady alone, so it stays true if an
    // earlier fetch succeeded.
    firebaseConfigFetched = true;
    FirebaseRemoteConfigFetchedFailEvent.Invoke();
}

void FirebaseRemoteConfig::ResetClassState() {
    // Drops the reference without destroying the object. GetValueForKey then answers "" although
    // the object still holds its values.
    instance = nullptr;
    firebaseConfigInitialized_ = false;
    firebaseConfigReady = false;
    firebaseConfigFetched = false;
    FirebaseRemoteConfigInitializedSuccessfulEvent.Clear();
    FirebaseRemoteConfigFetchedSuccessfulEvent.Clear();
    FirebaseRemoteConfigFetchedFailEvent.Clear();
}

}  // namespace sdk
