#pragma once
// Talvik::Log, the framework's logging facade, in front of one process-wide FilteredLogger.
//
//   Talvik::Log::Warning("cache is stale");
//   Talvik::Log::Info([&] { return "loaded " + Describe(bundle); });   // built only if shown
//   Talvik::Log::ErrorFormat(3, "request {0} failed: {1}", id, status);
//
// Every call records where it was made; category rules match the dotted prefixes of the
// calling function's full name ("Talvik.Assets.Cache.IsCachedVersionUpToDate"). The logger
// is created on first use from any thread and then lives to the end of the process.
#include <array>
#include <concepts>
#include <cstdint>
#include "logging/SourceLocation.h"
#include <string_view>

#include "engine/core/Object.h"
#include "logging/Logger.h"

namespace Talvik {

class Log {
public:
    using Severity = FilteredLogger::Severity;
    using LogArg = FilteredLogger::LogArg;
    using MessageBuilder = FilteredLogger::MessageBuilder;
    using Where = FilteredLogger::SourceLocation;

    // The engine object a message concerns. Converts from object pointers and references,
    // and only by a user conversion, so a literal 0 reads as a priority.
    struct Context {
        Context(const engine::Object* o) : object(o) {}  // NOLINT(google-explicit-constructor)
        Context(const engine::RefBase& ref) : object(ref.GetObject()) {}  // NOLINT(google-explicit-constructor)
        const engine::Object* object;
    };

    // A format text that also records where the call was made, since a parameter pack
    // leaves no room for a trailing default argument.
    struct Format {
        template <class S>
            requires std::convertible_to<const S&, std::string_view>
        Format(const S& text, Where where = Where::current())  // NOLINT(google-explicit-constructor)
            : text(text), where(where) {}
        std::string_view text;
        Where where;
    };

    static void Info(const LogArg& message, Where w = Where::current()) { Write(message, 0, Severity::Info, nullptr, false, w); }
    static void Info(const LogArg& message, std::uint32_t priority, Where w = Where::current()) { Write(message, priority, Severity::Info, nullptr, false, w); }
    static void Info(const LogArg& message, Context context, Where w = Where::current()) { Write(message, 0, Severity::Info, context.object, true, w); }
    static void Info(const LogArg& message, std::uint32_t priority, Context context, Where w = Where::current()) { Write(message, priority, Severity::Info, context.object, true, w); }
    static void Info(MessageBuilder builder, Where w = Where::current()) { Write(builder, 0, Severity::Info, nullptr, false, w); }
    static void Info(MessageBuilder builder, std::uint32_t priority, Where w = Where::current()) { Write(builder, priority, Severity::Info, nullptr, false, w); }
    static void Info(MessageBuilder builder, Context context, Where w = Where::current()) { Write(builder, 0, Severity::Info, context.object, true, w); }
    static void Info(MessageBuilder builder, std::uint32_t priority, Context context, Where w = Where::current()) { Write(builder, priority, Severity::Info, context.object, true, w); }

    static void Warning(const LogArg& message, Where w = Where::current()) { Write(message, 0, Severity::Warning, nullptr, false, w); }
    static void Warning(const LogArg& message, std::uint32_t priority, Where w = Where::current()) { Write(message, priority, Severity::Warning, nullptr, false, w); }
    static void Warning(const LogArg& message, Context context, Where w = Where::current()) { Write(message, 0, Severity::Warning, context.object, true, w); }
    static void Warning(const LogArg& message, std::uint32_t priority, Context context, Where w = Where::current()) { Write(message, priority, Severity::Warning, context.object, true, w); }
    static void Warning(MessageBuilder builder, Where w = Where::current()) { Write(builder, 0, Severity::Warning, nullptr, false, w); }
    static void Warning(MessageBuilder builder, std::uint32_t priority, Where w = Where::current()) { Write(builder, priority, Severity::Warning, nullptr, false, w); }
    static void Warning(MessageBuilder builder, Context context, Where w = Where::current()) { Write(builder, 0, Severity::Warning, context.object, true, w); }
    static void Warning(MessageBuilder builder, std::uint32_t priority, Context context, Where w = Where::current()) { Write(builder, priority, Severity::Warning, context.object, true, w); }

    static void Error(const LogArg& message, Where w = Where::current()) { Write(message, 0, Severity::Error, nullptr, false, w); }
    static void Error(const LogArg& message, std::uint32_t priority, Where w = Where::current()) { Write(message, priority, Severity::Error, nullptr, false, w); }
    static void Error(const LogArg& message, Context context, Where w = Where::current()) { Write(message, 0, Severity::Error, context.object, true, w); }
    static void Error(const LogArg& message, std::uint32_t priority, Context context, Where w = Where::current()) { Write(message, priority, Severity::Error, context.object, true, w); }
    static void Error(MessageBuilder builder, Where w = Where::current()) { Write(builder, 0, Severity::Error, nullptr, false, w); }
    static void Error(MessageBuilder builder, std::uint32_t priority, Where w = Where::current()) { Write(builder, priority, Severity::Error, nullptr, false, w); }
    static void Error(MessageBuilder builder, Context context, Where w = Where::current()) { Write(builder, 0, Severity::Error, context.object, true, w); }
    static void Error(MessageBuilder builder, std::uint32_t priority, Context context, Where w = Where::current()) { Write(builder, priority, Severity::Error, context.object, true, w); }

