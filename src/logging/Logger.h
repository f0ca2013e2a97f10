#pragma once
// The framework logger: offers every message to the active output configurations in order,
// and each one whose filters let it through hands it to its output.
//
// Threads: any thread may log at any time. The active entries form one immutable snapshot
// that a configuration change replaces as a whole, so a message is offered either to the
// entries before a change or to those after it, never to a half-changed list. Each thread
// keeps its own reference to the snapshot it last used and checks one version counter per
// call, so logging takes no lock and touches no shared counter; only the first call on a
// thread after a change takes the snapshot's lock to pick up the new list. Changes are
// serialised among themselves.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include "logging/SourceLocation.h"
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "logging/CallSite.h"
#include "logging/CategoryConfig.h"
#include "logging/ILoggerOutput.h"
#include "logging/ILoggerOutputConfig.h"
#include "logging/ILoggerOutputConfigLoader.h"
#include "logging/LogArg.h"
#include "logging/MessageArgs.h"
#include "logging/MessageBuilder.h"
#include "logging/Severity.h"

namespace Talvik::FilteredLogger {

class Logger {
public:
    static constexpr std::uint32_t DefaultPriority = 0;

    // One active configuration. What the logger needs from the configuration is read once,
    // when it is added, so that logging threads never read a configuration being rewritten.
    struct OutputConfiguration {
        ConfigPtr config;
        std::shared_ptr<ILoggerOutput> output;
        // Most dot-separated segments first, so the first match is the deepest prefix.
        std::vector<Config::CategoryConfig> sortedCategories;
        Severity typeFilter = kDefaultSeverityFilter;
        const OutputType* outputType = nullptr;
        bool disablesBuiltInOutput = false;
    };
    using Entry = std::shared_ptr<const OutputConfiguration>;
    using Entries = std::vector<Entry>;

    // Start-up with the loaders of the registration table. `site` is the code whose call
    // started the logger; messages about the start-up are filed under it.
    explicit Logger(const CallSite& site = SourceLocation::current());
    Logger(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders,
           const CallSite& site = SourceLocation::current());
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger();

    const std::string logClassName{kLogClassName};
    const std::string loggerClassName{kLoggerClassName};

    void Log(const LogArg& message, std::uint32_t priority, Severity severity, const CallSite& site);
    void Log(const LogArg& message, std::uint32_t priority, Severity severity, const engine::Object* context,
             const CallSite& site);
    // The builder runs once for each output that displays the message, and never when none does.
    void Log(MessageBuilder builder, std::uint32_t priority, Severity severity, const CallSite& site);
    void Log(MessageBuilder builder, std::uint32_t priority, Severity severity, const engine::Object* context,
             const CallSite& site);
    // The text is composed once for each output that displays the message.
    void LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity, const CallSite& site);
    void LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity,
                   const engine::Object* context, const CallSite& site);

    // True when no entry is given.
    bool CanDisplayLog(const OutputConfiguration* entry, std::uint32_t priority, Severity severity,
                       const CallSite& site) const;
    // For the entry holding this configuration object; true when it is not active.
    bool CanDisplayLog(const ILoggerOutputConfig* config, std::uint32_t priority, Severity severity,
                       const CallSite& site) const;
    // For DefaultOutputConfiguration().
    bool CanDisplayLog(std::uint32_t priority, Severity severity, const CallSite& site) const;

    void AddConfig(const ConfigPtr& config, const CallSite& site = SourceLocation::current());
    void RemoveConfig(const ConfigPtr& config, const CallSite& site = SourceLocation::current());
    // Removes one configuration and adds another (they may be the same object) as one change.
    void ReplaceConfig(const ConfigPtr& oldConfig, const ConfigPtr& newConfig,
                       const CallSite& site = SourceLocation::current());

    // The active entries, in the order messages are offered to them.
    std::shared_ptr<const Entries> OutputConfigurations() const;
    const Entry& BuiltInOutputConfiguration() const { return builtIn_; }
    // The first active entry that disables the built-in output, else the built-in entry;
    // empty until the first configuration change.
    Entry DefaultOutputConfiguration() const;

    bool AutogenerateCategories() const { return autogenerateCategories_.load(std::memory_order_relaxed); }
    void SetAutogenerateCategories(bool on) { autogenerateCategories_.store(on, std::memory_order_relaxed); }

private:
    struct State {
        std::shared_ptr<const Entries> entries;
        Entry defaultEntry;
    };
    struct PendingWarning {
        std::shared_ptr<const State> through;  // the entries the warning is offered to
        std::string text;
    };
    // The calling thread's current snapshot, held for the length of one call.
    class Reader {
    public:
        explicit Reader(const Logger& logger);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        const State& state() const { return *state_; }

    private:
        const State* state_;
    };

    void StartLoaders(const CallSite& site);
    void OnConfigChanged(const ConfigPtr& newOutput, const ConfigPtr& oldOutput);
    void Change(const ConfigPtr& remove, const ConfigPtr& add, const CallSite& site);
    Entry ProcessConfig(const ConfigPtr& config, const Entries& outputConfigs,
                        std::vector<std::string>& warnings) const;
    bool Displays(const OutputConfiguration& entry, std::uint32_t priority, Severity severity,
                  const CallSite& site) const;
    template <class Deliver>
    void Dispatch(const State& state, std::uint32_t priority, Severity severity, const CallSite& site,
                  Deliver&& deliver) const;
    std::shared_ptr<const State> Current() const;
    void Publish(std::shared_ptr<const State> next);

    const std::uint64_t id_;  // tells this logger's snapshots apart in the per-thread views
    Entry builtIn_;
    mutable std::mutex stateMutex_;  // guards state_ only, never held while logging
    std::shared_ptr<const State> state_;
    std::atomic<std::uint64_t> version_{1};
    std::mutex changeMutex_;
    std::atomic<bool> autogenerateCategories_{false};
    std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders_;
    std::vector<engine::ScopedConnection> loaderConnections_;
};

}  // namespace Talvik::FilteredLogger
