/*
 * Offers log calls to the outputs whose filters accept them, and rebuilds the list of active
 * entries when a configuration is added, removed or replaced. A log call pins its thread's
 * snapshot with a Reader, then Dispatch walks the entries in order and asks Displays about each. A
 * change runs the other way: Change copies the current entries under changeMutex_, edits the copy
 * with ProcessConfig's help, and publishes the result as a new State. The version counter links
 * the two paths: a Reader takes stateMutex_ only when the version or the logger differs from what
 * its thread last used.
 */
#include "logging/Logger.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "logging/DefaultOutputConfig.h"
#include "logging/LoaderRegistry.h"

namespace Talvik::FilteredLogger {
namespace {

constexpr std::string_view kAlreadyLoaded = "You are trying to load already loaded config.";

// Dots plus one: "A.B.C" gives 3, and an empty category gives 1.
std::size_t SegmentCount(std::string_view category) {
    return static_cast<std::size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

// Whether `category` is one of the dotted prefixes of `name` (the name itself included).
bool IsPrefixCategory(std::string_view category, std::string_view name) {
    // The dot test keeps "Net" from matching "Network" while it still matches "Net.Http". Sizes
    // are compared first, so the index is read only when the name is longer than the category.
    return !category.empty() && name.starts_with(category) &&
           (name.size() == category.size() || name[category.size()] == '.');
}

bool Holds(const Logger::Entries& entries, const Logger::Entry& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Starts at 1 because a new ThreadView holds id 0, so a thread's first Reader always fetches a
// snapshot.
std::atomic<std::uint64_t> nextLoggerId{1};

// A thread's view of the snapshot it last used. `depth` counts the calls on this thread that
// are reading it: an output that logs again (to this logger or another) may refresh the view
// while an outer call still walks the older snapshot, so the older one is kept in `retired`
// until the outermost call ends.
struct ThreadView {
    std::uint64_t loggerId = 0;
    std::uint64_t version = 0;
    // Held as void because State is private to Logger; the shared_ptr still destroys it as the
    // type it was created with.
    std::shared_ptr<const void> state;
    int depth = 0;
    std::vector<std::shared_ptr<const void>> retired;
};

// One view per thread serves all loggers, so a thread that alternates between two of them fetches
// a snapshot at every switch.
ThreadView& View() {
    thread_local ThreadView view;
    return view;
}

}  // namespace

Logger::Reader::Reader(const Logger& logger) {
    ThreadView& view = View();
    // Read before the snapshot is fetched. If a change lands in between, the view pairs a newer
    // state with an older version and the next call just fetches again; the reverse order could
    // label an old state as current and keep it.
    std::uint64_t version = logger.version_.load(std::memory_order_acquire);
    if (view.loggerId != logger.id_ || view.version != version) {
        std::shared_ptr<const void> fresh = logger.Current();
        if (view.depth > 0 && view.state != nullptr) view.retired.push_back(std::move(view.state));
        view.state = std::move(fresh);
        view.loggerId = logger.id_;
        view.version = version;
    }
    ++view.depth;
    // The raw pointer stays valid because the view, or its retired list, owns the state until
    // depth is back to 0.
    state_ = static_cast<const State*>(view.state.get());
}

Logger::Reader::~Reader() {
    ThreadView& view = View();
    if (--view.depth == 0 && !view.retired.empty()) view.retired.clear();
}

std::shared_ptr<const Logger::State> Logger::Current() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

void Logger::Publish(std::shared_ptr<const State> next) {
    std::lock_guard lock(stateMutex_);
    state_ = std::move(next);
    // After the store: a reader that sees the new version finds the new state under the lock.
    version_.fetch_add(1, std::memory_order_release);
}

Logger::Logger(const CallSite& site) : Logger(CreateRegisteredLoaders(), site) {}

Logger::Logger(std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders, const CallSite& site)
    : id_(nextLoggerId.fetch_add(1)), loaders_(std::move(loaders)) {
    std::vector<std::string> ignored;  // a fresh default configuration cannot be a duplicate
    builtIn_ = ProcessConfig(std::make_shared<Config::DefaultOutputConfig>(), {}, ignored);
    // Published before the loaders start, because Change reads the entries of the current state.
    // The default entry is left null, which CanDisplayLog answers with true.
    Publish(std::make_shared<const State>(State{std::make_shared<const Entries>(Entries{builtIn_}), nullptr}));
    StartLoaders(site);
}

// Members are destroyed in reverse order of declaration, so the loader connections, whose
// callbacks capture this, go first, while the entries, mutexes and loaders still exist. Keep them
// declared last.
Logger::~Logger() = default;

void Logger::StartLoaders(const CallSite& site) {
    // Lets the loops here and in OnConfigChanged call each loader without a null test.
    std::erase(loaders_, nullptr);
    if (loaders_.empty()) {
        SetAutogenerateCategories(true);
        return;
    }
    bool autogenerate = false;
    for (const auto& loader : loaders_) {
        // Subscribed before Load, so that a change announced during loading is not missed.
        loaderConnections_.emplace_back(loader->LoggerOutputConfigChangedFrom().Subscribe(
            [this](const ConfigPtr& newOutput, const ConfigPtr& oldOutput) { OnConfigChanged(newOutput, oldOutput); }));
        if (ConfigPtr config = loader->Load()) {
            AddConfig(config, site);
            autogenerate = autogenerate || loader->AutogenerateCategories();
        }
    }
    // One loader is enough to turn this on: answers of false, true, false give true.
    SetAutogenerateCategories(autogenerate);
}

// The event passes the new configuration first, while ReplaceConfig takes the old one first. No
// logging call led here, so warnings are filed under this function.
void Logger::OnConfigChanged(const ConfigPtr& newOutput, const ConfigPtr& oldOutput) {
    ReplaceConfig(oldOutput, newOutput, SourceLocation::current());
    bool autogenerate = false;
    for (const auto& loader : loaders_) autogenerate = autogenerate || loader->AutogenerateCategories();
    SetAutogenerateCategories(autogenerate);
}

// Builds an entry without touching the active list. Null means nothing is to be added, but a
// warning can also come with a usable entry, as for duplicate categories, so the caller must check
// the two separately.
Logger::Entry Logger::ProcessConfig(const ConfigPtr& config, const Entries& outputConfigs,
                                    std::vector<std::string>& warnings) const {
    for (const Entry& existing : outputConfigs) {
        // Compares object identity: two separate configurations with equal contents both load.
        if (existing->config == config) {
            warnings.emplace_back(kAlreadyLoaded);
            return nullptr;
        }
    }

    auto entry = std::make_shared<OutputConfiguration>();
    entry->config = config;
    entry->typeFilter = config->TypeFilter();
    entry->outputType = &config->OutputProviderType();
    entry->disablesBuiltInOutput = config->DisableBuiltInOutput();

    // One output instance per output class.
    for (const Entry& existing : outputConfigs) {
        // The caller has already taken a replaced entry out of this list, so replacing the only
        // configuration of an output class creates a new output.
        if (existing->outputType == entry->outputType) {
            entry->output = existing->output;
            break;
        }
    }
    // A missing create function and one that returns null both end in the warning below.
    if (entry->output == nullptr && entry->outputType->create) entry->output = entry->outputType->create();
    if (entry->output == nullptr) {
        warnings.push_back("Output config '" + config->FullTypeName() + "' names output class '" +
                           entry->outputType->fullName + "', which could not be created; the config is not loaded.");
        return nullptr;
    }

    if (const auto* categories = config->Categories()) {
        std::vector<Config::CategoryConfig> sorted = *categories;
        // Sorts a copy, deepest categories first: "A", "B.C", "A.B.C" becomes "A.B.C", "B.C", "A".
        // Duplicates have equal counts, so the stable sort keeps their configured order and the
        // first one listed is the one kept.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return SegmentCount(a.category) > SegmentCount(b.category);
        });
        // These views point into the strings of sorted, so they must not be used once elements are
        // erased from it.
        std::unordered_set<std::string_view> seen;
        std::vector<std::string_view> duplicated;
        for (const auto& c : sorted) {
            if (!seen.insert(c.category).second &&
                std::find(duplicated.begin(), duplicated.end(), c.category) == duplicated.end())
                duplicated.push_back(c.category);
        }
        if (!duplicated.empty()) {
            std::string text = "Output config '" + config->FullTypeName() + "' contains duplicate categories:\n";
            for (std::string_view name : duplicated) {
                text += name;
                text += '\n';
            }
            text += "First found category will be used and duplicates will be removed. "
                    "Remove duplicates from config to get rid of this warning.";
            warnings.push_back(std::move(text));
            // Holds copies of the names, since erase_if moves elements while it is still testing
            // others.
            std::unordered_set<std::string> kept;
            std::erase_if(sorted, [&](const auto& c) { return !kept.insert(c.category).second; });
        }
        entry->sortedCategories = std::move(sorted);
    }
    return entry;
}

void Logger::AddConfig(const ConfigPtr& config, const CallSite& site) { Change(nullptr, config, site); }

void Logger::RemoveConfig(const ConfigPtr& config, const CallSite& site) { Change(config, nullptr, site); }

void Logger::ReplaceConfig(const ConfigPtr& oldConfig, const ConfigPtr& newConfig, const CallSite& site) {
    Change(oldConfig, newConfig, site);
}

// A null remove or add skips that half. Removal comes first, so a configuration can be replaced by
// itself without counting as already loaded; its entry then moves to the end of the list. If the
// new one is refused, the removal still stands.
void Logger::Change(const ConfigPtr& remove, const ConfigPtr& add, const CallSite& site) {
    std::vector<PendingWarning> pending;
    {
        // Held from the copy to the publish, so two changes cannot start from the same list and
        // lose one of the edits. The mutex is not recursive: nothing ProcessConfig calls may start
        // a change on this logger.
        std::lock_guard lock(changeMutex_);
        std::shared_ptr<const State> before = Current();
        Entries entries = *before->entries;
        bool changed = false;

        if (remove != nullptr) {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e->config == remove; });
            if (it != entries.end()) {
                // Read before the erase invalidates the iterator. With two disabling
                // configurations, removing the first leaves the built-in entry out; removing the
                // second appends it again.
                bool disabled = (*it)->disablesBuiltInOutput;
                entries.erase(it);
                bool stillDisabled = std::any_of(entries.begin(), entries.end(),
                                                 [](const Entry& e) { return e->disablesBuiltInOutput; });
                // The presence test keeps the built-in entry single even if it was never taken out.
                if (disabled && !stillDisabled && !Holds(entries, builtIn_)) entries.push_back(builtIn_);
                changed = true;
            }
        }

