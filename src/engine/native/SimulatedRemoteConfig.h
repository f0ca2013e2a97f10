#pragma once
// The native remote-configuration component.
//
// getInstance() gives its singleton; initialize(minimumFetchInterval) and fetch() answer later
// by message to the object "FirebaseRemoteConfig": in list mode OnInitializeSucceeded /
// OnInitializeFailed and OnFetchSucceeded (then getRemoteConfigs() lists the values) /
// OnFetchFailed; in JSON mode ConfigInitialized, ConfigJsonReceiver(object text) and
// ConfigLoadFailed(reason).
//
// The source is a JSON object in a file or at an http(s) URL. A successful fetch is cached in
// a file with its source and time; a fetch within the minimum interval of the cached one, from
// the same source, answers from the cache without reading the source (also in a later run).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/NativeValue.h"

namespace engine {

class NativeClass;

class SimulatedRemoteConfig : public std::enable_shared_from_this<SimulatedRemoteConfig> {
public:
    struct Options {
        std::string source;
        bool asJson = false;
        double latency = 0.2;  // [seconds, real clock]
        bool failInitialize = false;
        bool failFetch = false;
        std::string cacheFile;  // empty: no cache
    };
    using Values = std::vector<std::pair<std::string, std::string>>;

    explicit SimulatedRemoteConfig(Options options) : options_(std::move(options)) {}
    std::shared_ptr<NativeClass> MakeClass();

    void SetSource(std::string source) { options_.source = std::move(source); }
    void SetFailInitialize(bool fail) { options_.failInitialize = fail; }
    void SetFailFetch(bool fail) { options_.failFetch = fail; }
    void SetAsJson(bool asJson) { options_.asJson = asJson; }
    // Reading an item of the list throws on the native side (a broken plugin).
    void SetFailItemReads(bool fail) { failItemReads_ = fail; }

    const Values& values() const { return values_; }
    int sourceReads() const { return sourceReads_; }  // fetches that went to the source
    int cacheAnswers() const { return cacheAnswers_; }
    int minimumFetchInterval() const { return interval_; }  // -1 until initialize

    // The text form of each member of a JSON object, in member order; false for anything else.
    static bool ParseValues(const std::string& text, Values& out, std::string& error);

private:
    void Initialize(std::int32_t interval);
    void Fetch();
    void Succeed(Values values, std::string text, bool store);
    void Fail(const std::string& reason);
    bool FromCache(Values& values, std::string& text) const;
    void StoreCache(const std::string& text) const;
    NativeObject Instance();
    NativeObject MakeList() const;

    Options options_;
    NativeObject instance_;
    Values values_;
    std::int32_t interval_ = -1;
    bool fetching_ = false;
    bool failItemReads_ = false;
    int sourceReads_ = 0;
    int cacheAnswers_ = 0;
};

}  // namespace engine