    // One to three arguments travel as arg1..arg3; none or more than three as a parameter list.
    template <class... A> static void InfoFormat(Format f, const A&... args) { WriteFormat(0, Severity::Info, nullptr, false, f, args...); }
    template <class... A> static void InfoFormat(std::uint32_t priority, Format f, const A&... args) { WriteFormat(priority, Severity::Info, nullptr, false, f, args...); }
    template <class... A> static void InfoFormat(Context context, Format f, const A&... args) { WriteFormat(0, Severity::Info, context.object, true, f, args...); }
    template <class... A> static void InfoFormat(std::uint32_t priority, Context context, Format f, const A&... args) { WriteFormat(priority, Severity::Info, context.object, true, f, args...); }

    template <class... A> static void WarningFormat(Format f, const A&... args) { WriteFormat(0, Severity::Warning, nullptr, false, f, args...); }
    template <class... A> static void WarningFormat(std::uint32_t priority, Format f, const A&... args) { WriteFormat(priority, Severity::Warning, nullptr, false, f, args...); }
    template <class... A> static void WarningFormat(Context context, Format f, const A&... args) { WriteFormat(0, Severity::Warning, context.object, true, f, args...); }
    template <class... A> static void WarningFormat(std::uint32_t priority, Context context, Format f, const A&... args) { WriteFormat(priority, Severity::Warning, context.object, true, f, args...); }

    template <class... A> static void ErrorFormat(Format f, const A&... args) { WriteFormat(0, Severity::Error, nullptr, false, f, args...); }
    template <class... A> static void ErrorFormat(std::uint32_t priority, Format f, const A&... args) { WriteFormat(priority, Severity::Error, nullptr, false, f, args...); }
    template <class... A> static void ErrorFormat(Context context, Format f, const A&... args) { WriteFormat(0, Severity::Error, context.object, true, f, args...); }
    template <class... A> static void ErrorFormat(std::uint32_t priority, Context context, Format f, const A&... args) { WriteFormat(priority, Severity::Error, context.object, true, f, args...); }

    // Checks against the default configuration (the first one that replaced the built-in
    // engine-log output, else the built-in one).
    static bool CanDisplayLog(Severity severity, Where w = Where::current());
    static bool CanDisplayLog(std::uint32_t priority, Severity severity, Where w = Where::current());
    // Checks against one active configuration; true when it is not active.
    static bool CanDisplayLog(const FilteredLogger::ConfigPtr& outputConfig, Severity severity, Where w = Where::current());
    static bool CanDisplayLog(const FilteredLogger::ConfigPtr& outputConfig, std::uint32_t priority, Severity severity,
                              Where w = Where::current());

    static void AddConfig(const FilteredLogger::ConfigPtr& config, Where w = Where::current());
    static void RemoveConfig(const FilteredLogger::ConfigPtr& config, Where w = Where::current());

    static bool AutogenerateCategories(Where w = Where::current());
    static void SetAutogenerateCategories(bool on, Where w = Where::current());

    // False only while the logger is being built. Code the logger's start-up may reach (the
    // configuration store) checks this and writes to the engine log directly when false.
    // Asking does not create the logger.
    static bool IsCreated();

    // The process-wide logger, created on first use. Null only for a use nested inside its
    // own construction on the constructing thread.
    static FilteredLogger::Logger* GetLogger(Where w = Where::current());

private:
    static void Write(const LogArg& message, std::uint32_t priority, Severity severity, const engine::Object* context,
                      bool withContext, const Where& where);
    static void Write(MessageBuilder builder, std::uint32_t priority, Severity severity, const engine::Object* context,
                      bool withContext, const Where& where);
    static void Write(const FilteredLogger::MessageArgs& args, std::uint32_t priority, Severity severity,
                      const engine::Object* context, bool withContext, const Where& where);

    template <class A1>
    static void Fill(FilteredLogger::MessageArgs& m, const A1& a1) {
        m.arg1 = a1;
    }
    template <class A1, class A2>
    static void Fill(FilteredLogger::MessageArgs& m, const A1& a1, const A2& a2) {
        m.arg1 = a1;
        m.arg2 = a2;
    }
    template <class A1, class A2, class A3>
    static void Fill(FilteredLogger::MessageArgs& m, const A1& a1, const A2& a2, const A3& a3) {
        m.arg1 = a1;
        m.arg2 = a2;
        m.arg3 = a3;
    }
    template <class... A>
    static void WriteFormat(std::uint32_t priority, Severity severity, const engine::Object* context, bool withContext,
                            const Format& f, const A&... args) {
        FilteredLogger::MessageArgs m;
        m.format = f.text;
        if constexpr (sizeof...(A) >= 1 && sizeof...(A) <= 3) {
            Fill(m, args...);
            m.argsCount = static_cast<std::int16_t>(sizeof...(A));
            Write(m, priority, severity, context, withContext, f.where);
        } else {
            const std::array<LogArg, sizeof...(A)> list{LogArg(args)...};
            m.argsCount = FilteredLogger::MessageArgs::kParametersCount;
            m.parameters = std::span<const LogArg>(list.data(), list.size());
            Write(m, priority, severity, context, withContext, f.where);
        }
    }
};

}  // namespace Talvik