        if (add != nullptr) {
            std::vector<std::string> warnings;
            Entry entry = ProcessConfig(add, entries, warnings);
            if (!warnings.empty()) {
                // Warnings about a configuration go to the outputs active while it is processed.
                auto through = changed ? std::make_shared<const State>(
                                             State{std::make_shared<const Entries>(entries), before->defaultEntry})
                                       : before;
                // Each warning keeps its own snapshot, so it reaches those entries even if another
                // thread publishes a change before it is sent.
                for (std::string& text : warnings) pending.push_back({through, std::move(text)});
            }
            if (entry != nullptr) {
                // Taken out only after ProcessConfig has run, so a configuration with the same
                // output class can share the built-in output instance.
                if (entry->disablesBuiltInOutput) std::erase(entries, builtIn_);
                entries.push_back(std::move(entry));
                changed = true;
            }
        }

        // Without a change, such as removing a configuration that is not active, the version stays
        // put and no thread has to refresh.
        if (changed) {
            auto next = std::make_shared<State>();
            for (const Entry& e : entries) {
                if (e->disablesBuiltInOutput) {
                    next->defaultEntry = e;
                    break;
                }
            }
            if (next->defaultEntry == nullptr) next->defaultEntry = builtIn_;
            next->entries = std::make_shared<const Entries>(std::move(entries));
            Publish(std::move(next));
        }
    }
    // Outside the lock: an output may itself start a configuration change.
    for (const PendingWarning& w : pending)
        Dispatch(*w.through, DefaultPriority, Severity::Warning, site,
                 [&](ILoggerOutput& output) { output.Log(w.text, DefaultPriority, Severity::Warning); });
}

