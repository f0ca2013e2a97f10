#pragma once
// Where a log call comes from, as the dotted full name of the calling function:
// "Talvik.Assets.Cache.IsCachedVersionUpToDate". Category filters match the name's dotted
// prefixes. The name is worked out from the compiler's function signature the first time a
// filter needs it, and cached per calling function, so a hot call site parses once per thread.
#include "logging/SourceLocation.h"
#include <string>
#include <string_view>

namespace Talvik::FilteredLogger {

// Functions of these classes are the logger's own and never count as the caller.
inline constexpr std::string_view kLogClassName = "Talvik.Log";
inline constexpr std::string_view kLoggerClassName = "Talvik.FilteredLogger.Logger";

// "void Talvik::Assets::Cache<T>::Get() const [with T = int]" -> "Talvik.Assets.Cache.Get".
// Template arguments, parameters, return types and anonymous namespaces are dropped; a lambda
// counts as the function it is written in. Empty when no name can be found.
std::string QualifiedNameFromSignature(std::string_view signature);

class CallSite {
public:
    CallSite(const SourceLocation& where)  // NOLINT(google-explicit-constructor)
        : signature_(where.function_name()) {}
    // A caller given by its dotted name, for callers that are not C++ call sites.
    static CallSite Named(std::string_view dottedName);
    static CallSite Unknown() { return Named({}); }

    // The caller's dotted name; empty when the call comes from the logger itself or no name
    // can be found. `name` must outlive the call site when given through Named().
    std::string_view Name() const;
    // Whether the name is known without working it out.
    bool IsKnown() const { return resolved_; }

private:
    CallSite() = default;
    const char* signature_ = nullptr;
    mutable std::string_view name_;
    mutable bool resolved_ = false;
};

}  // namespace Talvik::FilteredLogger
