/*
 * Plays a remote-configuration component that reads its values from a file or URL. Initialize must
 * succeed first, because it sets the interval that Fetch needs. Fetch then tries the cache, and
 * after that the source; either way the text passes through ParseValues and ends in Succeed or
 * Fail, which send the answer message in the form chosen by the JSON option. Succeed replaces the
 * values that MakeList later copies into a list object, while a failed fetch leaves the earlier
 * values in place.
 */
#include "engine/native/SimulatedRemoteConfig.h"

#include "engine/core/FileRead.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/FieldJson.h"
#include "engine/core/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/native/NativeAnswer.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/SimulatedAndroidBridge.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kWhere = "NativeFirebaseRemoteConfig :: ";

bool IsUrl(const std::string& s) {
    return s.starts_with("http://") || s.starts_with("https://");
}

// Wall-clock seconds: the cache spans runs, whose game clocks start again at zero.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Answer(double latency, std::string method, std::string argument) {
    native::AnswerLater(latency, native::kRemoteConfigReceiver, std::move(method), std::move(argument));
}

}  // namespace

bool SimulatedRemoteConfig::ParseValues(const std::string& text, Values& out, std::string& error) {
    // Checked on the raw text, so input nested too deeply is turned away before a JSON tree is
    // built from it.
    if (JsonNestingExceeds(text)) {
        error = "the configuration is nested deeper than 128 levels";
        return false;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        error = "the configuration is not JSON";
        return false;
    }
    if (!json.is_object()) {
        error = std::string("the configuration is a JSON ") + json.type_name() + ", not an object";
        return false;
    }
    Values values;
    for (const auto& [key, value] : json.items()) {
        if (value.is_null()) continue;
        // Strings lose their quotes and other values keep their JSON text: "5" and 5 both give 5,
        // true gives true, and {"a": 1} gives {"a":1}. Members that are null are left out above.
        values.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    }
    // Assigned only after the whole text has passed, so a failure leaves the caller's values
    // untouched.
    out = std::move(values);
    return true;
}

std::shared_ptr<NativeClass> SimulatedRemoteConfig::MakeClass() {
    auto cls = std::make_shared<NativeClass>(native::kRemoteConfigClass);
    // The bridge keeps the plugin alive; the plugin's own objects only point back weakly.
    cls->Static("getInstance", {},
                [self = shared_from_this()](const NativeCall&) -> NativeValue { return self->Instance(); });
    return cls;
}

NativeObject SimulatedRemoteConfig::Instance() {
    // Built on the first call and then reused, so later getInstance calls get the same object.
    if (instance_) return instance_;
    auto object = std::make_shared<SimulatedNativeObject>(native::kRemoteConfigClass);
    // The component holds instance_, so a strong pointer in these lambdas would form a cycle and
    // neither would ever be freed.
    std::weak_ptr<SimulatedRemoteConfig> weak = weak_from_this();
    object->Method("initialize", {NativeType::Int}, [weak](const NativeCall& c) {
        if (auto s = weak.lock()) s->Initialize(c.Int(0));
        return NativeValue{};
    });
    object->Method("fetch", {}, [weak](const NativeCall&) {
        if (auto s = weak.lock()) s->Fetch();
        return NativeValue{};
    });
    object->Method("getRemoteConfigs", {}, [weak](const NativeCall&) -> NativeValue {
        if (auto s = weak.lock()) return s->MakeList();
        return {};
    });
    instance_ = NativeObject(object);
    return instance_;
}

NativeObject SimulatedRemoteConfig::MakeList() const {
    auto list = std::make_shared<SimulatedNativeObject>("java.util.ArrayList");
    // The list is a snapshot: both lambdas share this vector, and a later fetch changes values_
    // but not a list already handed out.
    auto items = std::make_shared<std::vector<NativeObject>>();
    for (const auto& [key, value] : values_) {
        auto item = std::make_shared<SimulatedNativeObject>(std::string(native::kRemoteConfigClass) +
                                                            "$RemoteConfig");
        item->SetField("key", key);
        item->SetField("value", value);
        items->emplace_back(item);
    }
    // Copied when the list is made, so switching the failure on or off affects later lists only.
    bool failReads = failItemReads_;
    list->Method("size", {}, [items](const NativeCall&) {
        return NativeValue(static_cast<std::int32_t>(items->size()));
    });
    list->Method("get", {NativeType::Int}, [items, failReads](const NativeCall& c) {
        std::int32_t i = c.Int(0);
        if (failReads)
            throw std::runtime_error("simulated failure reading remote config item " + std::to_string(i));
        if (i < 0 || static_cast<std::size_t>(i) >= items->size())
            throw std::out_of_range("index " + std::to_string(i) + " out of range");
        return NativeValue((*items)[static_cast<std::size_t>(i)]);
    });
    return NativeObject(list);
}

void SimulatedRemoteConfig::Initialize(std::int32_t interval) {
    // Failing here leaves interval_ as it was; if no earlier call succeeded it is still -1, and
    // Fetch will refuse to run.
    if (options_.failInitialize) {
        Log::Warning(std::string(kWhere) + "initialize :: told to fail");
        Answer(options_.latency, "OnInitializeFailed", "");
        return;
    }
    // A negative interval is raised to 0, since below zero means not initialized. At 0 no cache
    // age is small enough, so fetches go to the source.
    interval_ = std::max<std::int32_t>(0, interval);
    if (options_.asJson)
        Answer(options_.latency, "ConfigInitialized", "initialized");
    else
        Answer(options_.latency, "OnInitializeSucceeded", "");
}

