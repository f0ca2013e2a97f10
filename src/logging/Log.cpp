/*
 * Routes static logging calls to one Logger built on first use. The Write overloads and the checks
 * obtain it through GetLogger, which returns null only for a call nested in the logger's own
 * construction. In that case messages go to the engine log as plain text, display checks answer
 * true, and configuration changes are not applied.
 */
#include "logging/Log.h"

#include <mutex>

#include "engine/core/Log.h"

namespace Talvik {
namespace {

using FilteredLogger::Logger;

// The logger is never destroyed: worker threads may still log while statics are torn down
// at exit.
std::atomic<Logger*> theLogger{nullptr};
std::atomic<bool> isConstructing{false};
std::mutex constructionMutex;
// Separates the nested call, which must not wait, from calls on other threads, which must;
// isConstructing is visible to all threads and cannot tell them apart.
thread_local bool constructingOnThisThread = false;

// A use nested inside the logger's own construction cannot reach the logger; its message
// still reaches the engine log, as the built-in output would have written it.
void WriteToEngineLog(std::string_view text, FilteredLogger::Severity severity) {
    // A value that is not exactly one of these three, such as a combination of flags, writes
    // nothing.
    switch (severity) {
        case FilteredLogger::Severity::Info: engine::Log::Info(text); break;
        case FilteredLogger::Severity::Warning: engine::Log::Warning(text); break;
        case FilteredLogger::Severity::Error: engine::Log::Error(text); break;
        default: break;
    }
}

}  // namespace

Logger* Log::GetLogger(Where w) {
    if (Logger* logger = theLogger.load(std::memory_order_acquire)) return logger;
    // The constructing thread already holds constructionMutex, so locking it again below would
    // deadlock.
    if (constructingOnThisThread) return nullptr;
    // Other threads' first uses wait here for the one logger instead of making their own.
    std::lock_guard lock(constructionMutex);
    // A thread that waited for the lock finds the finished logger here and does not build a second
    // one.
    if (Logger* logger = theLogger.load(std::memory_order_acquire)) return logger;
    isConstructing.store(true);
    constructingOnThisThread = true;
    auto* logger = new Logger(FilteredLogger::CallSite(w));
    // Published only after the constructor returns. The release store pairs with the acquire loads
    // above, so a thread that sees the pointer also sees a fully built logger.
    theLogger.store(logger, std::memory_order_release);
    constructingOnThisThread = false;
    isConstructing.store(false);
    return logger;
}

// Also true before the first use, when no logger exists yet; logging then creates it.
bool Log::IsCreated() { return !isConstructing.load(); }

void Log::Write(const LogArg& message, std::uint32_t priority, Severity severity, const engine::Object* context,
                bool withContext, const Where& where) {
    Logger* logger = GetLogger(where);
    // No filter applies on this path, so the text is built whatever the severity and priority.
    if (logger == nullptr) return WriteToEngineLog(message.ToString(), severity);
    // The flag, not a null test, picks the overload: a null context passed explicitly still goes
    // to the one that takes a context.
    if (withContext) logger->Log(message, priority, severity, context, where);
    else logger->Log(message, priority, severity, where);
}

void Log::Write(MessageBuilder builder, std::uint32_t priority, Severity severity, const engine::Object* context,
                bool withContext, const Where& where) {
    Logger* logger = GetLogger(where);
    // The builder runs at once here, since there is no logger to decide whether its text is
    // needed.
    if (logger == nullptr) return WriteToEngineLog(builder(), severity);
    if (withContext) logger->Log(builder, priority, severity, context, where);
    else logger->Log(builder, priority, severity, where);
}

void Log::Write(const FilteredLogger::MessageArgs& args, std::uint32_t priority, Severity severity,
                const engine::Object* context, bool withContext, const Where& where) {
    Logger* logger = GetLogger(where);
    if (logger == nullptr) return WriteToEngineLog(args.GetMessage(), severity);
    if (withContext) logger->LogFormat(args, priority, severity, context, where);
    else logger->LogFormat(args, priority, severity, where);
}

bool Log::CanDisplayLog(Severity severity, Where w) { return CanDisplayLog(Logger::DefaultPriority, severity, w); }

bool Log::CanDisplayLog(std::uint32_t priority, Severity severity, Where w) {
    Logger* logger = GetLogger(w);
    // True matches Write, which passes nested messages to the engine log unfiltered; false would
    // make callers skip them.
    return logger == nullptr || logger->CanDisplayLog(priority, severity, w);
}

bool Log::CanDisplayLog(const FilteredLogger::ConfigPtr& outputConfig, Severity severity, Where w) {
    return CanDisplayLog(outputConfig, Logger::DefaultPriority, severity, w);
}

bool Log::CanDisplayLog(const FilteredLogger::ConfigPtr& outputConfig, std::uint32_t priority, Severity severity,
                        Where w) {
    Logger* logger = GetLogger(w);
    return logger == nullptr || logger->CanDisplayLog(outputConfig.get(), priority, severity, w);
}

void Log::AddConfig(const FilteredLogger::ConfigPtr& config, Where w) {
    if (Logger* logger = GetLogger(w)) logger->AddConfig(config, w);
    else engine::Log::Warning("Talvik.Log :: AddConfig :: the logger is still starting; the config is not added.");
}

void Log::RemoveConfig(const FilteredLogger::ConfigPtr& config, Where w) {
    if (Logger* logger = GetLogger(w)) logger->RemoveConfig(config, w);
}

bool Log::AutogenerateCategories(Where w) {
    Logger* logger = GetLogger(w);
    // A nested call gets false, whatever the setting will be once the logger is ready.
    return logger != nullptr && logger->AutogenerateCategories();
}

void Log::SetAutogenerateCategories(bool on, Where w) {
    // A nested call changes nothing, and the value is not kept for later.
    if (Logger* logger = GetLogger(w)) logger->SetAutogenerateCategories(on);
}

}  // namespace Talvik
