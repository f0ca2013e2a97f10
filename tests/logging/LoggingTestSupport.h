/*
 * Gives logging tests both ends of a log call. MakeConfig builds a settable configuration that
 * names an output type, and once a logger holds that configuration, OutputOf finds the output
 * instance behind it so the test can read what arrived. EngineLogCapture does the same for lines
 * that go to the engine log. The recorders append under their own mutex and hand out copies, so
 * reading is possible while other threads log.
 */
#pragma once
// Shared pieces of the logging tests: a recording output, a plain configuration and a
// capture of the engine log.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "logging/ILoggerOutput.h"
#include "logging/ILoggerOutputConfig.h"
#include "logging/Logger.h"
#include "logging/OutputType.h"

namespace logging_test {

using namespace Talvik::FilteredLogger;
using Config::CategoryConfig;

// withContext tells the two Log overloads apart, since an explicit null context and a call without
// one both leave context null. The pointer is not owned: compare it, but do not read through it
// once the object may be gone.
struct Written {
    std::string text;
    std::uint32_t priority;
    Severity severity;
    const engine::Object* context;
    bool withContext;
};

class SpyOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const engine::Object* context) override {
        std::lock_guard lock(mutex_);
        written_.push_back({std::string(message), priority, severity, context, true});
    }
    void Log(std::string_view message, std::uint32_t priority, Severity severity) override {
        std::lock_guard lock(mutex_);
        written_.push_back({std::string(message), priority, severity, nullptr, false});
    }
    std::vector<Written> Lines() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    // Takes no lock itself because Lines already does; mutex_ is not recursive, so holding it
    // across that call would deadlock.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& w : Lines()) texts.push_back(w.text);
        return texts;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Written> written_;
};

// Counts lines without keeping them, for the stress test and the benchmark.
class CountingOutput final : public ILoggerOutput {
public:
    void Log(std::string_view, std::uint32_t, Severity, const engine::Object*) override { ++count; }
    void Log(std::string_view, std::uint32_t, Severity) override { ++count; }
    std::atomic<std::uint64_t> count{0};
};

// The first call creates the type and registers it, and the function statics make later calls
// return the same object. Until that first call the type cannot be found by name.
inline const OutputType& SpyTypeA() {
    static const OutputType type{"Tests.SpyOutputA", [] { return std::make_shared<SpyOutput>(); }};
    static const bool registered = RegisterOutputType(type);
    (void)registered;
    return type;
}
inline const OutputType& SpyTypeB() {
    static const OutputType type{"Tests.SpyOutputB", [] { return std::make_shared<SpyOutput>(); }};
    static const bool registered = RegisterOutputType(type);
    (void)registered;
    return type;
}
inline const OutputType& CountingTypeA() {
    static const OutputType type{"Tests.CountingOutputA", [] { return std::make_shared<CountingOutput>(); }};
    return type;
}

class TestConfig final : public ILoggerOutputConfig {
public:
    std::optional<std::vector<CategoryConfig>> categories;
    Severity typeFilter = kDefaultSeverityFilter;
    const OutputType* outputType = &SpyTypeA();
    bool disableBuiltIn = false;

    // Null means no category list was set, which differs from a list that is set but empty.
    const std::vector<CategoryConfig>* Categories() const override { return categories ? &*categories : nullptr; }
    Severity TypeFilter() const override { return typeFilter; }
    const OutputType& OutputProviderType() const override { return *outputType; }
    bool DisableBuiltInOutput() const override { return disableBuiltIn; }
};

// An empty vector leaves categories unset, so Categories() returns null; to get a list that is
// present but empty, assign it afterwards. The type is kept by address and must outlive the
// configuration, so never pass a temporary.
inline std::shared_ptr<TestConfig> MakeConfig(std::vector<CategoryConfig> categories = {},
                                              Severity typeFilter = kDefaultSeverityFilter,
                                              bool disableBuiltIn = true, const OutputType& type = SpyTypeA()) {
    auto c = std::make_shared<TestConfig>();
    if (!categories.empty()) c->categories = std::move(categories);
    c->typeFilter = typeFilter;
    c->disableBuiltIn = disableBuiltIn;
    c->outputType = &type;
    return c;
}

inline const Logger::OutputConfiguration* EntryOf(const Logger& logger, const ConfigPtr& config) {
    auto entries = logger.OutputConfigurations();
    for (const auto& e : *entries)
        if (e->config == config) return e.get();
    return nullptr;
}

// Null can mean no entry for the configuration, an entry without an output, or an output of
// another class than the one asked for.
template <class Output = SpyOutput>
std::shared_ptr<Output> OutputOf(const Logger& logger, const ConfigPtr& config) {
    const auto* entry = EntryOf(logger, config);
    return entry != nullptr ? std::dynamic_pointer_cast<Output>(entry->output) : nullptr;
}

// Records engine-log lines (and keeps them off standard error) while alive.
class EngineLogCapture {
public:
    EngineLogCapture() {
        engine::Log::SetStderrEnabled(false);
        id_ = engine::Log::AddListener([this](const engine::LogMessage& m) {
            std::lock_guard lock(mutex_);
            lines_.push_back(m);
        });
    }
    ~EngineLogCapture() {
        // The listener holds this, so it has to go before the members it writes to are destroyed.
        // Standard error is then switched on outright, not returned to an earlier setting.
        engine::Log::RemoveListener(id_);
        engine::Log::SetStderrEnabled(true);
    }
    std::vector<engine::LogMessage> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Texts(engine::LogType type) const {
        std::vector<std::string> texts;
        for (const auto& m : Lines())
            if (m.type == type) texts.push_back(m.text);
        return texts;
    }

private:
    engine::Log::ListenerId id_ = 0;
    mutable std::mutex mutex_;
    std::vector<engine::LogMessage> lines_;
};

}  // namespace logging_test