std::shared_ptr<const Logger::Entries> Logger::OutputConfigurations() const { return Current()->entries; }

Logger::Entry Logger::DefaultOutputConfiguration() const { return Current()->defaultEntry; }

// The first matching category decides alone, even when it rejects. With "Game.Net" at minimum 5
// and "Game" at 0, a message from "Game.Net.Http" with priority 3 is hidden, though "Game" would
// accept it. A site that matches no category is shown.
bool Logger::Displays(const OutputConfiguration& entry, std::uint32_t priority, Severity severity,
                      const CallSite& site) const {
    if (!Passes(entry.typeFilter, severity)) return false;
    if (entry.sortedCategories.empty()) return true;
    // With autogeneration off, an unknown site skips the category filters and only the type filter
    // applies.
    if (!site.IsKnown() && !AutogenerateCategories()) return true;
    std::string_view name = site.Name();
    if (name.empty()) return true;
    for (const auto& category : entry.sortedCategories) {
        if (IsPrefixCategory(category.category, name))
            return Passes(category.logTypeFilter, severity) && category.minimumPriority <= priority;
    }
    return true;
}

bool Logger::CanDisplayLog(const OutputConfiguration* entry, std::uint32_t priority, Severity severity,
                           const CallSite& site) const {
    return entry == nullptr || Displays(*entry, priority, severity, site);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig* config, std::uint32_t priority, Severity severity,
                           const CallSite& site) const {
    Reader reader(*this);
    for (const Entry& e : *reader.state().entries)
        if (e->config.get() == config) return Displays(*e, priority, severity, site);
    return true;
}