void SimulatedRemoteConfig::Fetch() {
    if (interval_ < 0) return Fail("fetch before initialize");
    if (fetching_) return;  // one answer for fetches that overlap
    if (options_.failFetch) return Fail("told to fail");
    Values values;
    std::string text;
    // A cache hit passes store as false, so the entry keeps its first fetch time and expires on
    // schedule instead of being renewed by each use.
    if (FromCache(values, text)) {
        ++cacheAnswers_;
        return Succeed(std::move(values), std::move(text), false);
    }
    const std::string source = options_.source;
    if (source.empty()) return Fail("no remote configuration source is set");
    // Counted before the read, so failed attempts are included.
    ++sourceReads_;
    if (IsUrl(source)) {
        fetching_ = true;
        std::weak_ptr<SimulatedRemoteConfig> weak = weak_from_this();
        HttpRequest request;
        request.url = source;
        request.headers = {{"Accept", "application/json"}};
        request.timeout = 20;
        // The weak pointer lets the component go away during the request; the late response is
        // then ignored.
        HttpClient::Shared().Send(std::move(request), [weak, source](const HttpResponse& r) {
            auto s = weak.lock();
            if (!s) return;
            // Cleared before any outcome is handled, because a flag left set would make later
            // fetches return without an answer.
            s->fetching_ = false;
            if (!r.ok()) {
                std::string why =
                    r.error != HttpError::None ? r.errorText : "HTTP status " + std::to_string(r.status);
                return s->Fail("fetching " + source + " failed: " + why);
            }
            Values v;
            std::string error;
            if (!ParseValues(r.body, v, error)) return s->Fail(source + ": " + error);
            s->Succeed(std::move(v), r.body, true);
        });
        return;
    }
    // A file is read within this call, so fetching_ is not needed; only the answer is delayed.
    std::string error;
    if (!ReadFile(source, text, error)) return Fail(error);
    if (!ParseValues(text, values, error)) return Fail(source + ": " + error);
    Succeed(std::move(values), std::move(text), true);
}

void SimulatedRemoteConfig::Succeed(Values values, std::string text, bool store) {
    values_ = std::move(values);
    // The cache is written before text is moved into the answer; the other way round it would
    // store a moved-from string.
    if (store) StoreCache(text);
    if (options_.asJson)
        Answer(options_.latency, "ConfigJsonReceiver", std::move(text));
    else
        Answer(options_.latency, "OnFetchSucceeded", "");
}

// The reason reaches the receiver only in JSON mode; in list mode the message is empty and the log
// alone tells why.
void SimulatedRemoteConfig::Fail(const std::string& reason) {
    Log::Warning(std::string(kWhere) + "fetch :: " + reason);
    if (options_.asJson)
        Answer(options_.latency, "ConfigLoadFailed", reason);
    else
        Answer(options_.latency, "OnFetchFailed", "");
}

// A missing, unreadable or malformed cache counts as a miss, not an error, so Fetch simply goes on
// to the source.
bool SimulatedRemoteConfig::FromCache(Values& values, std::string& text) const {
    if (options_.cacheFile.empty()) return false;
    std::string stored, unreadable;
    if (!ReadRegularFile(options_.cacheFile, kMaxSettingsFileBytes, stored, unreadable)) return false;
    Json cache = Json::parse(stored, nullptr, false);
    if (cache.is_discarded() || !cache.is_object()) return false;
    const auto source = cache.find("source");
    const auto at = cache.find("fetchedAt");
    const auto config = cache.find("config");
    if (source == cache.end() || at == cache.end() || config == cache.end() || !source->is_string() ||
        !at->is_number() || !config->is_string())
        return false;
    if (source->get<std::string>() != options_.source)
        return false;  // another source: the cache says nothing
    double age = WallSeconds() - at->get<double>();
    // With an interval of 3600, an entry 600 s old is used and one exactly 3600 s old is not. A
    // negative age means the wall clock was set back, so the entry is not used.
    if (age < 0 || age >= interval_) return false;
    std::string error;
    text = config->get<std::string>();
    return ParseValues(text, values, error);
}

void SimulatedRemoteConfig::StoreCache(const std::string& text) const {
    if (options_.cacheFile.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path(options_.cacheFile);
    // The error code is not examined here; if the directory is missing, opening the temporary file
    // fails and is logged below.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    Json cache{{"source", options_.source}, {"fetchedAt", WallSeconds()}, {"config", text}};
    // Written beside and renamed, so a crash mid-write leaves the old cache whole.
    fs::path temporary = path;
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename. A write error seen here returns
        // early, so the old cache stays; the fetch still succeeds.
        std::ofstream out(temporary, std::ios::trunc);
        out << cache.dump() << '\n';
        if (!out) {
            Log::Warning(std::string(kWhere) + "fetch :: cannot write the cache " + temporary.string());
            return;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec)
        Log::Warning(std::string(kWhere) + "fetch :: cannot replace the cache " + path.string() + ": " +
                     ec.message());
}

}  // namespace engine