bool Logger::CanDisplayLog(std::uint32_t priority, Severity severity, const CallSite& site) const {
    // Must live through the call below, because the raw entry pointer belongs to its snapshot.
    Reader reader(*this);
    return CanDisplayLog(reader.state().defaultEntry.get(), priority, severity, site);
}

// Calls deliver only for entries that pass, which is what lets callers put off rendering or
// building text. The state must stay alive for the whole walk.
template <class Deliver>
void Logger::Dispatch(const State& state, std::uint32_t priority, Severity severity, const CallSite& site,
                      Deliver&& deliver) const {
    for (const Entry& e : *state.entries)
        if (Displays(*e, priority, severity, site)) deliver(*e->output);
}

void Logger::Log(const LogArg& message, std::uint32_t priority, Severity severity, const CallSite& site) {
    std::optional<std::string> rendered;  // a non-text message is rendered once, for the first display
    // Text passes through without a copy; other values are rendered on first use and reused, so
    // three outputs cost one ToString. The view is good only for the length of this call.
    auto text = [&]() -> std::string_view {
        if (message.IsText()) return message.Text();
        if (!rendered) rendered = message.ToString();
        return *rendered;
    };
    // The temporary Reader lives until the full expression ends, so the snapshot stays pinned
    // until Dispatch returns.
    Dispatch(Reader(*this).state(), priority, severity, site,
             [&](ILoggerOutput& output) { output.Log(text(), priority, severity); });
}

void Logger::Log(const LogArg& message, std::uint32_t priority, Severity severity, const engine::Object* context,
                 const CallSite& site) {
    std::optional<std::string> rendered;
    auto text = [&]() -> std::string_view {
        if (message.IsText()) return message.Text();
        if (!rendered) rendered = message.ToString();
        return *rendered;
    };
    Dispatch(Reader(*this).state(), priority, severity, site,
             [&](ILoggerOutput& output) { output.Log(text(), priority, severity, context); });
}

void Logger::Log(MessageBuilder builder, std::uint32_t priority, Severity severity, const CallSite& site) {
    // The builder runs while the Reader is held; if it logs too, the nested Reader retires the
    // outer snapshot instead of freeing it.
    Dispatch(Reader(*this).state(), priority, severity, site,
             [&](ILoggerOutput& output) { output.Log(builder(), priority, severity); });
}

void Logger::Log(MessageBuilder builder, std::uint32_t priority, Severity severity, const engine::Object* context,
                 const CallSite& site) {
    Dispatch(Reader(*this).state(), priority, severity, site,
             [&](ILoggerOutput& output) { output.Log(builder(), priority, severity, context); });
}

void Logger::LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity, const CallSite& site) {
    Dispatch(Reader(*this).state(), priority, severity, site,
             [&](ILoggerOutput& output) { output.Log(args.GetMessage(), priority, severity); });
}

// The context is only handed on to the output; filtering ignores it, so the same entries are
// chosen with or without one.
void Logger::LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity,
                       const engine::Object* context, const CallSite& site) {
    Dispatch(Reader(*this).state(), priority, severity, site,
             [&](ILoggerOutput& output) { output.Log(args.GetMessage(), priority, severity, context); });
}

}  // namespace Talvik::FilteredLogger
